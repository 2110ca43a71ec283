/*
 * Makes the saver's behaviour visible by setting up an idle spell, waiting it out and reading the
 * state the server reports. One Xlib connection, opened by the constructor and closed by the
 * destructor, serves both queries.
 */
#include "screen_saver_watch.h"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace kelo::testing {

ScreenSaverWatch::ScreenSaverWatch(const std::string& display)
    : display_(XOpenDisplay(display.c_str())) {
    if (!display_)
        throw std::runtime_error("cannot open the X display " + display);
}

ScreenSaverWatch::~ScreenSaverWatch() {
    // A constructor that throws never leads here, so the display is not null.
    XCloseDisplay(display_);
}

bool ScreenSaverWatch::comesOn() {
    int eventBase = 0;
    int errorBase = 0;
    if (!XScreenSaverQueryExtension(display_, &eventBase, &errorBase))
        throw std::runtime_error("the X server has no screen saver extension");
    // Set on every look: the server forgets its settings whenever its last client leaves.
    XSetScreenSaver(display_, 1, 0, DontPreferBlanking, AllowExposures);
    // Ends a saver already showing and restarts the idle count. The XSync makes the server do so
    // before the sleep starts.
    XForceScreenSaver(display_, ScreenSaverReset);
    XSync(display_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    const bool on = XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), info) &&
                    info->state == ScreenSaverOn;
    XFree(info);
    // Ends the saver that this look may have brought on.
    XForceScreenSaver(display_, ScreenSaverReset);
    XSync(display_, False);
    return on;
}

std::string ScreenSaverWatch::dpms() {
    int eventBase = 0;
    int errorBase = 0;
    if (!DPMSQueryExtension(display_, &eventBase, &errorBase) || !DPMSCapable(display_))
        return "absent";
    CARD16 level = 0;
    BOOL enabled = False;
    DPMSInfo(display_, &level, &enabled);
    return enabled ? "on" : "off";
}

} // namespace kelo::testing
