#pragma once

#include "automatic/automatic_watch.h"
#include "awake/dbus_power_assertions.h"
#include "battery/battery_reading.h"
#include "control/dbus_control.h"
#include "holders/holder_list.h"
#include "launch_at_login/login_items.h"
#include "notices/notifier.h"
#include "shortcut/global_shortcut.h"

#include <functional>
#include <memory>

namespace kelo {

// The one place that picks the Linux implementation of each port the resident uses.

// logind, the session's screen saver and session manager services, and the X11 means where
// the application shows on X11.
std::unique_ptr<DBusPowerAssertions> makePowerAssertions();

// Which power services hold now, as the control interface reports it.
ControlAdaptor::HeldBy heldBy(const HeldMeans& held);

// XDG autostart, for the canonical path of this executable.
std::unique_ptr<LoginItems> makeLoginItems();

// The desktop's notification service on the session bus.
std::unique_ptr<Notifier> makeNotifier();

// UPower on the system bus.
std::unique_ptr<BatterySource> makeBattery();

// The MPRIS players on the session bus, and the active window's full screen on X11 (none in a
// Wayland session, where it cannot be known).
std::unique_ptr<AutomaticWatch> makeAutomaticWatch();
// What logind, the session manager and the power manager list as holding the computer awake.
std::function<ListedInhibitors()> makeInhibitorListing();
// The desktop portal's GlobalShortcuts where the portal offers it, KDE's global accelerator
// service where it runs, else a key grab on the X11 display; nothing on other Wayland desktops.
std::unique_ptr<GlobalShortcut> makeGlobalShortcut();

} // namespace kelo
