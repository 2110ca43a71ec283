#pragma once

#include "xdg/program_identity.h"

#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelo {

// One running process, each fact read only when a program asked about needs it.
class ProcessFacts {
public:
    virtual ~ProcessFacts() = default;
    // The canonical path of its executable.
    virtual std::optional<std::string> executable() = 0;
    // Its arguments, the program's own name first.
    virtual std::optional<std::vector<std::string>> commandLine() = 0;
    virtual std::optional<std::string> workingFolder() = 0;
    // The application ID of the Flatpak sandbox it runs in.
    virtual std::optional<std::string> flatpakId() = 0;
};

// Tells which of a set of programs run, one process after the other.
class ProgramMatcher {
public:
    explicit ProgramMatcher(std::span<const ProgramIdentity> programs);

    // Marks the programs this process runs.
    void consider(ProcessFacts& process);
    // One flag per program, in the order given.
    const std::vector<bool>& running() const { return running_; }
    bool anyRunning() const { return found_ > 0; }
    // Whether processes' Flatpak IDs are needed at all; reading them costs a file per process.
    bool wantsFlatpakIds() const { return !flatpaks_.empty(); }

private:
    void mark(const std::vector<std::size_t>& programs);
    void considerScripts(ProcessFacts& process, const std::string& interpreter,
                         const std::vector<std::size_t>& programs);

    std::span<const ProgramIdentity> programs_;
    std::vector<bool> running_;
    std::size_t found_ = 0;
    // Program indices by executable, executable file name, interpreter, Flatpak ID and snap
    // name.
    std::unordered_map<std::string, std::vector<std::size_t>> executables_;
    std::unordered_map<std::string, std::vector<std::size_t>> executableNames_;
    std::unordered_map<std::string, std::vector<std::size_t>> interpreters_;
    std::unordered_map<std::string, std::vector<std::size_t>> flatpaks_;
    std::unordered_map<std::string, std::vector<std::size_t>> snaps_;
};

} // namespace kelo
