/*
 * Keeps X11 idle timers from running out by repeating small signs of activity from a background
 * thread. Callers only change the counts of holds and wake the thread, which sends whatever the
 * counts ask for, at once and then at each interval. The X connection is opened on demand, closed
 * when both counts are zero, and used only under the mutex.
 */
#include "awake/x11_activity_pulse.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace kelo {

namespace {
// xscreensaver marks its window with this property on a child of the root window.
Window xscreensaverWindow(Display* display) {
    const Atom version = XInternAtom(display, "_SCREENSAVER_VERSION", False);
    Window root = DefaultRootWindow(display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        // Asks for zero bytes because only the property's type matters: a window without the
        // property reports type None. Xlib may still allocate a buffer, so it is freed either way.
        if (XGetWindowProperty(display, children[i], version, 0, 0, False, XA_STRING, &type,
                               &format, &items, &after, &data) == Success &&
            type == XA_STRING)
            found = children[i];
        if (data)
            XFree(data);
    }
    if (children)
        XFree(children);
    return found;
}

void sendDeactivate(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "SCREENSAVER", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "DEACTIVATE", False));
    // With an empty event mask and no propagation, the server delivers the event to the client
    // that created the window, here xscreensaver.
    XSendEvent(display, window, False, 0L, &event);
}

// A window that vanishes between the query and the request is no fault of ours.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}
} // namespace

X11ActivityPulse::X11ActivityPulse(std::string displayName, std::chrono::milliseconds interval)
    : displayName_(std::move(displayName)), interval_(interval), thread_([this] { run(); }) {}

// The flag is set under the mutex so the thread cannot miss it between its check and its wait. The
// display is closed only after the join, when no pulse can be using it.
X11ActivityPulse::~X11ActivityPulse() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    thread_.join();
    if (display_)
        XCloseDisplay(display_);
}

bool X11ActivityPulse::openLocked() {
    if (display_)
        return true;
    display_ = XOpenDisplay(displayName_.empty() ? nullptr : displayName_.c_str());
    return display_ != nullptr;
}

void X11ActivityPulse::closeIfUnheldLocked() {
    if (display_ && idleResets_ == 0 && deactivations_ == 0) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
}

bool X11ActivityPulse::xscreensaverRunning() {
    std::lock_guard lock(mutex_);
    if (!openLocked())
        return false;
    const bool running = xscreensaverWindow(display_) != 0;
    closeIfUnheldLocked();
    return running;
}

bool X11ActivityPulse::hold(Kind kind) {
    std::lock_guard lock(mutex_);
    if (!openLocked())
        return false;
    ++(kind == Kind::IdleReset ? idleResets_ : deactivations_);
    // Makes the wait in run end early, so a new hold does not have to sit out the rest of an
    // interval, 20 seconds by default.
    pulseNow_ = true;
    wake_.notify_all();
    return true;
}

void X11ActivityPulse::release(Kind kind) {
    std::lock_guard lock(mutex_);
    int& holds = kind == Kind::IdleReset ? idleResets_ : deactivations_;
    if (holds > 0)
        --holds;
    closeIfUnheldLocked();
}

void X11ActivityPulse::run() {
    std::unique_lock lock(mutex_);
    while (!ending_) {
        // Returns on a new hold, at the end, or when the interval has passed. With nothing held
        // the display is closed, and the loop simply waits again.
        wake_.wait_for(lock, interval_, [this] { return ending_ || pulseNow_; });
        pulseNow_ = false;
        if (!ending_ && display_)
            pulseLocked();
    }
}

void X11ActivityPulse::pulseLocked() {
    // Xlib's default handler exits the process on a protocol error, such as one for a window that
    // has just gone. The handler is process-wide, so the previous one is put back afterwards.
    const auto previous = XSetErrorHandler(ignoreXError);
    if (idleResets_ > 0)
        XResetScreenSaver(display_);
    // Looked up each time: xscreensaver may start, or restart, while held.
    if (deactivations_ > 0)
        if (const Window window = xscreensaverWindow(display_))
            sendDeactivate(display_, window);
    // Errors arrive asynchronously; waiting for the server here makes them reach the handler above
    // instead of the restored one.
    XSync(display_, False);
    XSetErrorHandler(previous);
}

} // namespace kelo
