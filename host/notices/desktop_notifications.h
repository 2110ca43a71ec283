#pragma once

#include "notices/notifier.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace kelo {

// Notices through the desktop's notification service (org.freedesktop.Notifications) on the
// session bus. Every call is asynchronous: a slow or absent service never holds up the GUI.
// A new notice replaces the previous one while that is still on screen. Actions are offered
// only when the service lists the "actions" capability (asked once per service owner).
class DesktopNotifications final : public QObject, public Notifier {
    Q_OBJECT
public:
    DesktopNotifications(QDBusConnection sessionBus, QString applicationName, QString desktopEntry,
                         QObject* parent = nullptr);

    void notify(const Notice& notice, Undelivered undelivered) override;
    void close(std::uint32_t number) override;
    void setActionListener(ActionPicked listener) override;

    static constexpr int kCallTimeoutMs = 10000;

private slots:
    void actionInvoked(uint serverId, const QString& action);
    void notificationClosed(uint serverId, uint reason);

private:
    // A notice on screen under the server's id.
    struct Shown {
        std::uint32_t number = 0;
        QStringList actions;
    };

    void send(const Notice& notice, const Undelivered& undelivered);
    void askCapabilities();
    void serverChanged();

    QDBusConnection bus_;
    QString applicationName_;
    QString desktopEntry_;
    quint32 lastId_ = 0;
    std::optional<QStringList> capabilities_;
    bool askingCapabilities_ = false;
    // Notices waiting for the capabilities, in order.
    std::vector<std::function<void()>> waiting_;
    std::map<quint32, Shown> shown_;
    // Notices asked for but not yet on screen, and those of them withdrawn meanwhile.
    std::set<std::uint32_t> inFlight_;
    std::set<std::uint32_t> closeWhenShown_;
    ActionPicked actionListener_;
    // Answers from a notification server that has since gone are ignored.
    quint64 serverGeneration_ = 0;
};

} // namespace kelo
