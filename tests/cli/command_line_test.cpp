/*
 * Checks how argument lists are read and how messages are worded, without starting the kelo
 * program. Each list goes through check(), which compares the whole result: an Invocation when the
 * line can be run, or a UsageError with its message and the command it belongs to. Times count
 * from kNow, and tests that read clock times also hold a FixedTimeZone, so the seconds are the
 * same on every run. The message language is shared by all tests, so whoever changes it must give
 * English back, which InLanguage does. The Messages tests look at the translations themselves.
 */
#include "cli/command_line.h"
#include "cli/messages.h"
#include "fixed_time_zone.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kelo::cli {
namespace {

using Action = Invocation::Action;
using testing::FixedTimeZone;
using testing::kNow;

// Builds an expected result. The defaults are those of a command given without options, so a case
// names only what its arguments change; the quiet flag is left to quiet().
Invocation make(Action action, std::uint32_t seconds = 0, std::optional<bool> display = {},
                bool json = false, std::vector<std::string> command = {}, std::string topic = {}) {
    Invocation invocation;
    invocation.action = action;
    invocation.seconds = seconds;
    // Three states: empty when neither option is given, true for --display and false for
    // --no-display. Leaving the option out must therefore not come back as false.
    invocation.display = display;
    invocation.json = json;
    invocation.command = std::move(command);
    invocation.helpTopic = std::move(topic);
    return invocation;
}

Invocation quiet(Action action, std::uint32_t seconds = 0) {
    Invocation invocation = make(action, seconds);
    invocation.quiet = true;
    return invocation;
}

// An empty topic stands for the general help, as "--help" gives it; "start --help" gives the topic
// "start".
Invocation help(std::string topic = {}) {
    return make(Action::ShowHelp, 0, {}, false, {}, std::move(topic));
}

// The expected side takes either an Invocation or a UsageError, so lines that work and lines that
// are refused share one table type.
struct Case {
    std::vector<std::string> arguments;
    ParseResult expected;
};

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // Brackets show where each argument begins and ends: "start -5m" appears as "[start] [-5m]
        // ", and an empty argument as "[]".
        std::string line;
        for (const std::string& argument : c.arguments)
            line += "[" + argument + "] ";
        // The current time is passed in, so no result depends on the clock of the machine.
        const ParseResult result = parseCommandLine(c.arguments, kNow);
        // Both branches make the same comparison. The first only adds the parser's message, which
        // tells why a line that should work was refused.
        if (const auto* error = std::get_if<UsageError>(&result))
            EXPECT_EQ(c.expected, result) << line << "gave the error: " << error->message;
        else
            EXPECT_EQ(c.expected, result) << line;
    }
}

TEST(CommandLine, LeavesTheTrayProgramAndQtsOwnOptionsAlone) {
    // The first word decides: "start" after "-style fusion" does not make it a start command. No
    // time is read in these cases, so no time zone is fixed.
    check({
        {{}, make(Action::Tray)},
        {{"-platform", "offscreen"}, make(Action::Tray)},
        {{"--platform=xcb"}, make(Action::Tray)},
        {{"-style", "fusion", "start"}, make(Action::Tray)},
        {{"-display", ":1"}, make(Action::Tray)},
    });
}

TEST(CommandLine, ReadsEachCommandAndItsOptions) {
    // Needed because "--until 17:30" is a local time. Here kNow is 12:00 on 2026-03-28, one hour
    // ahead of UTC.
    FixedTimeZone zone;
    // 17:30 is 5.5 hours after 12:00, so 19800 seconds; 13:00Z is 14:00 local time, so 7200.
    // "1h30m" is 3600 + 1800 = 5400, and a bare 90 counts as seconds. Help wins over the options
    // before it: "status --json --help" leaves json false. Only the first "--" of run is taken
    // away, so "run -- sh -- x" keeps the second one for the command.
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
        {{"start", "-q", "2h"}, quiet(Action::Start, 7200)},
        {{"stop", "--quiet"}, quiet(Action::Stop)},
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
    // Keeps "2026-03-28T08:00" four hours before kNow whatever zone the machine is in, so it is
    // refused as not in the future.
    FixedTimeZone zone;
    // The second field names the command whose help fits the mistake and stays empty when none was
    // recognised, as for "begin"; "help begin" belongs to help. The messages carry no "kelo: " and
    // no hint, which the program adds when it prints them. Contradictions are refused rather than
    // settled by the last word: two --until, --display with --no-display, or a duration with
    // --until. "run --display --" has a valid option but still no command.
    check({
        {{"begin"}, UsageError{"unknown command 'begin'"}},
        {{"--verbose"}, UsageError{"unknown option '--verbose'"}},
        {{"--help", "start"}, UsageError{"unexpected argument 'start' after --help"}},
        {{"--version", "x"}, UsageError{"unexpected argument 'x' after --version"}},
        {{"help", "begin"}, UsageError{"help: unknown command 'begin'", "help"}},
        {{"help", "start", "stop"}, UsageError{"help: unexpected argument 'stop'", "help"}},
        {{"start", "--for", "1h"}, UsageError{"start: unknown option '--for'", "start"}},
        {{"start", "--json"}, UsageError{"start: unknown option '--json'", "start"}},
        {{"start", "1h", "2h"}, UsageError{"start: unexpected argument '2h'", "start"}},
        {{"start", "--until"}, UsageError{"start: option '--until' needs a value (TIME)", "start"}},
        {{"start", "--display=yes"},
         UsageError{"start: option '--display' takes no value", "start"}},
        {{"start", "--until", "17:00", "--until", "18:00"},
         UsageError{"start: option '--until' is given twice", "start"}},
        {{"start", "--display", "--no-display"},
         UsageError{"start: --display and --no-display cannot be used together", "start"}},
        {{"start", "1h", "--until", "17:30"},
         UsageError{"start: give either a DURATION or --until, not both", "start"}},
        {{"start", "-5m"},
         UsageError{"start: invalid duration '-5m': a duration cannot be negative", "start"}},
        {{"start", "5000000000"},
         UsageError{"start: invalid duration '5000000000': the duration is too long (at most "
                    "4294967295 seconds, about 136 years)",
                    "start"}},
        {{"start", "1x"},
         UsageError{"start: invalid duration '1x': unknown unit 'x' (use d, h, m or s)", "start"}},
        {{"start", "--until", "2026-03-28T08:00"},
         UsageError{"start: invalid time '2026-03-28T08:00': that time is not in the future",
                    "start"}},
        {{"start", "--until", "2026-12-24T08:00+25:00"},
         UsageError{"start: invalid time '2026-12-24T08:00+25:00': invalid offset '+25:00' "
                    "(expected +HH:MM, +HHMM or +HH, from -23:59 to +23:59)",
                    "start"}},
        {{"stop", "now"}, UsageError{"stop: unexpected argument 'now'", "stop"}},
        {{"stop", "--json"}, UsageError{"stop: unknown option '--json'", "stop"}},
        {{"status", "--json=1"}, UsageError{"status: option '--json' takes no value", "status"}},
        {{"run"},
         UsageError{"run: no command given (kelo run [--display] -- COMMAND [ARG...])", "run"}},
        {{"run", "--display", "--"},
         UsageError{"run: no command given (kelo run [--display] -- COMMAND [ARG...])", "run"}},
        {{"run", "--no-display", "--", "make"},
         UsageError{"run: unknown option '--no-display'", "run"}},
        {{"status", "--quiet"}, UsageError{"status: unknown option '--quiet'", "status"}},
    });
}

// Sets the message language for one test and gives English back after it.
struct InLanguage {
    // The language is set for the whole process, not for this object.
    explicit InLanguage(Language language) { setMessageLanguage(language); }
    // Runs however the test is left, a failed ASSERT included. It sets English, not the language
    // from before, so a second InLanguage inside the life of a first would leave the outer one in
    // English when it ends.
    ~InLanguage() { setMessageLanguage(Language::English); }
    // A copy would give English back when it goes, while the first object is still meant to hold
    // its language.
    InLanguage(const InLanguage&) = delete;
    InLanguage& operator=(const InLanguage&) = delete;
};

TEST(CommandLine, SaysWhatIsWrongInGermanAndFrench) {
    FixedTimeZone zone;
    {
        // The block ends the German part, so English is back before French is set.
        const InLanguage german(Language::German);
        // Commands, options and units stay as the user types them; only the sentence around them
        // and its quotation marks change.
        check({
            {{"begin"}, UsageError{"unbekannter Befehl „begin“"}},
            {{"start", "1x"},
             UsageError{"start: ungültige Dauer „1x“: unbekannte Einheit „x“ (d, h, m oder s "
                        "verwenden)",
                        "start"}},
            {{"start", "--until", "2026-03-28T08:00"},
             UsageError{"start: ungültige Zeit „2026-03-28T08:00“: diese Zeit liegt nicht in der "
                        "Zukunft",
                        "start"}},
        });
    }
    const InLanguage french(Language::French);
    // French sets a space before the colon that brings in the reason, so punctuation too belongs
    // to the translated text and is not added by shared code.
    check({
        {{"stop", "--json"}, UsageError{"stop: option inconnue « --json »", "stop"}},
        {{"start", "-5m"},
         UsageError{"start: durée invalide « -5m » : une durée ne peut pas être négative",
                    "start"}},
        {{"run"},
         UsageError{"run: aucune commande donnée (kelo run [--display] -- COMMAND [ARG...])",
                    "run"}},
    });
}

TEST(Messages, LanguageFollowsTheTagsLanguageOnly) {
    // The region makes no difference: "de-CH" is German like "de". "dex" only begins with the same
    // letters, so the language part must match as a whole and not as a prefix. Other languages,
    // and no tag at all, fall back to English.
    const std::vector<std::pair<std::optional<std::string>, Language>> cases{
        {"de-DE", Language::German},       {"de-CH", Language::German},
        {"de", Language::German},          {"fr-CA", Language::French},
        {"fr", Language::French},          {"en-GB", Language::English},
        {"es-ES", Language::English},      {"dex", Language::English},
        {std::nullopt, Language::English},
    };
    for (const auto& [tag, language] : cases)
        EXPECT_EQ(languageOfTag(tag), language) << tag.value_or("(none)");
}

TEST(Messages, EveryTranslationIsWrittenAndKeepsItsPlaceholders) {
    // Counts the "{}" in a text: "option '{}' needs a value ({})" gives 2. The search goes on two
    // characters further, behind the pair just found.
    const auto placeholders = [](std::string_view text) {
        std::size_t count = 0;
        for (std::size_t at = text.find("{}"); at != std::string_view::npos;
             at = text.find("{}", at + 2))
            ++count;
        return count;
    };
    // Collects the English texts met so far, for the check that none comes twice. say() is given
    // the English text, so a second entry with the same one would leave open which translation
    // applies.
    std::vector<std::string_view> seen;
    for (const Translation& t : translations()) {
        EXPECT_FALSE(t.german.empty() || t.french.empty()) << t.english;
        // A translation equal to the English counts as one not yet written. A text that reads the
        // same in two languages therefore cannot stand in the table.
        EXPECT_NE(t.german, t.english) << t.english;
        EXPECT_NE(t.french, t.english) << t.english;
        // Only the number is compared. Values are filled in from left to right, so a translation
        // must also keep their order, which this check does not see.
        EXPECT_EQ(placeholders(t.german), placeholders(t.english)) << t.german;
        EXPECT_EQ(placeholders(t.french), placeholders(t.english)) << t.french;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), t.english), 0) << "twice: " << t.english;
        seen.push_back(t.english);
    }
}

TEST(Messages, FillsPlaceholdersInOrderAndLeavesUnknownTextsInEnglish) {
    const InLanguage german(Language::German);
    // The values go in as given, while the quotation marks around the first one come from the
    // German text.
    EXPECT_EQ(say("option '{}' needs a value ({})", {"--until", "TIME"}),
              "Option „--until“ braucht einen Wert (TIME)");
    // A text without a translation still gets its values, so a missing entry costs only the
    // language and not the content.
    EXPECT_EQ(say("no such text {}", {"x"}), "no such text x");
    // Too few values leave the rest empty rather than reading past them.
    EXPECT_EQ(say("{} and {} cannot be used together", {"--a"}), "--a und  gehen nicht zusammen");
}

} // namespace
} // namespace kelo::cli
