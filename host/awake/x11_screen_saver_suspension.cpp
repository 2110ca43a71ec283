/*
 * Stops an X11 display from blanking by suspending the screen saver and switching DPMS off, and
 * undoes both at the last release. The first hold opens a connection that stays open until then,
 * because the suspension lasts only as long as the connection does. DPMS is a server setting that
 * outlives the client, so a note on disk marks the time it is off, and the constructor acts on a
 * note left behind.
 */
#include "awake/x11_screen_saver_suspension.h"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace kelo {

namespace {
class XDpmsSwitch final : public DpmsSwitch {
public:
    explicit XDpmsSwitch(Display* display) : display_(display) {}

    bool present() override {
        int eventBase = 0;
        int errorBase = 0;
        return DPMSQueryExtension(display_, &eventBase, &errorBase) && DPMSCapable(display_);
    }
    bool enabled() override {
        CARD16 level = 0;
        BOOL on = False;
        // A failed query counts as off, so hold then leaves DPMS alone.
        return DPMSInfo(display_, &level, &on) && on;
    }
    void setEnabled(bool on) override {
        if (on)
            DPMSEnable(display_);
        else
            DPMSDisable(display_);
        XSync(display_, False);
    }

private:
    Display* display_;
};

// Version 1.0 is refused, while 1.1 and 2.0 are accepted.
bool canSuspendScreenSaver(Display* display) {
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // The suspend request came with version 1.1 of the extension.
    return XScreenSaverQueryExtension(display, &eventBase, &errorBase) &&
           XScreenSaverQueryVersion(display, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 1));
}

Display* openDisplay(const std::string& name) {
    return XOpenDisplay(name.empty() ? nullptr : name.c_str());
}
} // namespace

std::unique_ptr<DpmsSwitch> xDpmsSwitch(_XDisplay* display) {
    return std::make_unique<XDpmsSwitch>(display);
}

// For example, ":0.0" gives "kelo-dpms-off-_0.0". Slashes are replaced too, so the result stays a
// single file name inside the folder.
std::filesystem::path X11ScreenSaverSuspension::notePath(const std::filesystem::path& folder,
                                                         const std::string& displayName) {
    // The display name comes from the environment: only harmless characters reach the name.
    std::string safe;
    for (const char c : displayName) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-';
        safe += plain ? c : '_';
    }
    return folder / ("kelo-dpms-off-" + safe);
}

X11ScreenSaverSuspension::X11ScreenSaverSuspension(std::string displayName,
                                                   std::filesystem::path noteFolder,
                                                   DpmsSwitchFactory dpms)
    : displayName_(std::move(displayName)), dpmsFactory_(std::move(dpms)) {
    // Resolved before the note's path is built, so an empty name and the same display given
    // explicitly lead to the same note.
    if (displayName_.empty()) {
        const char* fromEnvironment = std::getenv("DISPLAY");
        displayName_ = fromEnvironment ? fromEnvironment : "";
    }
    if (!noteFolder.empty())
        note_ = notePath(noteFolder, displayName_);
    restoreAfterEarlierRun();
}

X11ScreenSaverSuspension::~X11ScreenSaverSuspension() {
    std::lock_guard lock(mutex_);
    if (holds_ > 0)
        endLocked();
}

// A note means an earlier instance switched DPMS off and did not get to switch it back. If DPMS is
// on again by now, only the note is removed.
void X11ScreenSaverSuspension::restoreAfterEarlierRun() {
    std::error_code error;
    if (note_.empty() || !std::filesystem::exists(note_, error))
        return;
    Display* display = openDisplay(displayName_);
    if (!display)
        return; // the note stays for a later start on this display
    const auto dpms = dpmsFactory_(display);
    if (dpms->present() && !dpms->enabled())
        dpms->setEnabled(true);
    XCloseDisplay(display);
    std::filesystem::remove(note_, error);
}

bool X11ScreenSaverSuspension::hold() {
    std::lock_guard lock(mutex_);
    if (holds_ > 0) {
        ++holds_;
        return true;
    }
    Display* display = openDisplay(displayName_);
    if (!display)
        return false;
    if (!canSuspendScreenSaver(display)) {
        XCloseDisplay(display);
        return false;
    }
    XScreenSaverSuspend(display, True);
    const auto dpms = dpmsFactory_(display);
    // DPMS that was already off is neither noted nor switched on at release, so the user's own
    // setting stays.
    dpmsToRestore_ = dpms->present() && dpms->enabled();
    if (dpmsToRestore_) {
        // Written before DPMS goes off: if the process dies between the two steps, a needless note
        // is left, not a display with DPMS off and no record of it.
        if (!note_.empty())
            std::ofstream(note_) << displayName_ << '\n';
        dpms->setEnabled(false);
    }
    XSync(display, False);
    display_ = display;
    holds_ = 1;
    return true;
}

void X11ScreenSaverSuspension::release() {
    std::lock_guard lock(mutex_);
    if (holds_ == 0)
        return;
    if (--holds_ == 0)
        endLocked();
}

// Needs the mutex held and an open display. DPMS comes back on before the note is removed, so
// dying in between still leaves the next start something to act on.
void X11ScreenSaverSuspension::endLocked() {
    XScreenSaverSuspend(display_, False);
    if (dpmsToRestore_) {
        dpmsFactory_(display_)->setEnabled(true);
        std::error_code error;
        if (!note_.empty())
            std::filesystem::remove(note_, error);
    }
    // Closing flushes the requests; the server would end the suspension with the connection
    // anyway.
    XCloseDisplay(display_);
    display_ = nullptr;
    holds_ = 0;
    dpmsToRestore_ = false;
}

} // namespace kelo
