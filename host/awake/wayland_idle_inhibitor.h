#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct wl_display;

namespace kelo {

// Keeps a Wayland compositor from going idle (blanking, locking) while held, through the idle
// inhibit protocol (zwp_idle_inhibit_manager_v1), on a connection of its own.
//
// Compositors honour an inhibitor only while its surface is mapped (sway: visible), so the first
// hold maps a surface: a 1×1 transparent toplevel titled "Kelo" that takes no pointer input, of
// fixed size (tiling compositors float it) and asking for no server-side frame. The last release
// destroys it, and with it the inhibitor. Holds are counted; each call may come from any thread.
// A dispatch thread answers the compositor's pings and configures meanwhile.
class WaylandIdleInhibitor {
public:
    // How long a hold waits for the compositor to map the surface.
    static constexpr int kMapWaitMs = 2000;

    // Asked just before the surface is mapped; what it returns runs once the compositor has
    // mapped it. Compositors that focus each new window (sway) take the focus from the person's
    // window then: this gives it back.
    using KeepFocus = std::function<std::function<void()>()>;

    // Connects to the compositor named by WAYLAND_DISPLAY. Null when there is none, or when it
    // offers no idle inhibition or no shell to map a surface with.
    static std::unique_ptr<WaylandIdleInhibitor> connect(const std::string& applicationId,
                                                         KeepFocus keepFocus = {});
    ~WaylandIdleInhibitor();

    WaylandIdleInhibitor(const WaylandIdleInhibitor&) = delete;
    WaylandIdleInhibitor& operator=(const WaylandIdleInhibitor&) = delete;

    // True once the surface is mapped with its inhibitor; false (and nothing held) when the
    // compositor did not map it in time or the connection is gone.
    bool hold();
    void release();

    struct Globals; // the compositor's objects Kelo binds, and the surface while held

private:
    WaylandIdleInhibitor(wl_display* display, std::unique_ptr<Globals> globals);
    void dispatch();
    void unmap();

    wl_display* display_;
    std::unique_ptr<Globals> globals_;
    KeepFocus keepFocus_;
    int wakeFd_ = -1; // ends the dispatch thread's wait
    std::mutex mutex_;
    std::condition_variable mapped_;
    int holds_ = 0;
    std::thread thread_;
};

} // namespace kelo
