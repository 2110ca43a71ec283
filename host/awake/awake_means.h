#pragma once

#include "awake/power_assertions.h"

#include <string>
#include <vector>

namespace kelo {

// One way of telling a Linux desktop to stay awake. Desktops differ in what they listen to, so
// an assertion is held through every way that applies at once.
enum class AwakeMeans {
    LogindSleep,    // logind "sleep" block lock: the system and KDE's powerdevil read it
    LogindIdle,     // logind "idle" block lock: swayidle and powerdevil read it
    PowerManager,   // org.freedesktop.PowerManagement.Inhibit: XFCE's and KDE's power managers
    SessionManager, // org.gnome.SessionManager.Inhibit: GNOME, MATE, Cinnamon, Budgie
    ScreenSaver,    // org.freedesktop.ScreenSaver.Inhibit: KDE, light-locker, xscreensaver's helper
    XScreenSaverDeactivate, // xscreensaver's DEACTIVATE message, repeated
    XSaverSuspend,          // the X server's own saver suspended and DPMS off
    XIdleReset,             // the X server's idle time reset, repeated: LXQt 1.2's idle watcher
    WaylandIdleInhibit, // a Wayland idle inhibitor on a surface of Kelo's: wlroots, KWin, Mutter
    Portal,             // org.freedesktop.portal.Inhibit: the desktop portal's backend decides
};

// What runs on the desktop now, as far as the choice of means goes.
struct DesktopFacts {
    bool x11 = false;                // an X11 display Kelo can reach
    bool powerManager = false;       // org.freedesktop.PowerManagement(.Inhibit) is owned
    bool sessionManager = false;     // org.gnome.SessionManager is owned
    bool screenSaver = false;        // org.freedesktop.ScreenSaver is owned
    bool xscreensaver = false;       // xscreensaver runs on the X11 display
    bool waylandIdleInhibit = false; // the Wayland compositor offers idle inhibition
    bool portal = false;             // org.freedesktop.portal.Desktop is owned
};

// The means to use for an assertion on a desktop, in the order above. The logind lock of the
// assertion's own kind is always among them.
std::vector<AwakeMeans> awakeMeansFor(AssertionType type, const DesktopFacts& facts);

// Whether holding a means keeps the display on (on X11, nothing reads logind "idle" locks for
// the display except KDE, which also has a ScreenSaver service).
bool keepsDisplayOn(AwakeMeans means, bool x11);

// The short name people read in the status ("power manager", "xscreensaver", ...).
std::string awakeMeansName(AwakeMeans means);

} // namespace kelo
