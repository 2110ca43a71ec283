/*
 * Builds the help texts, the roff manual page and the bash completion script as strings, reading
 * the command tables afresh on each call and keeping no state. Help is laid out by wrap and
 * twoColumns, while the manual page sends table text through roff before mixing it with formatting
 * requests. The completion script puts command and option names into shell code as they are, so
 * the tables must hold names without characters special to the shell.
 */
#include "cli/documentation.h"

#include "cli/command_table.h"

#include <sstream>
#include <vector>

// GCC 12 at -O3 warns, wrongly, that "text" + std::string may copy overlapping memory inside
// the standard library (its bug 105329); the texts built here are plain concatenations.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

namespace kelo::cli {

namespace {

// The widest line that wrap fills, one less than the usual 80 columns.
constexpr std::size_t kWidth = 79;
// The number of characters before the right-hand text, label and padding included.
constexpr std::size_t kHelpColumn = 24;

// The parts are views into `text`, which must outlive them. Empty text gives no parts, and a blank
// line at the very end adds none. A third newline in a row stays with the next part: "a\n\n\nb"
// gives "a" and "\nb".
std::vector<std::string_view> paragraphs(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const std::size_t end = text.find("\n\n");
        out.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 2);
    }
    return out;
}

// Fills words into lines of at most `width` characters, each starting with `indent` spaces
// (the first line after `firstIndent` characters already written).
std::string wrap(std::string_view text, std::size_t indent, std::size_t firstUsed = 0) {
    std::string out;
    // A nonzero firstUsed means the caller has already filled that much of the line, so no indent
    // is written and counting starts from there.
    std::size_t used = firstUsed ? firstUsed : indent;
    if (!firstUsed)
        out.append(indent, ' ');
    bool lineEmpty = true;
    while (!text.empty()) {
        // Only spaces separate words, and a run of them collapses because empty words are skipped.
        // A single newline counts as part of the word around it.
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
        if (word.empty())
            continue;
        // The 1 is the joining space: after 70 characters a word of 8 still fits, ending at 79,
        // and one of 9 moves down. A word that starts a line is written whatever its length, so an
        // overlong one sticks out instead of being split.
        if (!lineEmpty && used + 1 + word.size() > kWidth) {
            out += '\n';
            out.append(indent, ' ');
            used = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++used;
        }
        out += word;
        used += word.size();
        lineEmpty = false;
    }
    return out + '\n';
}

std::string optionLabel(const OptionSpec& option) {
    // Four spaces take the place of "-h, ", so long names line up whether or not an option has a
    // short one.
    std::string label = option.shortName.empty() ? "    " : std::string(option.shortName) + ", ";
    label += option.name;
    if (!option.valueName.empty())
        label += " " + std::string(option.valueName);
    return label;
}

// "  label   text" with the text wrapped in its column.
std::string twoColumns(const std::string& label, std::string_view text) {
    std::string out = "  " + label;
    // At least two spaces must part label and text. A label of 20 characters just fits, as 2 + 20
    // + 2 is 24; one of 21 gets a line to itself and the text starts on the next.
    if (out.size() + 2 > kHelpColumn) {
        out += '\n';
        return out + wrap(text, kHelpColumn);
    }
    out.append(kHelpColumn - out.size(), ' ');
    return out + wrap(text, kHelpColumn, kHelpColumn);
}

std::string commandHelp(const CommandSpec& command) {
    std::string out = "Usage: " + std::string(kProgram) + " " + std::string(command.name);
    if (!command.operands.empty())
        out += " " + std::string(command.operands);
    // The summary is not wrapped, so its length in the table is its length on the screen; only the
    // details are filled to the width.
    out += "\n" + std::string(command.summary) + "\n";
    for (std::string_view paragraph : paragraphs(command.details))
        out += "\n" + wrap(paragraph, 0);
    out += "\nOptions:\n";
    for (const OptionSpec& option : command.options)
        out += twoColumns(optionLabel(option), option.help);
    return out;
}

std::string overallHelp() {
    std::string out = "Usage: " + std::string(kProgram) + " [COMMAND [ARG...]]\n";
    out += "Keep the computer awake. Without a command, " + std::string(kProgram) +
           " starts the tray program.\n\nCommands:\n";
    for (const CommandSpec& command : commands()) {
        std::string label(command.name);
        if (!command.operands.empty())
            label += " " + std::string(command.operands);
        out += twoColumns(label, command.summary);
    }
    out += "\nOptions:\n";
    for (const OptionSpec& option : globalOptions())
        out += twoColumns(optionLabel(option), option.help);
    out += "\nRun '" + std::string(kProgram) + " help COMMAND' for the options of a command.\n";
    return out;
}

// Text for roff: backslashes, dashes and lines that would read as requests are escaped.
std::string roff(std::string_view text) {
    std::string out;
    // The text is treated as starting a line even where a caller places it midway; the "\\&" this
    // may add there has no width.
    bool lineStart = true;
    for (char c : text) {
        if (lineStart && (c == '.' || c == '\''))
            out += "\\&";
        // Each character is escaped once, so "--until" becomes "\\-\\-until" and added backslashes
        // are not escaped again. Font changes such as "\\fB" must be written outside this
        // function, or they would be printed as text.
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
        lineStart = c == '\n';
    }
    return out;
}

void roffParagraphs(std::ostringstream& out, std::string_view text) {
    bool first = true;
    for (std::string_view paragraph : paragraphs(text)) {
        // The separator goes only between paragraphs; the first one directly follows what the
        // caller wrote.
        if (!first)
            out << ".PP\n";
        first = false;
        // The first line decides for the whole paragraph. Each of its lines then loses two
        // characters, so all of them must carry the indent.
        if (paragraph.starts_with("  ")) {
            out << ".nf\n";
            std::string_view lines = paragraph;
            while (!lines.empty()) {
                const std::size_t end = lines.find('\n');
                // The length shrinks by the two characters skipped: for "  kelo start" the newline
                // is at 12, and 10 characters from position 2 are taken. On the last line npos is
                // passed on, meaning up to the end.
                out << roff(lines.substr(2, end == std::string_view::npos ? end : end - 2)) << '\n';
                lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
            }
            out << ".fi\n";
        } else {
            out << roff(paragraph) << '\n';
        }
    }
}

void roffOption(std::ostringstream& out, const OptionSpec& option) {
    // .TP takes the next input line as the tag and what follows as its indented body, so the whole
    // label must stay on one line and the help must start a new one.
    out << ".TP\n\\fB";
    if (!option.shortName.empty())
        out << roff(option.shortName) << "\\fR, \\fB";
    out << roff(option.name) << "\\fR";
    if (!option.valueName.empty())
        out << " \\fI" << roff(option.valueName) << "\\fR";
    out << '\n' << roff(option.help) << '\n';
}

// The list is joined by spaces because compgen -W splits it there. Value names are left out, as
// they are placeholders and not words to type.
std::string words(std::span<const OptionSpec> options) {
    std::string out;
    for (const OptionSpec& option : options) {
        out += out.empty() ? "" : " ";
        out += option.name;
        if (!option.shortName.empty())
            out += " " + std::string(option.shortName);
    }
    return out;
}

} // namespace

std::string helpText(std::string_view topic) {
    // An unknown topic gets the overall help, just like an empty one, so a caller that wants to
    // reject it must check the name first.
    if (const CommandSpec* command = findCommand(topic))
        return commandHelp(*command);
    return overallHelp();
}

std::string manualPage(std::string_view version) {
    std::ostringstream out;
    // The date field is left empty, so the same version and tables give the same page. The version
    // stands inside double quotes, which roff does not escape, so it must contain none.
    out << ".TH KELO 1 \"\" \"" << kProgram << ' ' << roff(version) << "\" \"User Commands\"\n";
    out << ".SH NAME\n" << kProgram << " \\- " << roff(kTagline) << '\n';
    out << ".SH SYNOPSIS\n";
    out << ".B " << kProgram << "\n.br\n";
    for (const CommandSpec& command : commands()) {
        // .B makes only its own line bold. The operands go on the next line to stay plain, and .br
        // then ends the entry.
        out << ".B " << kProgram << ' ' << roff(command.name) << '\n';
        if (!command.operands.empty())
            out << roff(command.operands) << '\n';
        out << ".br\n";
    }
    out << ".SH DESCRIPTION\n"
        << roff("Without a command, kelo starts its tray program, which keeps the computer awake "
                "for a chosen time, until a chosen moment, or while chosen applications run. "
                "The commands control the running tray program from a shell or a script.")
        << '\n';
    out << ".SH COMMANDS\n";
    for (const CommandSpec& command : commands()) {
        out << ".TP\n\\fB" << roff(command.name) << "\\fR";
        if (!command.operands.empty())
            out << ' ' << roff(command.operands);
        out << '\n' << roff(command.summary) << '\n';
        if (!command.details.empty()) {
            // .RS moves the margin in, so that a .PP within the details returns to the indented
            // margin and not to the page's.
            out << ".RS\n";
            roffParagraphs(out, command.details);
            out << ".RE\n";
        }
        // The indented block is opened by the first option actually written. A command with no
        // option but --help therefore gets no empty block.
        bool any = false;
        for (const OptionSpec& option : command.options) {
            if (option.name == "--help")
                continue;
            if (!any)
                out << ".RS\n";
            any = true;
            roffOption(out, option);
        }
        if (any)
            out << ".RE\n";
    }
    out << ".SH OPTIONS\n";
    for (const OptionSpec& option : globalOptions())
        roffOption(out, option);
    for (const ManualSection& section : manualSections()) {
        out << ".SH " << roff(section.title) << '\n';
        roffParagraphs(out, section.text);
    }
    return out.str();
}

std::string bashCompletion() {
    std::ostringstream out;
    // The script's loop stops before the word being typed and leaves i at the command's position,
    // from which the run branch continues. Completing "ls" in "kelo run ls" finds the command at i
    // = 1.
    out << "# bash completion for " << kProgram << "\n"
        << "_" << kProgram << "() {\n"
        << "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        << "    local i command=\"\"\n"
        << "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        << "        case ${COMP_WORDS[i]} in\n"
        << "        -*) ;;\n"
        << "        *) command=${COMP_WORDS[i]}; break ;;\n"
        << "        esac\n"
        << "    done\n"
        << "    case $prev in\n";
    // The names form one case pattern, joined by "|"; right after such an option the script
    // returns without suggestions, as its value is free text. Without any names the line must be
    // left out, because an empty pattern is a syntax error in bash.
    std::string valueOptions;
    for (const CommandSpec& command : commands())
        for (const OptionSpec& option : command.options)
            if (!option.valueName.empty())
                valueOptions += (valueOptions.empty() ? "" : "|") + std::string(option.name);
    if (!valueOptions.empty())
        out << "    " << valueOptions << ") return ;;\n";
    out << "    esac\n"
        << "    case $command in\n";
    std::string commandNames;
    for (const CommandSpec& command : commands())
        commandNames += (commandNames.empty() ? "" : " ") + std::string(command.name);
    // The empty pattern applies while no command has been typed before the cursor, so global
    // options are offered beside the command names.
    out << "    \"\")\n        COMPREPLY=($(compgen -W \"" << commandNames << ' '
        << words(globalOptions()) << "\" -- \"$cur\")) ;;\n";
    for (const CommandSpec& command : commands()) {
        out << "    " << command.name << ")\n";
        // In "kelo run -- git sta", j stops at 2, steps over "--" to 3, and _command_offset
        // completes the rest as if the line began with git. Where that helper is not defined,
        // command names are offered for word j itself and file names after it.
        if (command.verb == Verb::Run) {
            // After the options (or "--") come the command's own words.
            out << "        local j\n"
                << "        for ((j = i + 1; j < COMP_CWORD; j++)); do\n"
                << "            if [[ ${COMP_WORDS[j]} == -- || ${COMP_WORDS[j]} != -* ]]; then\n"
                << "                [[ ${COMP_WORDS[j]} == -- ]] && ((j++))\n"
                << "                if declare -F _command_offset >/dev/null; then\n"
                << "                    _command_offset $j\n"
                << "                elif ((j == COMP_CWORD)); then\n"
                << "                    COMPREPLY=($(compgen -c -- \"$cur\"))\n"
                << "                else\n"
                << "                    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
                << "                fi\n"
                << "                return\n"
                << "            fi\n"
                << "        done\n"
                << "        if [[ $cur == -* ]]; then\n"
                << "            COMPREPLY=($(compgen -W \"" << words(command.options) << " --\" -- "
                << "\"$cur\"))\n"
                << "        else\n"
                << "            COMPREPLY=($(compgen -c -- \"$cur\"))\n"
                << "        fi ;;\n";
        } else if (command.verb == Verb::Help) {
            // The operand of help is a command name, so the same list serves again.
            out << "        COMPREPLY=($(compgen -W \"" << commandNames << "\" -- \"$cur\")) ;;\n";
        } else {
            // Only options are suggested here, not operands such as a duration.
            out << "        COMPREPLY=($(compgen -W \"" << words(command.options) << "\" -- "
                << "\"$cur\")) ;;\n";
        }
    }
    // A word that names no command matches no branch, and nothing is suggested for it.
    out << "    esac\n"
        << "}\n"
        << "complete -F _" << kProgram << ' ' << kProgram << '\n';
    return out.str();
}

} // namespace kelo::cli
