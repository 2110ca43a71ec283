/*
 * Tests the X11 activity pulse against a virtual X server through a second, independent client
 * connection. The client reads the server's idle time and plays the part of xscreensaver to count
 * the messages sent to it. Each test takes a hold, waits a few intervals, and then checks what the
 * server or the client saw.
 */
#include "awake/x11_activity_pulse.h"
#include "virtual_display.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// Last: Xlib's macros (None, Bool) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace kelo {
namespace {

using namespace std::chrono_literals;
using testing::VirtualDisplay;
using Kind = X11ActivityPulse::Kind;

// All waits and limits below are multiples of this value, so changing it scales the tests as a
// whole.
constexpr auto kInterval = 300ms;

// A client of the display under test.
class Client {
public:
    // XOpenDisplay returns null when it fails, hence the check in the destructor.
    explicit Client(const std::string& name) : display_(XOpenDisplay(name.c_str())) {}
    ~Client() {
        if (display_)
            XCloseDisplay(display_);
    }
    Display* get() const { return display_; }

    // The server's idle time in milliseconds.
    unsigned long idleMs() const {
        // The structure is allocated by Xlib, so it has to be given back with XFree.
        XScreenSaverInfo* info = XScreenSaverAllocInfo();
        XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), info);
        const unsigned long idle = info->idle;
        XFree(info);
        return idle;
    }

    // A window marked as xscreensaver marks its own; it receives the DEACTIVATE messages.
    Window pretendToBeXScreenSaver() {
        const Window window =
            XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        const char version[] = "6.06";
        // The length leaves out the terminating null: sizeof is 5 for this text, so 4 bytes are
        // stored.
        XChangeProperty(display_, window, XInternAtom(display_, "_SCREENSAVER_VERSION", False),
                        XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(version), sizeof version - 1);
        // Waits until the server has handled the requests; otherwise the pulse, on its own
        // connection, might look before the property exists.
        XSync(display_, False);
        return window;
    }

    // How many DEACTIVATE messages arrived within `wait`.
    int deactivationsWithin(std::chrono::milliseconds wait) {
        const Atom screensaver = XInternAtom(display_, "SCREENSAVER", False);
        const Atom deactivate = XInternAtom(display_, "DEACTIVATE", False);
        int count = 0;
        const auto end = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < end) {
            // XNextEvent blocks on an empty queue, so XPending guards it and the time limit holds.
            while (XPending(display_)) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == ClientMessage && event.xclient.message_type == screensaver &&
                    static_cast<Atom>(event.xclient.data.l[0]) == deactivate)
                    ++count;
            }
            std::this_thread::sleep_for(20ms);
        }
        return count;
    }

private:
    Display* display_;
};

TEST(X11ActivityPulse, KeepsTheServerIdleTimeLowWhileHeldAndLetsItRunAfter) {
    VirtualDisplay display;
    Client client(display.name());
    X11ActivityPulse pulse(display.name(), kInterval);

    ASSERT_TRUE(pulse.hold(Kind::IdleReset));
    std::this_thread::sleep_for(5 * kInterval);
    // After 1500 ms without a pulse the idle time would be about that long; below 600 ms means
    // that it was reset on the way.
    EXPECT_LT(client.idleMs(), 2 * kInterval.count());

    pulse.release(Kind::IdleReset);
    std::this_thread::sleep_for(5 * kInterval);
    // Of the 1500 ms since the release, one interval is allowed for the last pulse, which leaves
    // 1200 ms.
    EXPECT_GE(client.idleMs(), 4 * kInterval.count());
}

TEST(X11ActivityPulse, TellsXScreenSaverToDeactivateOnlyWhileHeldAndWhereItRuns) {
    VirtualDisplay display;
    Client client(display.name());
    X11ActivityPulse pulse(display.name(), kInterval);
    EXPECT_FALSE(pulse.xscreensaverRunning());

    // Held before xscreensaver starts: it is found once it runs.
    ASSERT_TRUE(pulse.hold(Kind::XScreenSaverDeactivate));
    std::this_thread::sleep_for(kInterval);
    client.pretendToBeXScreenSaver();
    EXPECT_TRUE(pulse.xscreensaverRunning());
    // Four intervals have room for about four messages; asking for two leaves slack for a slow
    // machine.
    EXPECT_GE(client.deactivationsWithin(4 * kInterval), 2);

    // Counted holds: the message goes on until the last one ends.
    ASSERT_TRUE(pulse.hold(Kind::XScreenSaverDeactivate));
    // Two holds are open, so this release must not stop the messages yet.
    pulse.release(Kind::XScreenSaverDeactivate);
    EXPECT_GE(client.deactivationsWithin(3 * kInterval), 1);
    pulse.release(Kind::XScreenSaverDeactivate);
    client.deactivationsWithin(kInterval); // one may be on its way
    EXPECT_EQ(client.deactivationsWithin(4 * kInterval), 0);
}

TEST(X11ActivityPulse, AnUnreachableDisplayHoldsNothing) {
    X11ActivityPulse pulse(":not-a-display", kInterval);
    // A refused hold is reported by the return value, and the release below has no hold to match.
    EXPECT_FALSE(pulse.hold(Kind::IdleReset));
    EXPECT_FALSE(pulse.xscreensaverRunning());
    pulse.release(Kind::IdleReset); // harmless
}

} // namespace
} // namespace kelo
