/*
 * Checks how a list of command-line words becomes either an Invocation or a UsageError. Each test
 * hands a table of words and expected results to check(), which parses them at the fixed moment
 * kNow and compares the whole result. The tables cover words left to the tray program and Qt,
 * accepted commands, and refused input with its exact message. Tests with clock times also fix the
 * local time zone, as the expected seconds depend on it.
 */
#include "cli/command_line.h"
#include "fixed_time_zone.h"

#include <gtest/gtest.h>

namespace kelo::cli {
namespace {

using Action = Invocation::Action;
using testing::FixedTimeZone;
using testing::kNow;

// Builds an expected result from the action and the few fields that differ from their defaults. An
// unset `display` means that neither --display nor --no-display was given, which is not the same
// as false.
Invocation make(Action action, std::uint32_t seconds = 0, std::optional<bool> display = {},
                bool json = false, std::vector<std::string> command = {}, std::string topic = {}) {
    Invocation invocation;
    invocation.action = action;
    invocation.seconds = seconds;
    invocation.display = display;
    invocation.json = json;
    invocation.command = std::move(command);
    invocation.helpTopic = std::move(topic);
    return invocation;
}

Invocation help(std::string topic = {}) {
    return make(Action::ShowHelp, 0, {}, false, {}, std::move(topic));
}

// `expected` takes either an Invocation or a UsageError, since ParseResult can hold both.
struct Case {
    std::vector<std::string> arguments;
    ParseResult expected;
};

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        std::string line;
        // Brackets around each word keep the word boundaries visible in a failure message, for
        // instance "exit 3" as one word.
        for (const std::string& argument : c.arguments)
            line += "[" + argument + "] ";
        const ParseResult result = parseCommandLine(c.arguments, kNow);
        // An unexpected error has its message added to the output, so the log tells why the words
        // were refused.
        if (const auto* error = std::get_if<UsageError>(&result))
            EXPECT_EQ(c.expected, result) << line << "gave the error: " << error->message;
        else
            EXPECT_EQ(c.expected, result) << line;
    }
}

TEST(CommandLine, LeavesTheTrayProgramAndQtsOwnOptionsAlone) {
    // The first word decides. Once it is an option of Qt's, the rest is left alone, so even a
    // later "start" does not count as a command. Qt's "-display" with one dash is also distinct
    // from the "--display" of start and run.
    check({
        {{}, make(Action::Tray)},
        {{"-platform", "offscreen"}, make(Action::Tray)},
        {{"--platform=xcb"}, make(Action::Tray)},
        {{"-style", "fusion", "start"}, make(Action::Tray)},
        {{"-display", ":1"}, make(Action::Tray)},
    });
}

TEST(CommandLine, ReadsEachCommandAndItsOptions) {
    // Must exist before check() runs, because a time such as 17:30 is read in the local zone. It
    // is 12:00 there at kNow.
    FixedTimeZone zone;
    // Durations and times both end up as seconds from now: 1h30m gives 5400, and 17:30 is five and
    // a half hours away, 19800. 13:00Z is 14:00 in the fixed zone, hence 7200. A --help after a
    // command wins over the command's other options, as in "status --json --help", but after the
    // first word of run's command it belongs to that command.
    check({
        {{"--help"}, help()},
        {{"-h"}, help()},
        {{"help"}, help()},
        {{"help", "run"}, help("run")},
        {{"start", "--help"}, help("start")},
        {{"run", "-h"}, help("run")},
        {{"status", "--json", "--help"}, help("status")},
        {{"--version"}, make(Action::ShowVersion)},
        {{"start"}, make(Action::Start)},
        {{"start", "1h30m"}, make(Action::Start, 5400)},
        {{"start", "--display", "45m"}, make(Action::Start, 2700, true)},
        {{"start", "90", "--no-display"}, make(Action::Start, 90, false)},
        {{"start", "--until", "17:30"}, make(Action::Start, 19800)},
        {{"start", "--until=2026-03-28T13:00Z", "--display"}, make(Action::Start, 7200, true)},
        {{"stop"}, make(Action::Stop)},
        {{"status"}, make(Action::Status)},
        {{"status", "--json"}, make(Action::Status, 0, {}, true)},
        {{"run", "--", "sh", "-c", "exit 3"},
         make(Action::Run, 0, {}, false, {"sh", "-c", "exit 3"})},
        {{"run", "--display", "--", "make", "-j4"},
         make(Action::Run, 0, true, false, {"make", "-j4"})},
        // The command starts at the first word that is not an option; its options are its own.
        {{"run", "make", "--display", "--help"},
         make(Action::Run, 0, {}, false, {"make", "--display", "--help"})},
        {{"run", "--", "--weird-name"}, make(Action::Run, 0, {}, false, {"--weird-name"})},
        {{"run", "--", "sh", "--", "x"}, make(Action::Run, 0, {}, false, {"sh", "--", "x"})},
    });
}

TEST(CommandLine, RefusesWhatItCannotRunWithAClearMessage) {
    FixedTimeZone zone;
    // Messages are compared word for word, so changing a text in the parser means changing it
    // here. Errors within a command start with its name, and those about a duration or time also
    // quote the value. "-5m" is read as a negative duration and not as an unknown option, which
    // gives the more helpful message. Options belong to single commands: --json is refused by
    // start and stop, and --no-display by run.
    check({
        {{"begin"}, UsageError{"unknown command 'begin'"}},
        {{"--verbose"}, UsageError{"unknown option '--verbose'"}},
        {{"--help", "start"}, UsageError{"unexpected argument 'start' after --help"}},
        {{"--version", "x"}, UsageError{"unexpected argument 'x' after --version"}},
        {{"help", "begin"}, UsageError{"help: unknown command 'begin'"}},
        {{"help", "start", "stop"}, UsageError{"help: unexpected argument 'stop'"}},
        {{"start", "--for", "1h"}, UsageError{"start: unknown option '--for'"}},
        {{"start", "--json"}, UsageError{"start: unknown option '--json'"}},
        {{"start", "1h", "2h"}, UsageError{"start: unexpected argument '2h'"}},
        {{"start", "--until"}, UsageError{"start: option '--until' needs a value (TIME)"}},
        {{"start", "--display=yes"}, UsageError{"start: option '--display' takes no value"}},
        {{"start", "--until", "17:00", "--until", "18:00"},
         UsageError{"start: option '--until' is given twice"}},
        {{"start", "--display", "--no-display"},
         UsageError{"start: --display and --no-display cannot be used together"}},
        {{"start", "1h", "--until", "17:30"},
         UsageError{"start: give either a DURATION or --until, not both"}},
        {{"start", "-5m"},
         UsageError{"start: invalid duration '-5m': a duration cannot be negative"}},
        {{"start", "5000000000"},
         UsageError{"start: invalid duration '5000000000': the duration is too long (at most "
                    "4294967295 seconds, about 136 years)"}},
        {{"start", "1x"},
         UsageError{"start: invalid duration '1x': unknown unit 'x' (use d, h, m or s)"}},
        {{"start", "--until", "2026-03-28T08:00"},
         UsageError{"start: invalid time '2026-03-28T08:00': that time is not in the future"}},
        {{"start", "--until", "2026-12-24T08:00+25:00"},
         UsageError{"start: invalid time '2026-12-24T08:00+25:00': invalid offset '+25:00' "
                    "(expected +HH:MM, +HHMM or +HH, from -23:59 to +23:59)"}},
        {{"stop", "now"}, UsageError{"stop: unexpected argument 'now'"}},
        {{"stop", "--json"}, UsageError{"stop: unknown option '--json'"}},
        {{"status", "--json=1"}, UsageError{"status: option '--json' takes no value"}},
        {{"run"}, UsageError{"run: no command given (kelo run [--display] -- COMMAND [ARG...])"}},
        {{"run", "--display", "--"},
         UsageError{"run: no command given (kelo run [--display] -- COMMAND [ARG...])"}},
        {{"run", "--no-display", "--", "make"}, UsageError{"run: unknown option '--no-display'"}},
    });
}

} // namespace
} // namespace kelo::cli
