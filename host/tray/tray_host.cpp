/*
 * Tells whether a tray exists at this moment, by asking the session bus for a StatusNotifier host
 * and the X server for a tray window. The two checks are independent and keep no state, and each
 * blocks its caller for the round trips, so a later call can give another answer.
 */
#include "tray/tray_host.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

namespace kelo {

bool statusNotifierHostPresent(const QDBusConnection& sessionBus) {
    // Looking for the name first spares a Get to an absent service, which the bus might otherwise
    // try to start.
    if (!sessionBus.isConnected() || !sessionBus.interface() ||
        !sessionBus.interface()->isServiceRegistered(kStatusNotifierWatcher).value())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        kStatusNotifierWatcher, QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QString::fromLatin1(kStatusNotifierWatcher)
        << QStringLiteral("IsStatusNotifierHostRegistered");
    // Waits at most 2000 ms; an error or a timeout makes the reply invalid and counts as no host.
    const QDBusReply<QDBusVariant> reply = sessionBus.call(get, QDBus::Block, 2000);
    return reply.isValid() && reply.value().variant().toBool();
}

bool x11SystemTrayPresent() {
    // Null when Qt runs on another platform than X11, such as Wayland.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t* connection = x11->connection();
    // The tray of the default screen owns the selection _NET_SYSTEM_TRAY_S<screen>.
    const std::string name = "_NET_SYSTEM_TRAY_S0";
    // The 0 (only_if_exists) creates a missing atom, so getting one proves nothing; only the
    // selection's owner does.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool present = owner && owner->owner != XCB_NONE;
    // xcb replies belong to the caller; free() accepts the null owner of a failed request.
    std::free(owner);
    std::free(atom);
    return present;
}

} // namespace kelo
