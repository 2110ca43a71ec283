#pragma once

#include "xdg/program_identity.h"

#include <filesystem>
#include <optional>
#include <string>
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

} // namespace kelo
