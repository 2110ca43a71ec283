#pragma once

#include "command_table.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kelo::cli {

// Exit statuses of the command line, as common Linux tools use them.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitCannotRun = 126;
inline constexpr int kExitNotFound = 127;
inline constexpr int kExitSignalBase = 128;

// A command line the parser understood.
struct Invocation {
    enum class Action { Tray, ShowHelp, ShowVersion, Start, Stop, Status, Run };
    Action action = Action::Tray;
    std::string helpTopic;            // ShowHelp: a command's name, or empty for all
    std::uint32_t seconds = 0;        // Start: 0 = no limit
    std::optional<bool> display;      // Start, Run: absent = Kelo's setting (Run: false)
    bool json = false;                // Status
    bool quiet = false;               // Start, Stop: no line on success
    std::vector<std::string> command; // Run: the program and its arguments

    bool operator==(const Invocation&) const = default;
};

// A command line that cannot be run as given; the process ends with kExitUsage.
struct UsageError {
    std::string message;
    // The command whose usage was wrong, whose own help then explains it; empty for the program's.
    std::string command = {};

    bool operator==(const UsageError&) const = default;
};

using ParseResult = std::variant<Invocation, UsageError>;

// Reads the arguments after the program's name. No arguments, or Qt's own options first, mean
// the tray program. `now` anchors --until.
ParseResult parseCommandLine(const std::vector<std::string>& arguments, std::time_t now);

} // namespace kelo::cli
