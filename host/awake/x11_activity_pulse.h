#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct _XDisplay;

namespace kelo {

// Tells an X11 desktop's own idle timers, again and again, that someone is there, for the
// desktops that offer no way to ask them to wait:
//  - IdleReset: the X server's idle time reset (XResetScreenSaver, as `xset s reset`), which
//    is what LXQt's idle watcher reads;
//  - XScreenSaverDeactivate: xscreensaver's DEACTIVATE message (as `xscreensaver-command
//    -deactivate`), since xscreensaver runs its own timer and ignores the server's suspension.
// Holds of each kind are counted; while any is held, a thread of its own sends what is held at
// once and then every `interval`, over an X connection of its own. Nothing is left behind: the
// desktops' timers simply run again from the last pulse, also after a kill.
// The X idle time also holds back xscreensaver: where it keeps the system awake, the display
// stays on too.
class X11ActivityPulse {
public:
    enum class Kind { IdleReset, XScreenSaverDeactivate };

    static constexpr std::chrono::milliseconds kInterval{20000};

    // `displayName` as for XOpenDisplay ("" for $DISPLAY).
    explicit X11ActivityPulse(std::string displayName,
                              std::chrono::milliseconds interval = kInterval);
    ~X11ActivityPulse();
    X11ActivityPulse(const X11ActivityPulse&) = delete;
    X11ActivityPulse& operator=(const X11ActivityPulse&) = delete;

    // Whether xscreensaver runs on the display now.
    bool xscreensaverRunning();
    // False, holding nothing, when the display cannot be reached.
    bool hold(Kind kind);
    void release(Kind kind);

private:
    void run();
    void pulseLocked();
    bool openLocked();
    void closeIfUnheldLocked();

    std::string displayName_;
    std::chrono::milliseconds interval_;

    std::mutex mutex_;
    std::condition_variable wake_;
    _XDisplay* display_ = nullptr;
    int idleResets_ = 0;
    int deactivations_ = 0;
    bool pulseNow_ = false;
    bool ending_ = false;
    std::thread thread_;
};

} // namespace kelo
