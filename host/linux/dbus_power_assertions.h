#pragma once

#include "bounded_dbus_calls.h"
#include "power_assertions.h"
#include "x11_screen_saver_suspension.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>

#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace kelo {

// Power assertions on a Linux desktop:
//  - system: a logind "sleep" inhibitor lock in block mode, held as the file descriptor logind
//    hands back (closing it releases the lock);
//  - display: org.freedesktop.ScreenSaver inhibition, released with UnInhibit(cookie); where
//    that service is missing (desktops built from a plain window manager), the X screen saver
//    suspended on the X11 display, if there is one; the choice is made for each assertion,
//    since a service may start later;
//  - both are also registered with the GNOME session manager where one runs, which is what
//    GNOME consults for its idle actions; a failure there is not an error.
// Every call waits a bounded time; a grant that comes after the wait is given back at once.
// The services' bus names are watched: one that restarts (and so forgot what it granted) is
// asked again for what is still held.
class DBusPowerAssertions final : public PowerAssertions {
public:
    static constexpr int kCallTimeoutMs = 5000;

    // `x11` is the display's own way to stay awake, null where the session is not on X11.
    DBusPowerAssertions(QDBusConnection systemBus, QDBusConnection sessionBus,
                        QString applicationId,
                        std::unique_ptr<X11ScreenSaverSuspension> x11 = nullptr);
    ~DBusPowerAssertions() override;

    // How long each call waits for its answer; set before the first call.
    void setCallTimeout(int ms) { callTimeoutMs_ = ms; }

    CreateResult create(AssertionType type, const std::string& name) override;
    ReturnCode release(AssertionId id) override;

private:
    struct Handle {
        AssertionType type;
        QString why;
        QDBusUnixFileDescriptor logindLock;       // system assertion
        std::optional<quint32> screenSaverCookie; // display assertion, through the service
        bool throughScreenSaver = false;          // taken from the service, to take again
        bool x11Suspension = false;               // display assertion, through X11
        std::optional<quint32> gnomeCookie;
    };
    enum class Service { Logind, ScreenSaver, Gnome };

    ReturnCode inhibitSleep(const QString& why, Handle& handle);
    ReturnCode inhibitDisplaySleep(const QString& why, Handle& handle);
    ReturnCode inhibitScreenSaver(const QString& why, Handle& handle);
    std::optional<quint32> inhibitGnomeSession(const QString& why, quint32 flags);
    ReturnCode uninhibitScreenSaver(quint32 cookie);
    void uninhibitGnomeSession(quint32 cookie);

    void watchServices();
    void serviceGone(Service service);
    void serviceBack(Service service);
    void retake(Service service, AssertionId id, const QString& why, AssertionType type);

    QDBusConnection systemBus_;
    QDBusConnection sessionBus_;
    QString applicationId_;
    std::unique_ptr<X11ScreenSaverSuspension> x11_;
    int callTimeoutMs_ = kCallTimeoutMs;

    std::mutex mutex_;
    std::map<AssertionId, Handle> handles_;
    AssertionId nextId_ = 1;

    // Last: its thread delivers replies and name changes that use the members above.
    BoundedDBusCalls calls_;
};

// The IOKit-style code for a D-Bus error name.
ReturnCode returnCodeForDBusError(const QString& errorName);

} // namespace kelo
