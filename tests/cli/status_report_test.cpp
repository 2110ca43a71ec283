/*
 * Builds status reports by hand and compares the text and JSON made from them, character for
 * character. Each case sets only the fields it needs and leaves the rest at their defaults, which
 * the JSON of an empty report spells out.
 */
#include "cli/status_report.h"
#include "fixed_time_zone.h"

#include <gtest/gtest.h>

namespace kelo::cli {
namespace {

using testing::FixedTimeZone;
using testing::kNow;

TEST(StatusReport, SaysWhatRunsForPeopleAndForScripts) {
    // Not used again, but kept in scope because the expected texts contain clock times.
    FixedTimeZone zone;
    StatusReport notRunning;
    // The display flag is set without a run, and the expected text still has no Display line.
    StatusReport idle{.keloRunning = true, .display = true, .watchedApps = 1};
    // 600 of 5400 seconds have passed, so 4800 remain: 1h 20m, ending at 13:20 when now is 12:00.
    StatusReport timed{.keloRunning = true,
                       .running = true,
                       .startedAt = kNow - 600,
                       .duration = 5400,
                       .secondsLeft = 4800,
                       .display = true,
                       .watchedApps = 2};
    // With secondsLeft left at its default of -1, the text gives the start instead of an end.
    StatusReport open{.keloRunning = true, .running = true, .startedAt = kNow};
    // The longest run the interface takes: the time left and the end tell the same moment.
    StatusReport longest{.keloRunning = true,
                         .running = true,
                         .startedAt = kNow,
                         .duration = 4294967295u,
                         .secondsLeft = 4294967295};

    EXPECT_EQ(statusText(notRunning), "Kelo is not running.\n");
    EXPECT_EQ(statusText(idle), "Awake: no\nWatching: 1 application\n");
    EXPECT_EQ(statusText(timed), "Awake: yes, 1h 20m left (until 2026-03-28 13:20)\n"
                                 "Display: kept on\nWatching: 2 applications\n");
    EXPECT_EQ(statusText(open),
              "Awake: yes, no time limit (since 2026-03-28 12:00)\nDisplay: may sleep\n");
    // 4294967295 s is 49710 days (4294944000 s) plus 23295 s, or 6h 28m 15s.
    EXPECT_EQ(statusText(longest),
              "Awake: yes, 49710d 6h 28m 15s left (until 2162-05-04 19:28)\nDisplay: may sleep\n");

    EXPECT_EQ(statusJson(notRunning),
              R"({"kelo_running":false,"running":false,"started_at":0,"duration":0,)"
              R"("seconds_left":-1,"display":false,"watched_apps":0,"commands":[]})"
              "\n");
    // JSON keeps raw seconds: started_at is kNow - 600.
    EXPECT_EQ(statusJson(timed),
              R"({"kelo_running":true,"running":true,"started_at":1774695000,"duration":5400,)"
              R"("seconds_left":4800,"display":true,"watched_apps":2,"commands":[]})"
              "\n");
}

TEST(StatusReport, ListsTheCommandsThatKeepTheComputerAwake) {
    FixedTimeZone zone;
    StatusReport onlyCommands{.keloRunning = true, .commands = {"make", "sleep"}};
    StatusReport both{.keloRunning = true,
                      .running = true,
                      .startedAt = kNow,
                      .display = true,
                      .commands = {"rsync"}};

    // Commands alone change "no" to "only for commands", while the JSON below keeps running false.
    EXPECT_EQ(statusText(onlyCommands),
              "Awake: only for commands\nKept awake by 2 commands:\n  make\n  sleep\n");
    EXPECT_EQ(statusText(both), "Awake: yes, no time limit (since 2026-03-28 12:00)\n"
                                "Display: kept on\nKept awake by 1 command:\n  rsync\n");
    EXPECT_EQ(statusJson(onlyCommands),
              R"({"kelo_running":true,"running":false,"started_at":0,"duration":0,)"
              R"("seconds_left":-1,"display":false,"watched_apps":0,"commands":["make","sleep"]})"
              "\n");
}

} // namespace
} // namespace kelo::cli
