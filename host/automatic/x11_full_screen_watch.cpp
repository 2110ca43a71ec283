/*
 * Turns X events into one flag, whether the active window is full screen. A change of the root's
 * active window property leads to followActiveWindow(), which moves the event selection to the new
 * window and calls readState(); a change of that window's state leads to readState() directly.
 * Both end in setFullScreen(), the one place that changes the flag and emits. active_ is 0 while
 * no window is followed. Property reads wait for their replies, and events that arrive meanwhile
 * land in xcb's own queue.
 */
#include "automatic/x11_full_screen_watch.h"

#include "automatic/media_players.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace kelo {

namespace {
std::uint32_t internAtom(xcb_connection_t* connection, const char* name) {
    // The 0 asks the server to create the atom if nobody has used the name yet, so the number
    // already holds when a window manager starts later.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return 0;
    const std::uint32_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// The root's properties; the active window's, and its being closed or hidden (the window
// manager may leave _NET_ACTIVE_WINDOW naming a window that is gone).
void selectProperties(xcb_connection_t* connection, std::uint32_t window, bool on,
                      bool structure = false) {
    // The request replaces this connection's whole mask on the window, so every wanted event must
    // be in it; other clients' masks are not touched.
    const std::uint32_t mask =
        on ? XCB_EVENT_MASK_PROPERTY_CHANGE | (structure ? XCB_EVENT_MASK_STRUCTURE_NOTIFY : 0)
           : XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
}

// At most this many atoms of a window's state are read; a state has a handful.
constexpr std::uint32_t kMaxStates = 64;
} // namespace

std::unique_ptr<X11FullScreenWatch> X11FullScreenWatch::open(const std::string& displayName) {
    xcb_connection_t* connection =
        xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), nullptr);
    // xcb_connect() hands back an object even when it fails, so the error has to be asked for, and
    // the failed object still has to be released.
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<X11FullScreenWatch>(new X11FullScreenWatch(connection));
}

X11FullScreenWatch::X11FullScreenWatch(xcb_connection_t* connection) : connection_(connection) {
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    activeAtom_ = internAtom(connection_, "_NET_ACTIVE_WINDOW");
    stateAtom_ = internAtom(connection_, "_NET_WM_STATE");
    fullScreenAtom_ = internAtom(connection_, "_NET_WM_STATE_FULLSCREEN");
    // Selected before the property is first read: a change between the two then arrives as an
    // event instead of being missed.
    selectProperties(connection_, root_, true);
    xcb_flush(connection_);
    notifier_ =
        new QSocketNotifier(xcb_get_file_descriptor(connection_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &X11FullScreenWatch::readEvents);
    followActiveWindow();
    // Events queued during the round trips above no longer make the socket readable, so the
    // notifier would not report them.
    readEvents();
}

X11FullScreenWatch::~X11FullScreenWatch() {
    xcb_disconnect(connection_);
}

void X11FullScreenWatch::readEvents() {
    // Replies read meanwhile may have queued events: take every one there is.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // The top bit marks an event sent by another client; masked off, 0x9c and 0x1c both read
        // as 28, PropertyNotify.
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (notify->window == root_ && notify->atom == activeAtom_)
                followActiveWindow();
            else if (notify->window == active_ && notify->atom == stateAtom_)
                readState();
        } else if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY) {
            if (reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == active_) {
                // Forgotten, so that a later window given the same id counts as new and has its
                // events selected again.
                active_ = 0;
                setFullScreen(false);
            }
        } else if ((event->response_type & 0x7f) == XCB_UNMAP_NOTIFY) {
            // active_ stays, so that the window's MapNotify can read its state again when it is
            // shown.
            if (reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window == active_)
                setFullScreen(false);
        } else if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            if (reinterpret_cast<xcb_map_notify_event_t*>(event)->window == active_)
                readState();
        }
        // Errors (a window gone before it could be watched) leave the state as it was read.
        std::free(event);
    }
    // The loop also ends when the connection breaks. A closed socket stays readable, so the
    // notifier would fire without end if left on.
    if (xcb_connection_has_error(connection_)) {
        notifier_->setEnabled(false);
        active_ = 0;
        setFullScreen(false);
    }
}

void X11FullScreenWatch::followActiveWindow() {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection_, 0, root_, activeAtom_, XCB_ATOM_WINDOW, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
    std::uint32_t window = 0;
    // A missing property answers with format 0 and no value, which leaves window at 0: none
    // active.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        window = *static_cast<std::uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    if (window != active_) {
        if (active_ != 0 && active_ != root_)
            selectProperties(connection_, active_, false);
        active_ = window;
        // The root's own mask stays as it is.
        if (active_ != 0 && active_ != root_)
            selectProperties(connection_, active_, true, true);
        xcb_flush(connection_);
    }
    // Read even when the window is the same, since its state may have changed meanwhile;
    // setFullScreen() drops a repeat.
    readState();
}

void X11FullScreenWatch::readState() {
    if (active_ == 0) {
        setFullScreen(false);
        return;
    }
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection_, 0, active_, stateAtom_, XCB_ATOM_ATOM, 0, kMaxStates);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
    std::vector<unsigned> states;
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<std::uint32_t*>(xcb_get_property_value(reply));
        // The length is in bytes and an atom takes four: 12 bytes hold 3 atoms. Without a usable
        // reply the list stays empty, which counts as not full screen.
        const int count = xcb_get_property_value_length(reply) / 4;
        states.assign(atoms, atoms + count);
    }
    std::free(reply);
    setFullScreen(hasFullScreenState(states, fullScreenAtom_));
}

void X11FullScreenWatch::setFullScreen(bool fullScreen) {
    if (fullScreen == fullScreen_)
        return;
    // Set before the signal, so a slot that asks fullScreen() gets the new value. Nobody is
    // connected yet during construction, so the first value has to be asked for.
    fullScreen_ = fullScreen;
    emit changed();
}

} // namespace kelo
