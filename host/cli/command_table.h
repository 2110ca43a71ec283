#pragma once

#include <span>
#include <string_view>

namespace kelo::cli {

// What a command line asks for.
enum class Verb { Start, Stop, Status, Run, Help };

// One option of the command line. The help text, the manual page and the shell completion are
// all made from these tables, so they cannot drift apart from the parser.
struct OptionSpec {
    std::string_view name;      // "--until"
    std::string_view shortName; // "-h", or empty
    std::string_view valueName; // "TIME" for an option that takes a value, empty for a flag
    std::string_view help;
};

struct CommandSpec {
    Verb verb;
    std::string_view name;     // "start"
    std::string_view operands; // "[DURATION]"
    std::string_view summary;  // one line
    std::string_view details;  // paragraphs separated by blank lines
    std::span<const OptionSpec> options;
};

// A section of the manual page beyond the commands (exit status, examples, ...).
struct ManualSection {
    std::string_view title;
    std::string_view text; // paragraphs separated by blank lines; lines starting "  " are literal
};

std::span<const CommandSpec> commands();
std::span<const OptionSpec> globalOptions();
std::span<const ManualSection> manualSections();
const CommandSpec* findCommand(std::string_view name);
const OptionSpec* findOption(std::span<const OptionSpec> options, std::string_view name);

// The program's own name and a one-line description.
inline constexpr std::string_view kProgram = "kelo";
inline constexpr std::string_view kTagline = "keep the computer awake";

// Options Qt itself reads from the command line; a first argument among them starts the tray
// program with it, as without the command line.
bool isToolkitOption(std::string_view argument);

} // namespace kelo::cli
