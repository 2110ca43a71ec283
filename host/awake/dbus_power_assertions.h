#pragma once

#include "awake/awake_means.h"
#include "awake/bounded_dbus_calls.h"
#include "awake/power_assertions.h"
#include "awake/wayland_idle_inhibitor.h"
#include "awake/x11_activity_pulse.h"
#include "awake/x11_screen_saver_suspension.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kelo {

// What the assertions are held through now, by name (see awakeMeansName), for the status.
struct HeldMeans {
    bool system = false;               // a system assertion is held
    bool display = false;              // a display assertion is held
    std::vector<std::string> systemBy; // what keeps the system awake
    // What keeps the display on; empty while it is held: nothing here can. Some means of the
    // system (the X idle time, XFCE's power manager) keep it on too, also when it is not held.
    std::vector<std::string> displayBy;
};

// The services that grant inhibitions.
enum class InhibitService { Logind, ScreenSaver, Session, PowerManager };

// Power assertions on a Linux desktop, held through every means that applies (awakeMeansFor),
// chosen at each create from the services owned on the buses and the X11 display:
//  - system: a logind "sleep" inhibitor lock in block mode, held as the file descriptor logind
//    hands back (closing it releases the lock); its failure fails the assertion. Besides, where
//    they run, org.freedesktop.PowerManagement.Inhibit and org.gnome.SessionManager.Inhibit
//    (suspend), and on X11 without either of them the X idle time reset every 20 s;
//    org.freedesktop.portal.Inhibit (suspend; idle for the display) where the portal runs, held
//    as the request object it hands back and ended by closing that;
//  - display: a logind "idle" block lock, org.gnome.SessionManager.Inhibit (idle) and
//    org.freedesktop.ScreenSaver.Inhibit where they run; on X11 without the ScreenSaver service
//    the X server's saver suspended (and DPMS off) and, where xscreensaver runs, its DEACTIVATE
//    message every 20 s; on Wayland, an idle inhibitor where the compositor offers one. A
//    ScreenSaver service that refuses or does not answer fails the assertion only when nothing else
//    keeps the display on; where nothing can (no service, no X11, no Wayland idle inhibitor), the
//    assertion is granted holding what it could, and held() says the display is not kept on.
// All but the two logind locks are optional: their failure is not an error.
// Every call waits a bounded time; a grant that comes after the wait is given back at once.
// The services' bus names are watched: one that restarts (and so forgot what it granted) or
// appears only later is asked for what is still held.
class DBusPowerAssertions final : public PowerAssertions {
public:
    static constexpr int kCallTimeoutMs = 5000;

    // `x11` and `pulse` are the display's own ways to stay awake, null where the session is not
    // on X11; `wayland` likewise on Wayland.
    DBusPowerAssertions(QDBusConnection systemBus, QDBusConnection sessionBus,
                        QString applicationId,
                        std::unique_ptr<X11ScreenSaverSuspension> x11 = nullptr,
                        std::unique_ptr<X11ActivityPulse> pulse = nullptr,
                        std::unique_ptr<WaylandIdleInhibitor> wayland = nullptr);
    ~DBusPowerAssertions() override;

    // How long each call waits for its answer; set before the first call.
    void setCallTimeout(int ms) { callTimeoutMs_ = ms; }

    CreateResult create(AssertionType type, const std::string& name) override;
    ReturnCode release(AssertionId id) override;

    HeldMeans held();

private:
    using Service = InhibitService;
    struct Cookie {
        quint32 value = 0;
        QString service; // the bus name that granted it
    };
    struct Handle {
        AssertionType type;
        QString why;
        QDBusUnixFileDescriptor logindLock; // "sleep" or "idle" by the type
        std::map<Service, Cookie> cookies;
        bool x11Suspension = false;
        bool idleReset = false;
        bool deactivation = false;
        bool waylandInhibit = false;
        QString portalRequest; // the portal's request object while it holds
    };

    DesktopFacts facts();
    bool owned(const QString& name);
    QString powerManagerName();
    ReturnCode lockLogind(const QString& why, Handle& handle);
    ReturnCode inhibit(Service service, Handle& handle);
    QDBusMessage inhibitMessage(Service service, const QString& destination, const QString& why,
                                AssertionType type) const;
    ReturnCode uninhibit(Service service, const Cookie& cookie);
    ReturnCode hold(AwakeMeans means, Handle& handle);
    ReturnCode inhibitPortal(Handle& handle);
    ReturnCode giveBack(Handle& handle);
    std::vector<AwakeMeans> heldBy(const Handle& handle) const;
    static bool keepsDisplayOnToo(AwakeMeans means, const Handle& handle);

    void watchServices();
    void serviceGone(Service service, const QString& name);
    void serviceBack(Service service, const QString& name);
    void retake(Service service, const QString& name, AssertionId id, const QString& why,
                AssertionType type);

    QDBusConnection systemBus_;
    QDBusConnection sessionBus_;
    QString applicationId_;
    std::unique_ptr<X11ScreenSaverSuspension> x11_;
    std::unique_ptr<X11ActivityPulse> pulse_;
    std::unique_ptr<WaylandIdleInhibitor> wayland_;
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
