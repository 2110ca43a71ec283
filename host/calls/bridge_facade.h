#pragma once

#include "calls/call_table.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <set>
#include <string>

namespace kelo {

// The one object the page sees on the web channel. Calls are answered with an envelope
// {"ok": bool, "value": JSON}; events go out through hostEvent. Commands that may wait on another
// process are answered off the GUI thread, one at a time in the order they came; the web channel
// sends their answer when it is ready. The channel also offers
// the page what every QObject has; of that, deleteLater would end the bridge, so it is ignored.
class BridgeFacade final : public QObject {
    Q_OBJECT
public:
    explicit BridgeFacade(QObject* parent = nullptr);

    // The one table of calls the page can make; filled before the page loads.
    CallTable& calls() { return calls_; }
    // Calls are answered only while this holds: the page must still be Kelo's own.
    void setCallerCheck(std::function<bool()> check) { callerCheck_ = std::move(check); }

    // Names answered on the worker thread instead of the GUI thread.
    void answerOffGuiThread(std::set<std::string> names) { offGuiThread_ = std::move(names); }

    // Runs `work` on the worker thread, after what was sent there before.
    void runOffGuiThread(std::function<void()> work);

    Q_INVOKABLE QFuture<QString> call(const QString& name, const QString& argsJson);
    // Waits for the answers still being worked out (before what they use goes away).
    void finishPendingCalls();

    // Answers one call without the web channel; what call() returns, unwrapped.
    Answer answer(const std::string& name, const std::string& argsJson);

signals:
    void hostEvent(const QString& name, const QString& payloadJson);

protected:
    bool event(QEvent* event) override;

private:
    CallTable calls_;
    std::function<bool()> callerCheck_;
    std::set<std::string> offGuiThread_;
    QThreadPool worker_;
};

} // namespace kelo
