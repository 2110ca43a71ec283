#include "apps/desktop_programs.h"

#include "common/regular_file.h"
#include "xdg/desktop_entry.h"
#include "xdg/program_resolution.h"

#include <filesystem>
#include <sys/stat.h>

namespace kelo {

namespace fs = std::filesystem;

std::optional<FileStamp> stampOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return FileStamp{
        static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
        static_cast<std::int64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec),
        static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

bool isDesktopEntryPath(const std::string& path, const DesktopEnvironment& desktop) {
    if (path.empty() || path.front() != '/' || !path.ends_with(".desktop") ||
        path.find('\0') != std::string::npos || fs::path(path).lexically_normal().string() != path)
        return false;
    for (const fs::path& folder : desktop.applicationFolders()) {
        const std::string prefix = folder.lexically_normal().string() + "/";
        if (path.size() > prefix.size() && path.starts_with(prefix))
            return true;
    }
    return false;
}

std::optional<ProgramIdentity> DesktopPrograms::programOf(const std::string& path,
                                                          const DesktopEnvironment& desktop) {
    if (!isDesktopEntryPath(path, desktop))
        return std::nullopt;
    const auto stamp = stampOf(path);
    if (!stamp)
        return std::nullopt;
    {
        std::lock_guard lock(mutex_);
        if (const auto it = known_.find(path); it != known_.end() && it->second.stamp == *stamp)
            return it->second.program;
        ++reads_;
    }
    std::optional<ProgramIdentity> program;
    if (const auto content = readSmallRegularFile(path, kMaxDesktopEntryBytes))
        if (const auto entry =
                parseDesktopEntry(std::string_view(content->data(), content->size())))
            if (entry->exec)
                program = identifyProgram(*entry->exec, entry->workingFolder,
                                          {desktop.programPath, desktop.home});
    remember(path, *stamp, program);
    return program;
}

void DesktopPrograms::remember(const std::string& path, const FileStamp& stamp,
                               const std::optional<ProgramIdentity>& program) {
    std::lock_guard lock(mutex_);
    // Entries come and go; a cache that only grows would keep every one ever seen.
    if (known_.size() >= kMaxRemembered && !known_.contains(path))
        known_.clear();
    known_[path] = Known{stamp, program};
}

int DesktopPrograms::reads() const {
    std::lock_guard lock(mutex_);
    return reads_;
}

} // namespace kelo
