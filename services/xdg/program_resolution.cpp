/*
 * Works out which process shows that an Exec line's program is running, and whether a launcher
 * script hands over to another program. identifyProgram splits the line, takes off wrappers, finds
 * the file and then tests from the special to the general: sandboxed application, interpreter,
 * script with an interpreter line, ordinary executable. A step that cannot be decided ends in
 * nullopt instead of a guess. Paths are made canonical before they enter an identity, so links to
 * one file give the same key. execsAnotherProgram works on shell text alone and evaluates just
 * simple assignments and exec lines.
 */
#include "program_resolution.h"

#include "common/regular_file.h"
#include "exec_line.h"
#include "interpreter_run.h"
#include "launched_program.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace kelo {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSnapBin = "/snap/bin/";

// stat follows links, so a link to a program counts. The regular file test is needed because a
// folder with search permission passes X_OK too.
bool isExecutableFile(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// The interpreter line of a script: "#!INTERPRETER [ARGUMENT]", as the kernel reads it.
struct Shebang {
    std::string interpreter;
    // The rest of the line as one string, inner blanks included, since Linux passes it on as a
    // single argument.
    std::string argument;
};

std::optional<Shebang> readShebang(const fs::path& program) {
    const ReadOnlyFile file = ReadOnlyFile::open(program, nullptr);
    if (!file.isOpen())
        return std::nullopt;
    // The kernel reads at most this much of the line.
    std::uint8_t head[256];
    const auto got = file.readAt(0, head, nullptr);
    // Three bytes are the least that leave something after "#!", and the length below subtracts
    // two from this count.
    if (!got || *got < 3 || head[0] != '#' || head[1] != '!')
        return std::nullopt;
    std::string line(reinterpret_cast<const char*>(head) + 2, *got - 2);
    line = line.substr(0, line.find('\n'));
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t at = 0;
    while (at < line.size() && blank(line[at]))
        ++at;
    std::size_t end = at;
    while (end < line.size() && !blank(line[end]))
        ++end;
    // "#!/bin/sh -e" gives the interpreter "/bin/sh" and the argument "-e".
    Shebang shebang{line.substr(at, end - at), {}};
    while (end < line.size() && blank(line[end]))
        ++end;
    std::string rest = line.substr(end);
    while (!rest.empty() && (blank(rest.back()) || rest.back() == '\r'))
        rest.pop_back();
    shebang.argument = std::move(rest);
    // A relative interpreter would depend on the working folder of whoever starts the script.
    if (shebang.interpreter.empty() || shebang.interpreter.front() != '/')
        return std::nullopt;
    return shebang;
}

// The interpreter a script's line starts; "/usr/bin/env NAME" is looked up in the search path.
std::optional<fs::path> interpreterOf(const Shebang& shebang, const ProgramSearch& search) {
    if (baseName(shebang.interpreter) != "env")
        return isExecutableFile(shebang.interpreter) ? std::optional<fs::path>(shebang.interpreter)
                                                     : std::nullopt;
    // env gets everything after its name as one argument, which "env -S" splits itself.
    std::vector<std::string> words{"env"};
    std::string word;
    // The added blank closes the last word, so no extra step is needed after the loop.
    for (const char c : shebang.argument + " ") {
        if (c == ' ' || c == '\t') {
            if (!word.empty())
                words.push_back(std::move(word));
            // A moved-from string has no specified content, so it is cleared before reuse.
            word.clear();
        } else {
            word += c;
        }
    }
    // launchedProgram gives up on -S, so the option is dropped now that the split is done: "-S
    // python3 -u" leaves env, python3 and -u, and python3 is the program.
    if (words.size() > 1 && (words[1] == "-S" || words[1] == "--split-string"))
        words.erase(words.begin() + 1);
    const auto launched = launchedProgram(words);
    if (!launched || launched->kind != LaunchedProgram::Kind::Program)
        return std::nullopt;
    return findProgram(launched->program, search.path);
}

std::string scriptPath(const std::string& written, const std::optional<std::string>& workingFolder,
                       const ProgramSearch& search) {
    if (!written.empty() && written.front() == '/')
        return canonicalPath(written);
    // A working folder that is missing, empty or relative gives way to the home folder. The search
    // path plays no part in finding a script.
    const fs::path base = workingFolder && !workingFolder->empty() && workingFolder->front() == '/'
                              ? fs::path(*workingFolder)
                              : search.home;
    return canonicalPath(base / written);
}

// The size limit passed on when a launcher script is read.
constexpr std::uint64_t kMaxLauncherBytes = 64 * 1024;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Quotes are not honoured: "a b" in quotes comes out as two words, which is how
// execsAnotherProgram notices a value with blanks. No word is empty, so callers may use front()
// without a test. The words are views into the line's text and must not outlive it.
std::vector<std::string_view> shellWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && isBlank(line[at]))
            ++at;
        std::size_t end = at;
        while (end < line.size() && !isBlank(line[end]))
            ++end;
        if (end > at)
            words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

std::string_view unquoted(std::string_view word) {
    // The length test keeps a lone quote character from being taken as its own partner.
    if (word.size() >= 2 && (word.front() == '"' || word.front() == '\'') &&
        word.back() == word.front())
        return word.substr(1, word.size() - 2);
    return word;
}

bool isNameChar(char c) {
    return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// "NAME=value": the name, or empty when the word is no assignment.
std::string_view assignedName(std::string_view word) {
    const auto equals = word.find('=');
    // Refusing a leading digit also means that a positional parameter such as "$1" has no entry
    // among the values execsAnotherProgram collects, so it stays unknown.
    if (equals == std::string_view::npos || equals == 0 || (word[0] >= '0' && word[0] <= '9'))
        return {};
    const std::string_view name = word.substr(0, equals);
    // "A+=b" is refused here because of the plus sign.
    for (const char c : name)
        if (!isNameChar(c))
            return {};
    return name;
}

// The word with $NAME and ${NAME} of values known so far put in; nullopt when any other
// expansion remains.
std::optional<std::string> expanded(std::string_view word,
                                    const std::unordered_map<std::string, std::string>& values) {
    std::string out;
    for (std::size_t at = 0; at < word.size();) {
        const char c = word[at];
        // Command output, escapes and file patterns would need the shell itself to work them out.
        if (c == '`' || c == '\\' || c == '*' || c == '?')
            return std::nullopt;
        if (c != '$') {
            out += c;
            ++at;
            continue;
        }
        const bool braced = at + 1 < word.size() && word[at + 1] == '{';
        std::size_t start = at + (braced ? 2 : 1);
        std::size_t end = start;
        while (end < word.size() && isNameChar(word[end]))
            ++end;
        if (end == start || (braced && (end >= word.size() || word[end] != '}')))
            return std::nullopt;
        const auto value = values.find(std::string(word.substr(start, end - start)));
        if (value == values.end())
            return std::nullopt;
        out += value->second;
        at = end + (braced ? 1 : 0);
    }
    return out;
}

ProgramIdentity scriptIdentity(const std::string& interpreter, const std::string& script) {
    ProgramIdentity identity{ProgramIdentity::Kind::Script, interpreter, script, {}};
    // With /bin/dash and /usr/bin/chromium the extra name is "chromium"; with a python interpreter
    // it stays empty.
    if (isShell(baseName(interpreter)))
        identity.executableName = baseName(script);
    return identity;
}

} // namespace

// Reads the lines in order without following branches; a line matters when its first word is an
// assignment or exec. The first exec of a program with another name, or with a name that cannot be
// worked out, gives true. For the script name "chromium", LIB=/usr/lib/chromium followed by exec
// $LIB/chromium expands to a program of the same name, and the result is false.
bool execsAnotherProgram(std::string_view script, std::string_view scriptName) {
    std::unordered_map<std::string, std::string> values;
    std::size_t at = 0;
    while (at < script.size()) {
        std::size_t end = script.find('\n', at);
        if (end == std::string_view::npos)
            end = script.size();
        const auto words = shellWords(script.substr(at, end - at));
        at = end + 1;
        if (words.empty() || words.front().front() == '#')
            continue;
        if (const std::string_view name = assignedName(words.front()); !name.empty()) {
            // A value with blanks in it is worked out as the script runs ($(...), "a b").
            const std::string_view written = unquoted(words.front().substr(name.size() + 1));
            const auto value =
                words.size() == 1 && written.find_first_of("\"'") == std::string_view::npos
                    ? expanded(written, values)
                    : std::nullopt;
            // An unknown value also removes the earlier one: after DIR=/opt and then DIR=$(pwd), a
            // later $DIR must not expand to /opt.
            if (value)
                values[std::string(name)] = *value;
            else
                values.erase(std::string(name));
            continue;
        }
        if (words.front() != "exec")
            continue;
        // bash's "exec -a NAME" gives the program another name; other options stand alone.
        std::size_t word = 1;
        // In "exec -a foo /usr/bin/bar" the index goes from 1 to 3, past the option and its name,
        // and lands on the program.
        while (word < words.size() && words[word].front() == '-')
            word += words[word] == "-a" ? 2 : 1;
        // A final "-a" without a name steps beyond the end; the test for equality below would miss
        // that and the index would be out of range.
        if (word > words.size())
            continue;
        // "exec >log 2>&1" only redirects the shell's own output.
        if (word == words.size() || words[word].find_first_of("<>") != std::string_view::npos)
            continue;
        const auto program = expanded(unquoted(words[word]), values);
        if (!program || baseName(*program) != scriptName)
            return true;
    }
    return false;
}

bool launchesAnotherProgram(const ProgramIdentity& identity) {
    // The other kinds have no shell text to read, and a shell without a script is just a prompt.
    if (identity.kind != ProgramIdentity::Kind::Script || identity.script.empty() ||
        !isShell(baseName(identity.key)))
        return false;
    const auto text = readSmallRegularFile(identity.script, kMaxLauncherBytes);
    if (!text)
        return false;
    return execsAnotherProgram(std::string_view(text->data(), text->size()),
                               baseName(identity.script));
}

// Folders are tried in order and the first match wins. The path is returned with its links
// unresolved, which identifyProgram needs to recognise programs in the snap folder.
std::optional<fs::path> findProgram(const std::string& program, const std::vector<fs::path>& path) {
    // c_str() ends at the first NUL, so such a name would be checked as a different, shorter one.
    if (program.empty() || program.find('\0') != std::string::npos)
        return std::nullopt;
    if (program.find('/') != std::string::npos) {
        // A relative path with a slash in it is refused, not joined with the search folders.
        if (program.front() != '/' || !isExecutableFile(program))
            return std::nullopt;
        return fs::path(program);
    }
    for (const fs::path& folder : path) {
        // A relative folder in PATH would make the answer depend on Kelo's working folder.
        if (!folder.is_absolute())
            continue;
        fs::path candidate = folder / program;
        if (isExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::string canonicalPath(const fs::path& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr)
        return resolved;
    // realpath fails for a file that does not exist, for example. Then "." and ".." are removed by
    // text alone and links stay unresolved: "/a/../b" gives "/b".
    return path.lexically_normal().string();
}

// The working folder matters only for a script that an interpreter is given by a relative path;
// the program itself is not looked up there.
std::optional<ProgramIdentity> identifyProgram(const std::string& exec,
                                               const std::optional<std::string>& workingFolder,
                                               const ProgramSearch& search) {
    using Kind = ProgramIdentity::Kind;
    const auto arguments = splitExecLine(exec);
    if (!arguments)
        return std::nullopt;
    const auto launched = launchedProgram(*arguments);
    if (!launched)
        return std::nullopt;
    if (launched->kind == LaunchedProgram::Kind::Flatpak)
        return ProgramIdentity{Kind::Flatpak, launched->program, {}, {}};
    if (launched->kind == LaunchedProgram::Kind::Snap)
        return ProgramIdentity{Kind::Snap, launched->program, {}, {}};

    // The snap test below needs this path before canonicalPath resolves it, because the resolved
    // path would name the launcher and no longer the snap.
    const auto found = findProgram(launched->program, search.path);
    if (!found)
        return std::nullopt;
    // /snap/bin/NAME[.APP] links to the snap launcher, which starts the program inside the snap.
    if (const std::string written = found->string(); written.starts_with(kSnapBin)) {
        // "/snap/bin/foo.bar" leaves "foo.bar", and the part before the dot is the snap foo.
        const std::string app = written.substr(kSnapBin.size());
        const std::string snap = app.substr(0, app.find('.'));
        if (isSnapName(snap))
            return ProgramIdentity{Kind::Snap, snap, {}, {}};
        return std::nullopt;
    }
    // The rules are chosen by the resolved name, so when python3 is a link to python3.11 the
    // program still counts as python.
    const std::string program = canonicalPath(*found);
    if (const auto run = interpreterRun(baseName(program), launched->arguments)) {
        // The three cases return, so the steps after this block are for programs that are not
        // known interpreters.
        switch (run->kind) {
        case InterpreterRun::Kind::Script:
            // For "python3 tool.py" with the working folder /opt/app, the script is
            // /opt/app/tool.py if no links are involved.
            return scriptIdentity(program, scriptPath(run->script, workingFolder, search));
        case InterpreterRun::Kind::Interactive:
            return ProgramIdentity{Kind::Script, program, {}, {}};
        // The interpreter's path alone would not tell this program from others run by the same
        // interpreter.
        case InterpreterRun::Kind::Inline:
            return std::nullopt;
        }
    }
    if (const auto shebang = readShebang(program)) {
        const auto interpreter = interpreterOf(*shebang, search);
        // Falling back to Executable would be wrong, since the process of such a script has the
        // interpreter as its executable and not the script.
        if (!interpreter)
            return std::nullopt;
        return scriptIdentity(canonicalPath(*interpreter), program);
    }
    return ProgramIdentity{Kind::Executable, program, {}, {}};
}

} // namespace kelo
