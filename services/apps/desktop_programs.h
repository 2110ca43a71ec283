#pragma once

#include "xdg/desktop_environment.h"
#include "xdg/program_identity.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace kelo {

// When a file last changed, as far as a look at its metadata tells.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of a regular file (links followed), or nullopt.
std::optional<FileStamp> stampOf(const std::string& path);

// The programs of desktop entries by entry path, kept while the entry file does not change, so
// that running checks read no entry twice. Safe to use from several threads.
class DesktopPrograms {
public:
    static constexpr std::size_t kMaxRemembered = 4096;

    // The program of the entry at `path`, or nullopt when it is no entry file of the desktop's
    // applications folders, cannot be read, or its program cannot be told.
    std::optional<ProgramIdentity> programOf(const std::string& path,
                                             const DesktopEnvironment& desktop);

    void remember(const std::string& path, const FileStamp& stamp,
                  const std::optional<ProgramIdentity>& program);

    // How many entries were read to answer programOf (for tests).
    int reads() const;

private:
    struct Known {
        FileStamp stamp;
        std::optional<ProgramIdentity> program;
    };
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Known> known_;
    int reads_ = 0;
};

// Whether `path` names a .desktop file below one of the desktop's applications folders,
// written without "." or ".." parts.
bool isDesktopEntryPath(const std::string& path, const DesktopEnvironment& desktop);

} // namespace kelo
