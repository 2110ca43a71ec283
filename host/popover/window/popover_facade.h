#pragma once

#include "calls/call_table.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <string>

namespace kelo {

// The object `kelo` on the popover page's web channel: the same call/hostEvent shape as the
// resident had, so the page's transport is unchanged. Local calls are answered from the table;
// the calls the resident answers go through the forwarder; anything else is an unknown command.
class PopoverFacade final : public QObject {
    Q_OBJECT
public:
    // Sends a call to the resident; the future holds the envelope {"ok": bool, "value": JSON}.
    using Forwarder =
        std::function<QFuture<QString>(const std::string& name, const std::string& argsJson)>;

    explicit PopoverFacade(QObject* parent = nullptr);

    CallTable& local() { return local_; }
    void setForwarder(Forwarder forwarder) { forwarder_ = std::move(forwarder); }
    // Calls are answered only while this holds: the page must still be Kelo's own.
    void setCallerCheck(std::function<bool()> check) { callerCheck_ = std::move(check); }

    Q_INVOKABLE QFuture<QString> call(const QString& name, const QString& argsJson);

    static QString envelope(bool ok, const std::string& valueJson);

signals:
    void hostEvent(const QString& name, const QString& payloadJson);

protected:
    bool event(QEvent* event) override;

private:
    CallTable local_;
    Forwarder forwarder_;
    std::function<bool()> callerCheck_;
};

} // namespace kelo
