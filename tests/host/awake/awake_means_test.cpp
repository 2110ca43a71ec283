/*
 * Checks how facts about a desktop turn into an ordered list of means for staying awake, and which
 * means count as keeping the display on. The first test passes each row's facts to awakeMeansFor
 * twice, once for the system and once for the display, and compares the lists element by element.
 * The second asks keepsDisplayOn about single means, with a flag that changes the answer for
 * LogindIdle.
 */
#include "awake/awake_means.h"

#include <gtest/gtest.h>

namespace kelo {
namespace {

using M = AwakeMeans;
constexpr auto kSystem = AssertionType::PreventUserIdleSystemSleep;
constexpr auto kDisplay = AssertionType::PreventUserIdleDisplaySleep;

// The desktops as they present themselves (see the README's table).
struct Desktop {
    const char* name;
    // Filled by position, so the order of the flags matters. Rows that give five or six values
    // leave the rest at their defaults, and their expected lists treat those as absent.
    DesktopFacts facts;
    // Compared in order, so a list with the right means in another sequence fails.
    std::vector<AwakeMeans> system;
    std::vector<AwakeMeans> display;
};

// Some means step in only where a better one is absent. XIdleReset is expected on X11 without a
// power manager or session manager, and XSaverSuspend on X11 without a screen saver service. MATE
// shows both: its session manager rules out XIdleReset, while the missing screen saver service
// brings in XSaverSuspend.
TEST(AwakeMeans, EachDesktopIsToldInEveryLanguageItListensTo) {
    // x11, power manager, session manager, screen saver service, xscreensaver, Wayland idle
    // inhibition, desktop portal
    const Desktop desktops[] = {
        {"XFCE with light-locker",
         {true, true, false, true, false},
         {M::LogindSleep, M::PowerManager},
         {M::LogindIdle, M::ScreenSaver}},
        {"XFCE without a locker",
         {true, true, false, false, false},
         {M::LogindSleep, M::PowerManager},
         {M::LogindIdle, M::XSaverSuspend}},
        {"LXQt with xscreensaver and its helper",
         {true, false, false, true, true},
         {M::LogindSleep, M::XIdleReset},
         {M::LogindIdle, M::ScreenSaver}},
        {"openbox with xscreensaver alone",
         {true, false, false, false, true},
         {M::LogindSleep, M::XIdleReset},
         {M::LogindIdle, M::XScreenSaverDeactivate, M::XSaverSuspend}},
        {"a bare window manager",
         {true, false, false, false, false},
         {M::LogindSleep, M::XIdleReset},
         {M::LogindIdle, M::XSaverSuspend}},
        {"MATE",
         {true, false, true, false, false},
         {M::LogindSleep, M::SessionManager},
         {M::LogindIdle, M::SessionManager, M::XSaverSuspend}},
        {"GNOME on Wayland",
         {false, false, true, true, false, true, true},
         {M::LogindSleep, M::SessionManager, M::Portal},
         {M::LogindIdle, M::WaylandIdleInhibit, M::SessionManager, M::ScreenSaver, M::Portal}},
        {"KDE Plasma",
         {true, true, false, true, false},
         {M::LogindSleep, M::PowerManager},
         {M::LogindIdle, M::ScreenSaver}},
        {"sway (Wayland, nothing on the session bus)",
         {false, false, false, false, false, true, false},
         {M::LogindSleep},
         {M::LogindIdle, M::WaylandIdleInhibit}},
        {"sway with a desktop portal running",
         {false, false, false, false, false, true, true},
         {M::LogindSleep, M::Portal},
         {M::LogindIdle, M::WaylandIdleInhibit, M::Portal}},
        {"KDE Plasma on Wayland",
         {false, true, false, true, false, true},
         {M::LogindSleep, M::PowerManager},
         {M::LogindIdle, M::WaylandIdleInhibit, M::ScreenSaver}},
        {"a Wayland compositor without idle inhibition",
         {false, false, false, false, false, false},
         {M::LogindSleep},
         {M::LogindIdle}},
    };
    for (const Desktop& d : desktops) {
        // The row's name is streamed into the failure message, because the loop's line is the same
        // for each desktop.
        EXPECT_EQ(awakeMeansFor(kSystem, d.facts), d.system) << d.name;
        EXPECT_EQ(awakeMeansFor(kDisplay, d.facts), d.display) << d.name;
    }
}

TEST(AwakeMeans, OnlyTheDisplayMeansCountAsKeepingItOn) {
    for (const M means : {M::SessionManager, M::ScreenSaver, M::XScreenSaverDeactivate,
                          M::XSaverSuspend, M::WaylandIdleInhibit, M::Portal})
        EXPECT_TRUE(keepsDisplayOn(means, true)) << awakeMeansName(means);
    // These act on sleep or on the idle count, so they must not be reported as holding the display
    // even though they are in use.
    for (const M means : {M::LogindSleep, M::PowerManager, M::XIdleReset})
        EXPECT_FALSE(keepsDisplayOn(means, true)) << awakeMeansName(means);
    // Idle daemons on Wayland (swayidle) read logind's idle lock; on X11 no screen saver does.
    EXPECT_TRUE(keepsDisplayOn(M::LogindIdle, false));
    // The same means gives the opposite answer once the flag says X11, so LogindIdle alone is no
    // proof there that the display stays on.
    EXPECT_FALSE(keepsDisplayOn(M::LogindIdle, true));
}

} // namespace
} // namespace kelo
