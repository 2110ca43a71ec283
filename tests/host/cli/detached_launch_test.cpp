/*
 * Checks two pure functions used for a detached launch: which environment variables are passed on,
 * and where the log file goes. Both take their input as arguments, so the tests never change the
 * real environment.
 */
#include "cli/detached_launch.h"

#include <gtest/gtest.h>

namespace kelo {
namespace {

TEST(LaunchEnvironment, DropsOnlyTestAndDebuggingVariables) {
    const std::vector<std::string> environment{
        "HOME=/home/ada",
        "KELO_DEBUG_HOOKS=1",
        "PATH=/usr/bin:/bin",
        "KELO_POPOVER_KEEP_ALIVE_MS=10",
        "QTWEBENGINE_REMOTE_DEBUGGING=9222",
        "QT_DEBUG_PLUGINS=1",
        "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus",
        "XKELO_DEBUG_HOOKS=1", // not ours: only the name's start counts
        "LANG=de_DE.UTF-8",
        "QTWEBENGINE_CHROMIUM_FLAGS=--force-dark-mode",
        "KELO_", // a name alone, without a value
    };
    // The remaining entries keep their order and text. QTWEBENGINE_CHROMIUM_FLAGS stays although
    // it shares its beginning with the dropped QTWEBENGINE_REMOTE_DEBUGGING.
    EXPECT_EQ(launchEnvironment(environment),
              (std::vector<std::string>{"HOME=/home/ada", "PATH=/usr/bin:/bin",
                                        "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus",
                                        "XKELO_DEBUG_HOOKS=1", "LANG=de_DE.UTF-8",
                                        "QTWEBENGINE_CHROMIUM_FLAGS=--force-dark-mode"}));
}

TEST(LaunchLogFile, FollowsTheStateFolderOfTheBaseDirectorySpecification) {
    struct Case {
        const char* stateHome;
        const char* home;
        std::string expected;
    };
    // Without a usable state folder, .local/state under the home folder is used. If the home
    // folder is missing or relative too, the result is an empty path, because no fixed place is
    // left to build on.
    const Case cases[] = {
        {"/home/ada/state", "/home/ada", "/home/ada/state/app.kelo.Kelo/kelo.log"},
        {nullptr, "/home/ada", "/home/ada/.local/state/app.kelo.Kelo/kelo.log"},
        {"", "/home/ada", "/home/ada/.local/state/app.kelo.Kelo/kelo.log"},
        // A relative XDG_STATE_HOME is to be ignored.
        {"state", "/home/ada", "/home/ada/.local/state/app.kelo.Kelo/kelo.log"},
        {nullptr, nullptr, ""},
        {nullptr, "relative", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(launchLogFile(c.stateHome, c.home, "app.kelo.Kelo"), c.expected)
            << (c.stateHome ? c.stateHome : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

} // namespace
} // namespace kelo
