#include "app/linux_backends.h"

#include "app/x11_application_display.h"
#include "automatic/x11_full_screen_watch.h"
#include "battery/upower_battery.h"
#include "core/product.h"
#include "holders/dbus_holder_reader.h"
#include "launch_at_login/xdg_autostart_login_items.h"
#include "notices/desktop_notifications.h"
#include "shortcut/kglobalaccel_shortcut.h"
#include "shortcut/portal_global_shortcuts.h"
#include "shortcut/x11_key_grab.h"
#include "tray/sway_ipc.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelo {

namespace {
// Keeps the display awake on X11 desktops that have no screen saver service.
std::unique_ptr<X11ScreenSaverSuspension> makeX11Suspension() {
    const std::optional<std::string> display = applicationX11Display();
    if (!display)
        return nullptr;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return std::make_unique<X11ScreenSaverSuspension>(*display, runtime.toStdString());
}

// Keeps LXQt's idle watcher and xscreensaver from acting, where they take no requests.
std::unique_ptr<X11ActivityPulse> makeX11Pulse() {
    const std::optional<std::string> display = applicationX11Display();
    return display ? std::make_unique<X11ActivityPulse>(*display) : nullptr;
}

// sway focuses each new window, the idle inhibitor's too: the focus goes back where it was.
std::function<void()> keepSwayFocus() {
    const std::optional<std::string> tree = sway::request(sway::Message::GetTree, {});
    const std::optional<long> focused = tree ? sway::focusedNode(*tree) : std::nullopt;
    if (!focused)
        return {};
    return [id = *focused] { sway::request(sway::Message::RunCommand, sway::focusCommand(id)); };
}
} // namespace

std::unique_ptr<DBusPowerAssertions> makePowerAssertions() {
    return std::make_unique<DBusPowerAssertions>(
        QDBusConnection::systemBus(), QDBusConnection::sessionBus(), product::kApplicationId,
        makeX11Suspension(), makeX11Pulse(),
        WaylandIdleInhibitor::connect(product::kApplicationId, keepSwayFocus));
}

ControlAdaptor::HeldBy heldBy(const HeldMeans& held) {
    const auto list = [](const std::vector<std::string>& names) {
        QStringList out;
        for (const std::string& name : names)
            out << QString::fromStdString(name);
        return out;
    };
    return {list(held.systemBy), list(held.displayBy)};
}

std::unique_ptr<LoginItems> makeLoginItems() {
    const QString executable =
        QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    return std::make_unique<XdgAutostartLoginItems>(
        defaultAutostartFolder(), product::kApplicationId, product::kDisplayName, executable);
}

std::unique_ptr<Notifier> makeNotifier() {
    return std::make_unique<DesktopNotifications>(QDBusConnection::sessionBus(),
                                                  QString::fromUtf8(product::kDisplayName),
                                                  QString::fromUtf8(product::kApplicationId));
}

std::unique_ptr<BatterySource> makeBattery() {
    return std::make_unique<UPowerBattery>(QDBusConnection::systemBus());
}

std::unique_ptr<AutomaticWatch> makeAutomaticWatch() {
    AutomaticWatch::OpenFullScreen openFullScreen;
    if (fullScreenKnowable(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE")))
        openFullScreen = [] { return X11FullScreenWatch::open(); };
    return std::make_unique<AutomaticWatch>(
        [] { return std::make_unique<DBusMediaWatch>(QDBusConnection::sessionBus()); },
        std::move(openFullScreen));
}

std::function<ListedInhibitors()> makeInhibitorListing() {
    auto reader = std::make_shared<DBusHolderReader>(QDBusConnection::systemBus(),
                                                     QDBusConnection::sessionBus());
    return [reader] { return reader->read(); };
}

std::unique_ptr<GlobalShortcut> makeGlobalShortcut() {
    const QString description = QStringLiteral("Start or stop %1").arg(product::kDisplayName);
    QDBusConnection session = QDBusConnection::sessionBus();
    // Debian 12's portal (1.16) has no GlobalShortcuts; newer ones do, also on Wayland.
    if (PortalGlobalShortcuts::offered(session))
        return std::make_unique<PortalGlobalShortcuts>(session, description);
    if (KGlobalAccelShortcut::present(session))
        return std::make_unique<KGlobalAccelShortcut>(
            session, QString::fromUtf8(product::kApplicationId),
            QString::fromUtf8(product::kDisplayName), description);
    if (const std::optional<std::string> display = applicationX11Display())
        return std::make_unique<X11KeyGrab>(*display);
    return std::make_unique<NoGlobalShortcut>();
}

} // namespace kelo
