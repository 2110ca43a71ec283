#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

struct _XDisplay;

namespace kelo {

// The DPMS switch of one X display. Its own seam because no virtual X server that runs
// without hardware offers DPMS.
class DpmsSwitch {
public:
    virtual ~DpmsSwitch() = default;
    // False when the server has no DPMS extension or no screen that can use it.
    virtual bool present() = 0;
    virtual bool enabled() = 0;
    virtual void setEnabled(bool on) = 0;
};

using DpmsSwitchFactory = std::function<std::unique_ptr<DpmsSwitch>(_XDisplay*)>;

// The DPMS extension's switch on a connection.
std::unique_ptr<DpmsSwitch> xDpmsSwitch(_XDisplay* display);

// Keeps an X11 display from blanking without a desktop screen saver service, the way
// xdg-screensaver does: the screen saver extension's suspend request, and DPMS switched off
// while held when it was on. Uses an X connection of its own, so any thread may call it; calls
// are serialised here. Holds are counted: the first suspends, the last resumes.
//
// If the process dies while holding, the X server ends the suspension with the connection,
// but DPMS would stay off: a note file records that it is off on our account, and the next
// instance created on that display switches it back on.
class X11ScreenSaverSuspension {
public:
    // `displayName` as for XOpenDisplay ("" for $DISPLAY); `noteFolder` keeps the DPMS note
    // (empty for none).
    X11ScreenSaverSuspension(std::string displayName, std::filesystem::path noteFolder,
                             DpmsSwitchFactory dpms = xDpmsSwitch);
    ~X11ScreenSaverSuspension();
    X11ScreenSaverSuspension(const X11ScreenSaverSuspension&) = delete;
    X11ScreenSaverSuspension& operator=(const X11ScreenSaverSuspension&) = delete;

    // False, holding nothing, when the display cannot be reached or cannot suspend its saver.
    bool hold();
    // Ends one hold; the last one resumes the saver and puts DPMS back.
    void release();

    // The note's file for a display, inside `folder`.
    static std::filesystem::path notePath(const std::filesystem::path& folder,
                                          const std::string& displayName);

private:
    void restoreAfterEarlierRun();
    void endLocked();

    std::string displayName_;
    std::filesystem::path note_;
    DpmsSwitchFactory dpmsFactory_;

    std::mutex mutex_;
    _XDisplay* display_ = nullptr;
    int holds_ = 0;
    bool dpmsToRestore_ = false;
};

} // namespace kelo
