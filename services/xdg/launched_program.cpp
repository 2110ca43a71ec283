/*
 * Strips the wrappers from the front of an argument list to find what it really starts.
 * launchedProgram moves one index forward: afterEnv carries it past each env, then a flatpak or
 * snap "run" hands over to firstOperand to find the application. Anything else is returned as a
 * plain program with the arguments behind it. The helpers return indexes into the caller's list,
 * and a nullopt from them ends the whole search. Names are judged by their form, without looking
 * whether the program exists.
 */
#include "xdg/launched_program.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace kelo {

namespace {

using Arguments = std::vector<std::string>;

// env's options that take the next argument as their value.
constexpr std::array<std::string_view, 4> kEnvValueOptions = {"-u", "--unset", "-C", "--chdir"};
// flatpak run's options that may take their value as the next argument.
constexpr std::array<std::string_view, 10> kFlatpakValueOptions = {
    "--arch",   "--branch",         "--command",      "--cwd",     "--runtime", "--runtime-version",
    "--commit", "--runtime-commit", "--installation", "--app-path"};

bool isAssignment(const std::string& argument) {
    const std::size_t equals = argument.find('=');
    // Without a slash find gives npos, the largest value, so "A=1" passes just as "A=/x" does;
    // "/opt/a=b" fails because its slash comes first.
    return equals != std::string::npos && equals > 0 &&
           argument.find('/') > equals; // a path holding "=" is a program
}

// Whole words are compared, so "--chdir=/tmp" does not match and the caller moves on by one
// argument, not two.
template <std::size_t N>
bool takesValue(const std::array<std::string_view, N>& options, const std::string& argument) {
    return std::find(options.begin(), options.end(), argument) != options.end();
}

// The index of the program after env's options and assignments, or nullopt.
std::optional<std::size_t> afterEnv(const Arguments& args, std::size_t at) {
    // Cleared by "--" or the first assignment; from then on a word with a leading dash is the
    // program. For "env -u LANG A=1 app" the index goes 1, 3, 4, and 4 is returned.
    bool options = true;
    while (at < args.size()) {
        const std::string& a = args[at];
        if (options && a == "--") {
            options = false;
            ++at;
        } else if (options && (a == "-S" || a.starts_with("--split-string") ||
                               (a.starts_with("-S") && a.size() > 2))) {
            return std::nullopt; // the program lies inside a string env splits itself
        } else if (options && a.size() > 1 && a.front() == '-') {
            // A step of two may pass the end when the value is missing; the loop test then ends
            // the search with nullopt.
            at += takesValue(kEnvValueOptions, a) ? 2 : 1;
        } else if (options && a == "-") {
            ++at; // an empty environment
        } else if (isAssignment(a)) {
            options = false;
            ++at;
        } else {
            return at;
        }
    }
    return std::nullopt;
}

// The first argument after `at` that is not an option (skipping option values), or nullopt.
template <std::size_t N>
std::optional<std::size_t> firstOperand(const Arguments& args, std::size_t at,
                                        const std::array<std::string_view, N>& valueOptions) {
    while (at < args.size()) {
        const std::string& a = args[at];
        if (a == "--")
            return at + 1 < args.size() ? std::optional(at + 1) : std::nullopt;
        // Both "--command sh org.x.App" and "--command=sh org.x.App" arrive at the ID, by two
        // words or by one. A lone "-" counts as an operand.
        if (a.size() > 1 && a.front() == '-')
            at += takesValue(valueOptions, a) ? 2 : 1;
        else
            return at;
    }
    return std::nullopt;
}

} // namespace

std::string baseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // A path that ends in a slash gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isFlatpakId(const std::string& text) {
    if (text.empty() || text.size() > 255 || text.front() == '.' || text.back() == '.')
        return false;
    int parts = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // isalnum is undefined for a negative char, hence the cast to unsigned char below.
        const char c = text[i];
        if (c == '.') {
            // Looking back stays in range because a leading dot was refused above.
            if (text[i - 1] == '.')
                return false;
            ++parts;
        } else if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') {
            return false;
        }
    }
    return parts >= 2;
}

bool isSnapName(const std::string& text) {
    return !text.empty() && text.size() <= 40 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

std::optional<LaunchedProgram> launchedProgram(const Arguments& args) {
    std::size_t at = 0;
    // Several envs in a row are allowed; each one only changes the environment.
    while (at < args.size() && baseName(args[at]) == "env") {
        // The index returned lies beyond this env, so the loop makes progress on each turn.
        const auto next = afterEnv(args, at + 1);
        if (!next)
            return std::nullopt;
        at = *next;
    }
    if (at >= args.size() || args[at].empty())
        return std::nullopt;
    const std::string name = baseName(args[at]);
    // Without "run" the flatpak tool itself is the program, as in "flatpak update".
    if (name == "flatpak" && at + 1 < args.size() && args[at + 1] == "run") {
        const auto app = firstOperand(args, at + 2, kFlatpakValueOptions);
        if (!app || !isFlatpakId(args[*app]))
            return std::nullopt;
        return LaunchedProgram{LaunchedProgram::Kind::Flatpak, args[*app], {}};
    }
    if (name == "snap" && at + 1 < args.size() && args[at + 1] == "run") {
        // The empty list makes each word with a leading dash stand alone, with no value to skip.
        const auto snap = firstOperand(args, at + 2, std::array<std::string_view, 0>{});
        if (!snap)
            return std::nullopt;
        // "snap run foo.bar" gives the snap foo; without a dot the whole word is kept.
        std::string snapName = args[*snap].substr(0, args[*snap].find('.'));
        if (!isSnapName(snapName))
            return std::nullopt;
        return LaunchedProgram{LaunchedProgram::Kind::Snap, std::move(snapName), {}};
    }
    return LaunchedProgram{
        LaunchedProgram::Kind::Program, args[at],
        Arguments(args.begin() + static_cast<std::ptrdiff_t>(at) + 1, args.end())};
}

} // namespace kelo
