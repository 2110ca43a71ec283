/*
 * Sends a window manager the popover's wishes as EWMH client messages: skip taskbar and pager,
 * stay above, and appear on all desktops. Names are first turned into atoms, then each message
 * goes to the root window, and one flush at the end pushes them out.
 */
#include "popover/window/x11_window_hints.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstring>

namespace kelo {

namespace {
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    // The 0 asks the server to create the atom if it does not exist yet. Waiting for the reply
    // costs a round trip per name.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    // xcb hands the reply over to the caller; free accepts the null of a failed request.
    std::free(reply);
    return result;
}

// EWMH requests for a mapped window go to the root window as client messages.
void sendToRoot(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
                xcb_atom_t type, const uint32_t (&data)[5]) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    // The parameter is a reference to an array, so sizeof gives all 20 bytes and not a pointer's
    // size.
    std::memcpy(event.data.data32, data, sizeof(data));
    // Window managers select substructure redirection on the root window, and this mask is what
    // gets the event to them.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}
} // namespace

void applyPopoverWindowHints(QWidget& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // The interface is null off X11. The handle is tested before winId, which would otherwise
    // create a native window.
    if (!x11 || !window.windowHandle())
        return;
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!connection || !screen)
        return;
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    constexpr uint32_t kAdd = 1;
    constexpr uint32_t kFromApplication = 1;
    // One state message carries at most two properties, so the four states need two messages.
    sendToRoot(connection, screen->root, id, state,
               {kAdd, atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                atom(connection, "_NET_WM_STATE_SKIP_PAGER"), kFromApplication, 0});
    sendToRoot(connection, screen->root, id, state,
               {kAdd, atom(connection, "_NET_WM_STATE_STICKY"),
                atom(connection, "_NET_WM_STATE_ABOVE"), kFromApplication, 0});
    // In EWMH the desktop number 0xFFFFFFFF means all desktops.
    sendToRoot(connection, screen->root, id, atom(connection, "_NET_WM_DESKTOP"),
               {0xFFFFFFFFu, kFromApplication, 0, 0, 0});
    // xcb buffers requests; without the flush the last messages could wait until something else is
    // sent.
    xcb_flush(connection);
}

} // namespace kelo
