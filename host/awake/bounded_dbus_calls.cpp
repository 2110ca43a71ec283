/*
 * Makes an asynchronous D-Bus call look like a blocking one with a limit. The caller sends the
 * message, queues the making of a watcher on the receiving thread and sleeps on a condition
 * variable; the watcher's handler there wakes it or, if it has given up, passes the reply to the
 * late handler. Both sides share one reference-counted state, so it survives whichever finishes
 * first.
 */
#include "awake/bounded_dbus_calls.h"

#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace kelo {

namespace {
// How long the bus keeps a call open for a late reply, well past any caller's wait.
constexpr int kLateReplyTimeoutMs = 120000;

// The mutex guards the flags and the reply. Only one of done and abandoned gets set, which decides
// who receives the reply.
struct PendingReply {
    std::mutex mutex;
    std::condition_variable arrived;
    bool done = false;
    bool abandoned = false;
    QDBusMessage reply;
    BoundedDBusCalls::LateReply onLate;
};
} // namespace

BoundedDBusCalls::BoundedDBusCalls() : context_(new QObject) {
    thread_.setObjectName(QStringLiteral("kelo-dbus-replies"));
    context_->moveToThread(&thread_);
    thread_.start();
}

BoundedDBusCalls::~BoundedDBusCalls() {
    // The thread has to be finished before the context is deleted from here, since the context and
    // its child watchers belong to that thread.
    thread_.quit();
    thread_.wait();
    delete context_;
}

QDBusMessage BoundedDBusCalls::call(const QDBusConnection& bus, const QDBusMessage& message,
                                    int waitMs, LateReply onLate) {
    auto state = std::make_shared<PendingReply>();
    state->onLate = std::move(onLate);
    const QDBusPendingCall pending = bus.asyncCall(message, kLateReplyTimeoutMs);
    QObject* context = context_;
    QMetaObject::invokeMethod(
        context,
        [context, pending, state] {
            // Made on the receiving thread so that its signal arrives through that thread's event
            // loop. A reply that came before the watcher existed is still signalled.
            auto* watcher = new QDBusPendingCallWatcher(pending, context);
            QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                             [watcher, state] {
                                 const QDBusMessage reply = watcher->reply();
                                 watcher->deleteLater();
                                 BoundedDBusCalls::LateReply late;
                                 {
                                     std::lock_guard lock(state->mutex);
                                     if (state->abandoned) {
                                         // Moved out here and called after the lock is dropped, so
                                         // the late handler runs without holding the state.
                                         late = std::move(state->onLate);
                                     } else {
                                         state->reply = reply;
                                         state->done = true;
                                     }
                                 }
                                 state->arrived.notify_all();
                                 if (late)
                                     late(reply);
                             });
        },
        Qt::QueuedConnection);

    std::unique_lock lock(state->mutex);
    if (!state->arrived.wait_for(lock, std::chrono::milliseconds(waitMs),
                                 [&] { return state->done; })) {
        // With a wait of 2000 ms and a reply at 2500 ms, the caller leaves here at 2000 and the
        // handler finds this flag at 2500.
        state->abandoned = true;
        return message.createErrorReply(QDBusError::NoReply,
                                        QStringLiteral("no answer within the wait"));
    }
    return state->reply;
}

void BoundedDBusCalls::send(const QDBusConnection& bus, const QDBusMessage& message) {
    bus.send(message);
}

} // namespace kelo
