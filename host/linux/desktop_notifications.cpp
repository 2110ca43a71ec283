/*
 * Sends each notice as an asynchronous Notify call and keeps the id the server answers with, which
 * the next call passes on so that its notice takes the earlier one's place. Failures reach the
 * caller through the undelivered callback, from the event loop and not from within notify();
 * success is silent.
 */
#include "desktop_notifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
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
      desktopEntry_(std::move(desktopEntry)) {}

void DesktopNotifications::notify(const QString& summary, const QString& body,
                                  Undelivered undelivered) {
    if (!bus_.isConnected()) {
        // Later, like every other outcome.
        QTimer::singleShot(0, this, [undelivered] {
            if (undelivered)
                undelivered(QStringLiteral("there is no session bus"));
        });
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kService, "Notify");
    // Urgency must travel as a D-Bus byte, which is why the constant is a uchar wrapped with
    // fromValue.
    const QVariantMap hints{{QStringLiteral("desktop-entry"), desktopEntry_},
                            {QStringLiteral("urgency"), QVariant::fromValue(kNormalUrgency)}};
    // The desktop entry's icon is named after the entry.
    message << applicationName_ << lastId_ << desktopEntry_ << summary << body << QStringList{}
            << hints << kServerDefaultTimeout;
    // Owned by this object, so destroying it while a call is pending also drops the report.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, undelivered = std::move(undelivered)](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<quint32> reply = *call;
                if (!reply.isError()) {
                    // Starts at 0, which asks for a new notice. If the first reply is 7, the next
                    // call passes 7 and replaces that one; a failed call leaves the id as it was.
                    lastId_ = reply.value();
                    return;
                }
                if (undelivered)
                    undelivered(reply.error().name() + QStringLiteral(": ") +
                                reply.error().message());
            });
}

} // namespace kelo
