#pragma once

#include "apps/program_identity.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelo {

// Where programs named without a folder are looked for, and the folder relative script
// paths start from when an entry names no working folder.
struct ProgramSearch {
    std::vector<std::filesystem::path> path;
    std::filesystem::path home;
};

// The program file a name or path stands for: an absolute path as it is, a bare name through
// the search path (absolute folders only). It must be a regular file that may be executed.
std::optional<std::filesystem::path> findProgram(const std::string& program,
                                                 const std::vector<std::filesystem::path>& path);

// The path with every link and "." or ".." resolved, or the path made lexically normal when it
// cannot be resolved.
std::string canonicalPath(const std::filesystem::path& path);

// What identifies the running program of an Exec value, or nullopt when it cannot be told
// reliably: an Exec that does not split, a program that is not found, an interpreter given its
// code inline. `workingFolder` is the entry's Path.
std::optional<ProgramIdentity> identifyProgram(const std::string& exec,
                                               const std::optional<std::string>& workingFolder,
                                               const ProgramSearch& search);

// Whether a shell script, from its text, ends by running another program in its own place, so
// that neither the script's shell nor a program of the script's name shows while it runs: an
// `exec` line names a program of another file name, or one the script works out as it runs
// (anything but NAME=value assignments of known values). `scriptName` is the script's file name.
bool execsAnotherProgram(std::string_view script, std::string_view scriptName);

// Whether what identifies the program cannot tell that it runs: a shell-script launcher that
// execs another program (a script over 64 KiB is not read). False for every other
// kind of program.
bool launchesAnotherProgram(const ProgramIdentity& identity);

} // namespace kelo
