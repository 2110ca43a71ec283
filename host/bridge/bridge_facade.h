#pragma once

#include "command_router.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace kelo {

// The one object the page sees on the web channel. Calls are answered synchronously with an
// envelope {"ok": bool, "value": JSON}; events go out through hostEvent. The channel also offers
// the page what every QObject has; of that, deleteLater would end the bridge, so it is ignored.
class BridgeFacade final : public QObject {
    Q_OBJECT
public:
    explicit BridgeFacade(QObject* parent = nullptr);

    // Routers are asked in order; the first that knows the name answers.
    void addRouter(CommandRouter* router);
    // Calls are answered only while this holds: the page must still be Kelo's own.
    void setCallerCheck(std::function<bool()> check) { callerCheck_ = std::move(check); }

    Q_INVOKABLE QString call(const QString& name, const QString& argsJson);

    // Answers one call without the web channel; what call() returns, unwrapped.
    Answer answer(const std::string& name, const std::string& argsJson);

signals:
    void hostEvent(const QString& name, const QString& payloadJson);

protected:
    bool event(QEvent* event) override;

private:
    std::vector<CommandRouter*> routers_;
    std::function<bool()> callerCheck_;
};

} // namespace kelo
