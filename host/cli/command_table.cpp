/*
 * Holds the commands, their options and the extra manual sections as constant tables, and finds
 * entries in them by exact name. The option arrays stand before the command table because each
 * command refers to one of them through a span. Tables and texts have static storage, so the spans
 * and the command pointers given out here stay valid for the whole run of the program. A lookup
 * that finds nothing returns null, which the caller has to check.
 */
#include "cli/command_table.h"

#include <algorithm>
#include <array>

namespace kelo::cli {

namespace {

// Fields go by position: name, short name, value name, help. The empty third field makes this a
// flag. It is defined once and copied into each option array, so its wording is the same
// everywhere.
constexpr OptionSpec kHelpOption{"--help", "-h", "", "Show this help and exit."};

constexpr OptionSpec kQuietOption{"--quiet", "-q", "", "Print nothing on success."};

constexpr std::array kGlobalOptions{
    kHelpOption,
    OptionSpec{"--version", "", "", "Show the version and exit."},
};

// Only --until has a value name, so it alone takes a value. --display and --no-display are
// separate flags, because giving neither is a third case: the setting then decides. Nothing in the
// table stops both from being given; the "|" in the command's operands text only tells the reader.
constexpr std::array kStartOptions{
    OptionSpec{"--until", "", "TIME",
               "Keep awake until TIME: HH:MM (the next such time of day, local time) or an ISO "
               "8601 date and time such as 2026-12-24T08:00, 2026-12-24T08:00Z or "
               "2026-12-24T08:00+01:00."},
    OptionSpec{"--display", "", "", "Keep the display on too."},
    OptionSpec{"--no-display", "", "", "Let the display sleep; only the computer stays awake."},
    kQuietOption,
    kHelpOption,
};

constexpr std::array kStatusOptions{
    OptionSpec{"--json", "", "", "Print the state as one JSON object."},
    kHelpOption,
};

// No --no-display here: without --display a run leaves the display alone, so there is no setting
// to override.
constexpr std::array kRunOptions{
    OptionSpec{"--display", "", "", "Keep the display on too while COMMAND runs."},
    kHelpOption,
};

constexpr std::array kStopOptions{kQuietOption, kHelpOption};

constexpr std::array kPlainOptions{kHelpOption};

// The operands text is written by hand and repeats the option names, so a changed option array
// needs the same change there. A span to an option array can be a constant only because that array
// has static storage; a local array would not do. Inside the details, "\n\n" starts a new
// paragraph, and adjacent literals are joined without a space, so each piece carries its own.
constexpr std::array kCommands{
    CommandSpec{
        Verb::Start, "start", "[DURATION] [--until TIME] [--display | --no-display] [--quiet]",
        "Start keeping the computer awake.",
        "Starts Kelo's tray program first when it is not running. Without DURATION or --until "
        "there is no time limit. DURATION is one or more numbers with units d, h, m or s from "
        "the largest to the smallest, such as 45m, 1h30m, 90s or 2h; plain digits count "
        "seconds. A run in progress is replaced by the new one, which is held before the old "
        "one is let go; when the new one is refused, the old one goes on.\n\n"
        "Without --display or --no-display, Kelo's \"Prevent display sleep\" setting decides "
        "about the display. On success one line says what is kept awake and until when.",
        kStartOptions},
    CommandSpec{Verb::Stop, "stop", "[--quiet]", "Stop keeping the computer awake.",
                "Succeeds when Kelo is not running or not keeping the computer awake, and says "
                "which it was.",
                kStopOptions},
    CommandSpec{Verb::Status, "status", "[--json]", "Show whether the computer is kept awake.",
                "Also succeeds when Kelo is not running, and says so. With --json the object has "
                "the members kelo_running, running, started_at (Unix seconds, 0 when not "
                "running), duration (seconds, 0 without a limit), seconds_left (-1 without a "
                "limit), display, watched_apps, commands (the names of the commands that kelo "
                "run keeps awake) and automatic (why Kelo keeps it awake by itself: \"media "
                "playing\", \"full-screen window\").",
                kStatusOptions},
    CommandSpec{Verb::Run, "run", "[--display] [--] COMMAND [ARG...]",
                "Keep the computer awake while COMMAND runs.",
                "Runs COMMAND (looked up in PATH) and keeps the computer awake until it ends, "
                "then exits with its exit status. kelo holds the power inhibitors itself, so "
                "they end with it however it ends; the run of \"kelo start\" is neither "
                "started, changed nor ended by it. When Kelo's tray program runs, its menu lists "
                "COMMAND. SIGINT, SIGTERM, SIGHUP and SIGQUIT sent to kelo are passed on to "
                "COMMAND.",
                kRunOptions},
    CommandSpec{Verb::Help, "help", "[COMMAND]", "Show the help of kelo or of one command.", "",
                kPlainOptions},
};

// The example lines begin with two spaces and end in "\n" to be kept literally; the other texts
// are running paragraphs.
constexpr std::array kManualSections{
    ManualSection{"EXIT STATUS",
                  "0 on success, 1 on failure, 2 for a usage error. kelo run exits with the "
                  "command's exit status, 128+N when the command was killed by signal N, 127 "
                  "when the command was not found and 126 when it cannot be run."},
    ManualSection{"EXAMPLES", "  kelo start 1h30m\n"
                              "  kelo start --until 17:30 --display\n"
                              "  kelo start --until 2026-12-24T08:00+01:00\n"
                              "  kelo status --json\n"
                              "  kelo run -- make -j4\n"
                              "  kelo stop"},
    ManualSection{"D-BUS",
                  "The commands talk to the running Kelo through the interface app.kelo.Kelo1 "
                  "of the object /app/kelo/Kelo under the name app.kelo.Kelo on the session "
                  "bus: Start(u seconds, a{sv} options), Stop(), GetStatus() and the signal "
                  "StateChanged(a{sv} status)."},
};

// Qt's own command-line options (QGuiApplication, QApplication and the X11 platform).
constexpr std::array<std::string_view, 22> kToolkitOptions{"platform",      "platformpluginpath",
                                                           "platformtheme", "plugin",
                                                           "qmljsdebugger", "qwindowgeometry",
                                                           "qwindowicon",   "qwindowtitle",
                                                           "reverse",       "session",
                                                           "display",       "geometry",
                                                           "style",         "stylesheet",
                                                           "widgetcount",   "title",
                                                           "name",          "icon",
                                                           "dialogs",       "nograb",
                                                           "dograb",        "sync"};

} // namespace

std::span<const CommandSpec> commands() {
    return kCommands;
}

std::span<const OptionSpec> globalOptions() {
    return kGlobalOptions;
}

std::span<const ManualSection> manualSections() {
    return kManualSections;
}

const CommandSpec* findCommand(std::string_view name) {
    // Whole names only, case included: "start" matches, while "sta" and "Start" give null.
    const auto it = std::find_if(kCommands.begin(), kCommands.end(),
                                 [name](const CommandSpec& c) { return c.name == name; });
    return it == kCommands.end() ? nullptr : &*it;
}

// The result points into the caller's span, so it lives as long as that array. Names are compared
// with their dashes and without a value: "--until" is found, "--until=17:30" is not, so a value
// must be split off first. The check for an empty short name keeps an empty argument from matching
// an option that has none, such as --version.
const OptionSpec* findOption(std::span<const OptionSpec> options, std::string_view name) {
    const auto it = std::find_if(options.begin(), options.end(), [name](const OptionSpec& o) {
        return o.name == name || (!o.shortName.empty() && o.shortName == name);
    });
    return it == options.end() ? nullptr : &*it;
}

bool isToolkitOption(std::string_view argument) {
    // Qt takes "-name" and "--name", with the value after "=" or as the next argument.
    if (argument.size() < 2 || argument[0] != '-')
        return false;
    // The size check above makes argument[1] readable. One or two dashes go, so "-style" and
    // "--style" both become "style"; a third dash would stay and prevent a match.
    argument.remove_prefix(argument[1] == '-' ? 2 : 1);
    // Without "=" find gives npos and the whole name is kept; "style=fusion" is cut to "style".
    argument = argument.substr(0, argument.find('='));
    // "display" is in this list and is also an option of start and run, so the answer is only
    // meaningful for an argument before any command. A bare "--" is empty by now and matches
    // nothing, as long as the array's stated size equals its number of names: a larger size would
    // add empty entries that match it.
    return std::find(kToolkitOptions.begin(), kToolkitOptions.end(), argument) !=
           kToolkitOptions.end();
}

} // namespace kelo::cli
