#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QThread>

#include <functional>

namespace kelo {

// D-Bus calls whose wait is bounded, callable from any thread but the one it receives on. The
// replies are received on a thread of its own, so one that comes after the caller stopped
// waiting is still seen (and a grant in it can be given back) instead of being dropped.
class BoundedDBusCalls {
public:
    using LateReply = std::function<void(const QDBusMessage& reply)>;

    BoundedDBusCalls();
    ~BoundedDBusCalls();
    BoundedDBusCalls(const BoundedDBusCalls&) = delete;
    BoundedDBusCalls& operator=(const BoundedDBusCalls&) = delete;

    // Waits up to `waitMs` for the reply; past that, answers a NoReply error and hands the reply,
    // whenever it comes, to `onLate` on the receiving thread.
    QDBusMessage call(const QDBusConnection& bus, const QDBusMessage& message, int waitMs,
                      LateReply onLate = {});
    // Sends a call whose answer nobody waits for.
    static void send(const QDBusConnection& bus, const QDBusMessage& message);

    // Lives on the receiving thread: a context for watchers and queued work there.
    QObject* context() const { return context_; }

private:
    QThread thread_;
    QObject* context_;
};

} // namespace kelo
