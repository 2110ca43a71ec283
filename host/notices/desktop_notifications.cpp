/*
 * Shows notices through the desktop's notification server and reports picked actions under the
 * caller's own notice numbers. notify() sends at once or queues until the server's capabilities
 * are known. A notice stays in inFlight_ until its reply, which files it in shown_ under the
 * server's id, where close() and the server's signals find it. A change of server raises
 * serverGeneration_, so that answers from the earlier one are not taken for the new one's.
 */
#include "notices/desktop_notifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QTimer>
#include <QVariantMap>

#include <utility>

namespace kelo {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// Notices stay until the server's own time runs out.
constexpr qint32 kServerDefaultTimeout = -1;
constexpr uchar kNormalUrgency = 1;
} // namespace

DesktopNotifications::DesktopNotifications(QDBusConnection sessionBus, QString applicationName,
                                           QString desktopEntry, QObject* parent)
    : QObject(parent), bus_(std::move(sessionBus)), applicationName_(std::move(applicationName)),
      desktopEntry_(std::move(desktopEntry)) {
    // Without a bus there is nothing to listen to; notify() then reports each notice as
    // undelivered.
    if (!bus_.isConnected())
        return;
    auto* watcher =
        new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] { serverChanged(); });
    // Matched by signature at run time: the slots must keep exactly these argument types, or the
    // signals no longer arrive.
    bus_.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
                 SLOT(actionInvoked(uint, QString)));
    bus_.connect(kService, kPath, kService, QStringLiteral("NotificationClosed"), this,
                 SLOT(notificationClosed(uint, uint)));
}

void DesktopNotifications::setActionListener(ActionPicked listener) {
    actionListener_ = std::move(listener);
}

void DesktopNotifications::notify(const Notice& notice, Undelivered undelivered) {
    if (!bus_.isConnected()) {
        // Later, like every other outcome.
        QTimer::singleShot(0, this, [undelivered] {
            if (undelivered)
                undelivered(QStringLiteral("there is no session bus"));
        });
        return;
    }
    // Set for queued notices too, so that close() can withdraw one that has not been sent yet.
    inFlight_.insert(notice.number);
    // Plain notices need no capabilities, but never overtake one that waits for them.
    if (waiting_.empty() && (capabilities_ || notice.actions.empty())) {
        send(notice, undelivered);
        return;
    }
    // Holds copies, since the caller's references may be gone when the queue runs. If notice 1 has
    // actions and waits here, a plain notice 2 lines up behind it and the order is kept.
    waiting_.push_back([this, notice, undelivered] { send(notice, undelivered); });
    askCapabilities();
}

void DesktopNotifications::send(const Notice& notice, const Undelivered& undelivered) {
    // erase() both tests and clears the mark. A withdrawn notice never reaches the server, and its
    // undelivered callback is not called.
    if (closeWhenShown_.erase(notice.number) > 0) {
        // Withdrawn before it was shown.
        inFlight_.erase(notice.number);
        return;
    }
    QStringList actions;
    QStringList offered;
    // A server that does not announce actions still gets the notice, just without its buttons.
    if (capabilities_ && capabilities_->contains(QStringLiteral("actions")))
        for (const NoticeAction& action : notice.actions) {
            // The protocol wants one flat list of id and label in turn, so two actions make four
            // strings. The ids are also kept apart, to check what the server reports back.
            actions << action.id << action.label;
            offered << action.id;
        }
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kService, "Notify");
    const QVariantMap hints{{QStringLiteral("desktop-entry"), desktopEntry_},
                            {QStringLiteral("urgency"), QVariant::fromValue(kNormalUrgency)}};
    // The desktop entry's icon is named after the entry.
    message << applicationName_ << lastId_ << desktopEntry_ << notice.summary << notice.body
            << actions << hints << kServerDefaultTimeout;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, number = notice.number, offered, undelivered,
             generation = serverGeneration_](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                // Must come before the close() at the end, which would otherwise find the number
                // in flight and only mark it again.
                inFlight_.erase(number);
                // Cleared on every outcome, so a failed call leaves no mark behind that would
                // swallow a later notice of the same number.
                const bool closed = closeWhenShown_.erase(number) > 0;
                const QDBusPendingReply<quint32> reply = *call;
                if (reply.isError()) {
                    if (undelivered)
                        undelivered(reply.error().name() + QStringLiteral(": ") +
                                    reply.error().message());
                    return;
                }
                // The id came from a server that has since been replaced, and could name a
                // different notice on the new one.
                if (generation != serverGeneration_)
                    return;
                const quint32 serverId = reply.value();
                // When the server reuses the id, the entry is overwritten: if id 12 stood for
                // notice 3 and notice 4 replaced it, 12 now means 4 and close(3) finds nothing.
                lastId_ = serverId;
                // A replaced notice is gone; its number no longer names anything on screen.
                shown_[serverId] = Shown{number, offered};
                if (closed)
                    close(number);
            });
}

void DesktopNotifications::close(std::uint32_t number) {
    // The server's id is not known before the reply, so the wish is noted for send() or the reply
    // handler to carry out.
    if (inFlight_.count(number)) {
        closeWhenShown_.insert(number);
        return;
    }
    // Searched by value because the map is keyed by the server's id. A number that is not found
    // was closed or replaced already, and nothing happens.
    for (auto it = shown_.begin(); it != shown_.end(); ++it) {
        if (it->second.number != number)
            continue;
        QDBusMessage message =
            QDBusMessage::createMethodCall(kService, kPath, kService, "CloseNotification");
        message << it->first;
        // Nothing to do about a refusal: the notice is gone or will time out.
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, kCallTimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                &QDBusPendingCallWatcher::deleteLater);
        // The next notice must start afresh rather than replace one that is being closed. This
        // reads the entry, so it comes before the erase.
        if (lastId_ == it->first)
            lastId_ = 0;
        shown_.erase(it);
        return;
    }
}

// One question at a time: notices that arrive while it is open only join the queue.
void DesktopNotifications::askCapabilities() {
    if (askingCapabilities_)
        return;
    askingCapabilities_ = true;
    const QDBusMessage message =
        QDBusMessage::createMethodCall(kService, kPath, kService, "GetCapabilities");
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation = serverGeneration_](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                // serverChanged() has already put a new question and set the flag for it; this old
                // answer must neither clear the flag nor release the queue.
                if (generation != serverGeneration_)
                    return; // asked again of the new server
                askingCapabilities_ = false;
                const QDBusPendingReply<QStringList> reply = *call;
                // A failure is stored as an empty list and not left unset, so the queued notices
                // go out without buttons and the question is not repeated until the server
                // changes.
                capabilities_ = reply.isError() ? QStringList{} : reply.value();
                std::vector<std::function<void()>> waiting;
                // Emptied before the loop, so the loop walks a list that nothing called from it
                // can change.
                waiting.swap(waiting_);
                for (const auto& sendNow : waiting)
                    sendNow();
            });
}

// Queued notices are kept and go to the new server once it answers. Those in flight leave
// inFlight_ when their own replies arrive.
void DesktopNotifications::serverChanged() {
    // Another server: its own capabilities, and none of our notices.
    ++serverGeneration_;
    capabilities_.reset();
    shown_.clear();
    lastId_ = 0;
    if (askingCapabilities_) {
        // Has to be cleared first, or askCapabilities() would return at once and the queue would
        // wait forever, as the old answer no longer counts.
        askingCapabilities_ = false;
        askCapabilities();
    }
}

void DesktopNotifications::actionInvoked(uint serverId, const QString& action) {
    const auto it = shown_.find(serverId);
    // Other programs' notices, and actions we never offered, are none of ours.
    if (it == shown_.end() || !it->second.actions.contains(action))
        return;
    // The listener gets the caller's number, never the server's id. The entry stays until the
    // notice is closed or replaced, or the server changes.
    if (actionListener_)
        actionListener_(it->second.number, action);
}

void DesktopNotifications::notificationClosed(uint serverId, uint reason) {
    (void)reason;
    // Ids of other programs' notices are not in shown_ and change nothing. For our latest one the
    // id is reset, so the next notice does not try to replace one that is gone.
    if (shown_.erase(serverId) > 0 && lastId_ == serverId)
        lastId_ = 0;
}

} // namespace kelo
