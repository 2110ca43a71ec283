#include "apps/program_matcher.h"

#include "xdg/interpreter_run.h"
#include "xdg/launched_program.h"
#include "xdg/program_resolution.h"

namespace kelo {

namespace {
constexpr std::string_view kSnapRoot = "/snap/";
} // namespace

ProgramMatcher::ProgramMatcher(std::span<const ProgramIdentity> programs)
    : programs_(programs), running_(programs.size(), false) {
    for (std::size_t i = 0; i < programs.size(); ++i) {
        const ProgramIdentity& p = programs[i];
        switch (p.kind) {
        case ProgramIdentity::Kind::Executable:
            executables_[p.key].push_back(i);
            break;
        case ProgramIdentity::Kind::Script:
            interpreters_[p.key].push_back(i);
            if (!p.executableName.empty())
                executableNames_[p.executableName].push_back(i);
            break;
        case ProgramIdentity::Kind::Flatpak:
            flatpaks_[p.key].push_back(i);
            break;
        case ProgramIdentity::Kind::Snap:
            snaps_[p.key].push_back(i);
            break;
        }
    }
}

void ProgramMatcher::mark(const std::vector<std::size_t>& programs) {
    for (const std::size_t i : programs) {
        if (!running_[i]) {
            running_[i] = true;
            ++found_;
        }
    }
}

void ProgramMatcher::consider(ProcessFacts& process) {
    if (found_ == programs_.size())
        return;
    if (const auto executable = process.executable()) {
        if (const auto it = executables_.find(*executable); it != executables_.end())
            mark(it->second);
        if (const auto it = interpreters_.find(*executable); it != interpreters_.end())
            considerScripts(process, *executable, it->second);
        if (!executableNames_.empty())
            if (const auto it = executableNames_.find(baseName(*executable));
                it != executableNames_.end())
                mark(it->second);
        if (!snaps_.empty() && executable->starts_with(kSnapRoot)) {
            const std::string rest = executable->substr(kSnapRoot.size());
            if (const auto it = snaps_.find(rest.substr(0, rest.find('/'))); it != snaps_.end())
                mark(it->second);
        }
    }
    if (!flatpaks_.empty()) {
        if (const auto id = process.flatpakId())
            if (const auto it = flatpaks_.find(*id); it != flatpaks_.end())
                mark(it->second);
    }
}

void ProgramMatcher::considerScripts(ProcessFacts& process, const std::string& interpreter,
                                     const std::vector<std::size_t>& programs) {
    const auto commandLine = process.commandLine();
    if (!commandLine || commandLine->empty())
        return;
    const std::vector<std::string> arguments(commandLine->begin() + 1, commandLine->end());
    const InterpreterRun run =
        interpreterRun(baseName(interpreter), arguments).value_or(plainInterpreterRun(arguments));
    std::string script;
    if (run.kind == InterpreterRun::Kind::Inline)
        return;
    if (run.kind == InterpreterRun::Kind::Script) {
        if (run.script.empty())
            return;
        if (run.script.front() == '/') {
            script = canonicalPath(run.script);
        } else {
            const auto folder = process.workingFolder();
            if (!folder)
                return;
            script = canonicalPath(std::filesystem::path(*folder) / run.script);
        }
    }
    for (const std::size_t i : programs)
        if (programs_[i].script == script && !running_[i]) {
            running_[i] = true;
            ++found_;
        }
}

} // namespace kelo
