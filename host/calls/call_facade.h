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

// The one object the controller calls through: the script engine's `__keloHost.call` ends in
// call(). Calls are answered with an envelope {"ok": bool, "value": JSON}; events go out through
// hostEvent. Calls that may wait on another process are answered off the GUI thread, one at a
// time in the order they came (reads on a thread apart from the rest); their future is ready
// when the answer is.
class CallFacade final : public QObject {
    Q_OBJECT
public:
    explicit CallFacade(QObject* parent = nullptr);

    // The one table of calls the controller can make; filled before the controller runs.
    CallTable& calls() { return calls_; }

    // Names answered on the worker thread instead of the GUI thread.
    void answerOffGuiThread(std::set<std::string> names) { offGuiThread_ = std::move(names); }
    // Names answered on a thread of their own, apart from the worker: reads that may wait a
    // little but must not queue behind a slow start or stop.
    void answerOnReadingThread(std::set<std::string> names) { onReadingThread_ = std::move(names); }

    // Runs `work` on the worker thread, after what was sent there before.
    void runOffGuiThread(std::function<void()> work);

    Q_INVOKABLE QFuture<QString> call(const QString& name, const QString& argsJson);
    // Waits for the answers still being worked out (before what they use goes away).
    void finishPendingCalls();

    // Answers one call at once, on this thread; what call() returns, unwrapped.
    Answer answer(const std::string& name, const std::string& argsJson);

signals:
    void hostEvent(const QString& name, const QString& payloadJson);

private:
    CallTable calls_;
    std::set<std::string> offGuiThread_;
    std::set<std::string> onReadingThread_;
    QThreadPool worker_;
    QThreadPool reader_;
};

} // namespace kelo
