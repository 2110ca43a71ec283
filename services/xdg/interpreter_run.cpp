/*
 * Tells from a program's name and arguments whether it runs a script file, inline code or a
 * prompt. The name, less its version, picks a table of option rules, and runWith walks the
 * arguments under that table until one of them settles the answer. The tables are constants shared
 * by the public functions, so a new interpreter needs a row in the family list and, if its options
 * differ, a table of its own. The file system is not consulted: a script name comes back as it was
 * written.
 */
#include "xdg/interpreter_run.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace kelo {

namespace {

// How one family of interpreters reads its options.
struct OptionRules {
    // Single-letter options that give the code inline ("-c" for sh and python, "-e" for perl).
    std::string_view inlineLetters;
    // Single-letter options that take a value, attached or as the next argument.
    std::string_view valueLetters;
    // The lists own no elements; their arrays live as long as the namespace-scope constants below,
    // which is why rules are passed on by pointer and not built on the fly.
    std::initializer_list<std::string_view> inlineLong;
    std::initializer_list<std::string_view> valueLong;
    // Shells also take options after "+".
    bool plusOptions = false;
    // java: "-jar FILE" names the file; any other operand is a class.
    bool jar = false;
};

const OptionRules kPython{"cm", "WXQ", {}, {"--check-hash-based-pycs"}};
const OptionRules kShell{"cs", "oO", {}, {"--rcfile", "--init-file"}, true};
const OptionRules kPerl{"eE", "", {}, {}};
const OptionRules kRuby{"e", "IrCE", {}, {}};
const OptionRules kNode{"ep", "r", {"--eval", "--print"}, {"--require", "--import", "--loader"}};
const OptionRules kJava{
    "",
    "",
    {"-m", "--module"},
    {"-cp", "-classpath", "--class-path", "-p", "--module-path", "--add-modules"},
    false,
    true};
const OptionRules kLua{"e", "l", {}, {}};
const OptionRules kPhp{"rBRFE", "cdz", {}, {}};
const OptionRules kGjs{"c", "I", {"--command"}, {"--include-path"}};
const OptionRules kPlain{"", "", {}, {}};

// The family of a program by its name without a trailing version ("python3.11" is python).
const OptionRules* rulesFor(std::string_view name) {
    // A name made of digits and dots alone ends up empty and matches no family.
    while (!name.empty() && ((name.back() >= '0' && name.back() <= '9') || name.back() == '.'))
        name.remove_suffix(1);
    struct Family {
        std::string_view name;
        const OptionRules* rules;
    };
    static const std::array<Family, 18> kFamilies = {{
        {"python", &kPython},
        {"pypy", &kPython},
        {"sh", &kShell},
        {"bash", &kShell},
        {"dash", &kShell},
        {"zsh", &kShell},
        {"ksh", &kShell},
        {"mksh", &kShell},
        {"perl", &kPerl},
        {"ruby", &kRuby},
        {"node", &kNode},
        {"nodejs", &kNode},
        {"java", &kJava},
        {"lua", &kLua},
        {"php", &kPhp},
        {"gjs", &kGjs},
        {"tclsh", &kPlain},
        {"wish", &kPlain},
    }};
    for (const Family& family : kFamilies)
        if (family.name == name)
            return family.rules;
    return nullptr;
}

bool among(std::initializer_list<std::string_view> list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

InterpreterRun runWith(const OptionRules* rules, const std::vector<std::string>& arguments) {
    using Kind = InterpreterRun::Kind;
    // The first decisive argument wins, and what follows a script name is left to the script:
    // "python3 a.py -c x" is a Script run of a.py.
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& a = arguments[at];
        if (a == "--") {
            if (at + 1 < arguments.size())
                return InterpreterRun{rules->jar ? Kind::Inline : Kind::Script, arguments[at + 1]};
            return InterpreterRun{Kind::Interactive, {}};
        }
        if (a == "-")
            return InterpreterRun{Kind::Inline, {}}; // the code comes on standard input
        if (rules->jar && a == "-jar") {
            if (at + 1 < arguments.size())
                return InterpreterRun{Kind::Script, arguments[at + 1]};
            return InterpreterRun{Kind::Interactive, {}};
        }
        const bool option = a.size() > 1 && (a[0] == '-' || (rules->plusOptions && a[0] == '+'));
        if (!option) {
            if (rules->jar)
                return InterpreterRun{Kind::Inline, {}}; // a class, not a file
            return InterpreterRun{Kind::Script, a};
        }
        // java spells long options with one dash too, so they must not be read as letters: in "-cp
        // lib.jar Main", "-cp" skips lib.jar and Main then ends the walk as a class.
        if (a.starts_with("--") || rules->jar) {
            const std::string_view name = std::string_view(a).substr(0, a.find('='));
            if (among(rules->inlineLong, name))
                return InterpreterRun{Kind::Inline, {}};
            // With "=" the value is already inside this argument, and skipping the next one could
            // swallow the script.
            if (among(rules->valueLong, name) && a.find('=') == std::string::npos)
                ++at;
            continue;
        }
        // A cluster of single letters: "-Es", "-W ignore", "-Wignore".
        for (std::size_t i = 1; i < a.size(); ++i) {
            if (rules->inlineLetters.find(a[i]) != std::string_view::npos)
                return InterpreterRun{Kind::Inline, {}};
            if (rules->valueLetters.find(a[i]) != std::string_view::npos) {
                // In "-euo pipefail x.sh" the value letter "o" comes last, so pipefail is skipped
                // and x.sh becomes the script.
                if (i + 1 == a.size())
                    ++at;
                break;
            }
        }
    }
    return InterpreterRun{Kind::Interactive, {}};
}

} // namespace

std::optional<InterpreterRun> interpreterRun(std::string_view programName,
                                             const std::vector<std::string>& arguments) {
    const OptionRules* rules = rulesFor(programName);
    if (rules == nullptr)
        return std::nullopt;
    return runWith(rules, arguments);
}

bool isShell(std::string_view programName) {
    // Comparing addresses works because the shell rows of the family list share this one table; a
    // second table for shells would have to be tested here as well.
    return rulesFor(programName) == &kShell;
}

InterpreterRun plainInterpreterRun(const std::vector<std::string>& arguments) {
    return runWith(&kPlain, arguments);
}

} // namespace kelo
