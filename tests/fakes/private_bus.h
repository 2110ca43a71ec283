#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace kelo::testing {

// A dbus-daemon of the test's own, ended with the object. It activates nothing: what the
// machine happens to have installed (a desktop's notification server, say) never answers.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    QString address() const { return address_; }
    // A connection of our own to this bus, under a unique name.
    QDBusConnection connect(const QString& name) const;

private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
};

// Two private buses standing in for the system and session buses, with the fake desktop
// services on them.
class FakeDesktop {
public:
    explicit FakeDesktop(const QStringList& options = {});
    ~FakeDesktop();

    PrivateBus& systemBus() { return system_; }
    PrivateBus& sessionBus() { return session_; }
    // Environment for a process that should see these buses as its own.
    QProcessEnvironment environment() const;

    // Inhibitions the fakes still hold, as "service|who|why", sorted.
    QStringList held();
    // Waits (bounded) until the fakes hold exactly `expected`; answers what they hold last.
    QStringList heldOnceSettled(const QStringList& expected);
    // Tray items registered with the fake watcher.
    QStringList trayItems();
    // Brings up the screen saver service left out with --no-screensaver or stopped.
    bool startScreenSaver();
    // Takes the screen saver service off the bus; it forgets what it granted.
    bool stopScreenSaver();
    // Brings up the power manager left out without --power-manager.
    bool startPowerManager();
    // The screen saver drops its grants but stays on the bus (and refuses their cookies).
    void forgetScreenSaverInhibitions();
    // Inhibit of "logind", "screensaver", "gnome" or "power" answers `ms` late; never when
    // negative. "logind-list", "gnome-list" and "power-list" do the same to their listings.
    void setDelay(const QString& service, int ms);
    // Notifications shown so far (with --notifications), as "app|summary|body".
    QStringList notices();
    // With --notification-actions: the last notice's actions as "id|label"; picking one of
    // them; summaries of the notices withdrawn; changing the capability (the service
    // re-registers, as a restarted server does).
    QStringList noticeActions();
    bool invokeAction(const QString& action);
    QStringList closedNotices();
    bool setNotificationActions(bool offered);
    // With --upower (or after startUPower): the battery UPower reports.
    void setBattery(bool present, bool onBattery, double percentage);
    bool startUPower();
    bool stopUPower();

private:
    PrivateBus system_;
    PrivateBus session_;
    QProcess services_;
};

} // namespace kelo::testing
