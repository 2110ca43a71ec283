#pragma once

#include "command_router.h"

#include <QObject>
#include <QString>

#include <vector>

namespace kelo {

// The one object the page sees on the web channel. Calls are answered synchronously with an
// envelope {"ok": bool, "value": JSON}; events go out through hostEvent.
class BridgeFacade final : public QObject {
    Q_OBJECT
public:
    explicit BridgeFacade(QObject* parent = nullptr);

    // Routers are asked in order; the first that knows the name answers.
    void addRouter(CommandRouter* router);

    Q_INVOKABLE QString call(const QString& name, const QString& argsJson);

    // Answers one call without the web channel; what call() returns, unwrapped.
    Answer answer(const std::string& name, const std::string& argsJson);

signals:
    void hostEvent(const QString& name, const QString& payloadJson);

private:
    std::vector<CommandRouter*> routers_;
};

} // namespace kelo
