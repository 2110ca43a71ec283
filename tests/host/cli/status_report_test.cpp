/*
 * Pins the exact wording and JSON of a status report, and the line printed when a run starts, by
 * building StatusReport values by hand and comparing whole strings. Times are printed as local
 * time, so each test holds a FixedTimeZone for its whole length and counts from kNow, which is
 * 12:00 in that zone. Fields a test does not set keep their defaults, and several expected texts
 * depend on those defaults. The message language is set apart from the report, so the test that
 * changes it puts English back.
 */
#include "cli/messages.h"
#include "cli/status_report.h"
#include "fixed_time_zone.h"

#include <gtest/gtest.h>

namespace kelo::cli {
namespace {

using testing::FixedTimeZone;
using testing::kNow;

// The same reports go through both forms. The text leaves out what does not apply, while the JSON
// prints its basic keys even when Kelo is not running, so that scripts find started_at as 0 and
// seconds_left as -1 instead of missing keys.
TEST(StatusReport, SaysWhatRunsForPeopleAndForScripts) {
    FixedTimeZone zone;
    StatusReport notRunning;
    StatusReport idle{.keloRunning = true, .display = true, .watchedApps = 1};
    // Started 600 s ago for 5400 s, so 4800 s are left: 1h 20m, which from 12:00 ends at 13:20.
    // The three numbers are set separately here and have to agree.
    StatusReport timed{.keloRunning = true,
                       .running = true,
                       .startedAt = kNow - 600,
                       .duration = 5400,
                       .secondsLeft = 4800,
                       .display = true,
                       .watchedApps = 2};
    // A duration of 0 means no time limit; the text then gives the start in place of an end.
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
    // 4294967295 s is 49710 days and 23295 s, and 23295 s is 6h 28m 15s. The end falls in May,
    // when the zone is on summer time, so 17:28 UTC shows as 19:28. The date also lies beyond
    // 2038, so the sum must not pass through 32-bit signed seconds.
    EXPECT_EQ(statusText(longest),
              "Awake: yes, 49710d 6h 28m 15s left (until 2162-05-04 19:28)\nDisplay: may sleep\n");

    EXPECT_EQ(statusJson(notRunning),
              R"({"kelo_running":false,"running":false,"started_at":0,"duration":0,)"
              R"("seconds_left":-1,"display":false,"watched_apps":0,"commands":[],"automatic":[]})"
              "\n");
    // started_at is in whole seconds since the epoch, not local text: 1774695600 - 600 =
    // 1774695000.
    EXPECT_EQ(statusJson(timed),
              R"({"kelo_running":true,"running":true,"started_at":1774695000,"duration":5400,)"
              R"("seconds_left":4800,"display":true,"watched_apps":2,"commands":[],"automatic":[]})"
              "\n");
}

TEST(StatusReport, ListsTheCommandsThatKeepTheComputerAwake) {
    FixedTimeZone zone;
    // Commands keep the computer awake with running still false, so the first line says "only for
    // commands" and no display line follows.
    StatusReport onlyCommands{.keloRunning = true, .commands = {"make", "sleep"}};
    StatusReport both{.keloRunning = true,
                      .running = true,
                      .startedAt = kNow,
                      .display = true,
                      .commands = {"rsync"}};

    EXPECT_EQ(statusText(onlyCommands),
              "Awake: only for commands\nKept awake by 2 commands:\n  make\n  sleep\n");
    EXPECT_EQ(statusText(both), "Awake: yes, no time limit (since 2026-03-28 12:00)\n"
                                "Display: kept on\nKept awake by 1 command:\n  rsync\n");
    EXPECT_EQ(
        statusJson(onlyCommands),
        R"({"kelo_running":true,"running":false,"started_at":0,"duration":0,)"
        R"("seconds_left":-1,"display":false,"watched_apps":0,"commands":["make","sleep"],"automatic":[]})"
        "\n");
}

TEST(StatusReport, SaysWhyKeloKeepsItAwakeByItself) {
    FixedTimeZone zone;
    StatusReport automatic{.keloRunning = true, .automatic = {"media playing"}};
    StatusReport beside{.keloRunning = true,
                        .commands = {"make"},
                        .automatic = {"media playing", "full-screen window"}};

    // With neither a run nor a command, the automatic reason makes the first line. Once a command
    // is there too, the command decides that line and the automatic reasons move to a line of
    // their own, joined by commas.
    EXPECT_EQ(statusText(automatic),
              "Awake: automatically\nKept awake automatically: media playing\n");
    EXPECT_EQ(statusText(beside), "Awake: only for commands\nKept awake by 1 command:\n  make\n"
                                  "Kept awake automatically: media playing, full-screen window\n");
    EXPECT_NE(statusJson(automatic).find(R"("automatic":["media playing"])"), std::string::npos);
}

TEST(StatusReport, SaysWhatKeepsItAwakeAndWhenTheDisplayCannotBeKeptOn) {
    FixedTimeZone zone;
    // Shared start of all cases: an open run, so the first line of text is the same each time and
    // only the lines after it differ.
    const StatusReport base{.keloRunning = true, .running = true, .startedAt = kNow};
    const std::string awake = "Awake: yes, no time limit (since 2026-03-28 12:00)\n";
    struct Case {
        const char* what;
        bool display;
        std::vector<std::string> system;
        std::vector<std::string> shown;
        std::string text;
    };
    // The display line depends on two things, whether the display was asked for and whether
    // anything holds it. Asked for and held names the holders; asked for but not held says it
    // cannot be kept on; not asked for and not held says it may sleep; not asked for but held
    // anyway says "kept on too" and why.
    const Case cases[] = {
        {"xscreensaver alone",
         true,
         {"logind", "X idle time"},
         {"xscreensaver", "X screen saver"},
         "Held through: logind, X idle time\nDisplay: kept on (xscreensaver, X screen saver)\n"},
        {"nothing takes the display request",
         true,
         {"logind"},
         {},
         "Held through: logind\nDisplay: cannot be kept on here (nothing on this desktop takes "
         "the request); the computer stays awake\n"},
        {"display not wanted",
         false,
         {"logind", "power manager"},
         {},
         "Held through: logind, power manager\nDisplay: may sleep\n"},
        {"display not wanted, kept on by what keeps the system awake",
         false,
         {"logind", "X idle time"},
         {"X idle time"},
         "Held through: logind, X idle time\nDisplay: kept on too (X idle time: what keeps this "
         "desktop awake keeps it on)\n"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so lists set by one case do not carry over to the next.
        StatusReport report = base;
        report.display = c.display;
        report.heldSystem = c.system;
        report.heldDisplay = c.shown;
        EXPECT_EQ(statusText(report), awake + c.text) << c.what;
    }
    StatusReport report = base;
    report.display = true;
    report.heldSystem = std::vector<std::string>{"logind"};
    // An empty list that was set differs from one never set. Here it prints "held_display":[],
    // while the reports above that leave both lists alone print neither key, and their text says
    // plain "kept on" instead of "cannot be kept on".
    report.heldDisplay = std::vector<std::string>{};
    EXPECT_EQ(
        statusJson(report),
        R"({"kelo_running":true,"running":true,"started_at":1774695600,"duration":0,)"
        R"("seconds_left":-1,"display":true,"watched_apps":0,"commands":[],"automatic":[],"held_system":["logind"],)"
        R"("held_display":[]})"
        "\n");
}

TEST(StatusReport, StartSaysWhatIsHeldAndUntilWhenInEachLanguage) {
    FixedTimeZone zone;
    const StatusReport open{.keloRunning = true, .running = true, .startedAt = kNow};
    StatusReport openWithDisplay = open;
    openWithDisplay.display = true;
    // Ends at 12:45 on the day of kNow, so the line gives the time alone. The copy below ends on
    // the next day and needs the date as well.
    const StatusReport today{.keloRunning = true,
                             .running = true,
                             .startedAt = kNow,
                             .duration = 2700,
                             .secondsLeft = 2700};
    StatusReport tomorrowWithDisplay = today;
    tomorrowWithDisplay.duration = 86400;
    tomorrowWithDisplay.secondsLeft = 86400;
    tomorrowWithDisplay.display = true;
    struct Case {
        Language language;
        // A reference, so the reports above must outlive the table, and a change to one of them
        // after this point would show in its cases.
        const StatusReport& report;
        std::string line;
    };
    const std::vector<Case> cases{
        {Language::English, open, "Keeping the computer awake, with no time limit.\n"},
        {Language::English, openWithDisplay,
         "Keeping the computer and the display awake, with no time limit.\n"},
        {Language::English, today, "Keeping the computer awake for 45m, until 12:45.\n"},
        // 24 hours later, across the night the clocks go forward: the date shows, and 13:00.
        {Language::English, tomorrowWithDisplay,
         "Keeping the computer and the display awake for 1d, until 2026-03-29 13:00.\n"},
        {Language::German, today, "Der Computer wird 45m lang wach gehalten, bis 12:45.\n"},
        {Language::German, openWithDisplay,
         "Computer und Bildschirm werden wach gehalten, ohne Zeitlimit.\n"},
        {Language::French, today, "L’ordinateur reste éveillé pendant 45m, jusqu’à 12:45.\n"},
        {Language::French, open, "L’ordinateur reste éveillé, sans limite de durée.\n"},
    };
    for (const Case& c : cases) {
        // The language is not part of the report or an argument of startedText, so it has to be
        // set before each call.
        setMessageLanguage(c.language);
        EXPECT_EQ(startedText(c.report, kNow), c.line);
    }
    // The other tests here expect English texts without setting a language, so the last case's
    // French must not stay in force.
    setMessageLanguage(Language::English);
}

} // namespace
} // namespace kelo::cli
