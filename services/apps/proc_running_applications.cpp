#include "apps/proc_running_applications.h"

#include "apps/bundle_name.h"
#include "apps/program_matcher.h"
#include "common/regular_file.h"
#include "common/utf8_lossy.h"
#include "xdg/key_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace kelo {

namespace fs = std::filesystem;

namespace {

// Enough for the interpreter's options and the script, which come first.
constexpr std::size_t kMaxCommandLineBytes = 64 * 1024;
constexpr std::uint64_t kMaxFlatpakInfoBytes = 64 * 1024;
// The kernel marks the executable link of a program whose file was replaced, as an upgrade does.
constexpr std::string_view kDeleted = " (deleted)";

bool isProcessFolder(const std::string& name) {
    return !name.empty() &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Names are resolved from the open /proc folder: the kernel then looks up two parts, not the
// whole path, for each of hundreds of processes.
std::optional<std::string> readLink(int folder, const std::string& link) {
    char target[PATH_MAX];
    const ssize_t length = ::readlinkat(folder, link.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target)
        return std::nullopt;
    return std::string(target, static_cast<std::size_t>(length));
}

// /proc files report no size, so they are read to their end, up to `limit` bytes.
std::optional<std::string> readProcFile(int folder, const std::string& file, std::size_t limit) {
    const int fd = ::openat(folder, file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::string content;
    char chunk[4096];
    while (content.size() < limit) {
        const ssize_t got = ::read(fd, chunk, std::min(sizeof chunk, limit - content.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        content.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return content;
}

class ProcProcess final : public ProcessFacts {
public:
    // `pid` is a process folder's name in the open /proc folder `proc`.
    ProcProcess(const fs::path& procRoot, int proc, const std::string& pid,
                const std::optional<std::string>& ownMountNamespace)
        : procRoot_(procRoot), proc_(proc), pid_(pid), ownMountNamespace_(ownMountNamespace) {}

    std::optional<std::string> executable() override {
        if (!executableRead_) {
            executableRead_ = true;
            executable_ = readLink(proc_, pid_ + "/exe");
            if (executable_ && executable_->ends_with(kDeleted))
                executable_->resize(executable_->size() - kDeleted.size());
        }
        return executable_;
    }

    std::optional<std::vector<std::string>> commandLine() override {
        const auto content = readProcFile(proc_, pid_ + "/cmdline", kMaxCommandLineBytes);
        if (!content || content->empty())
            return std::nullopt;
        std::vector<std::string> arguments;
        std::size_t start = 0;
        while (start < content->size()) {
            const std::size_t end = std::min(content->find('\0', start), content->size());
            arguments.push_back(content->substr(start, end - start));
            start = end + 1;
        }
        return arguments;
    }

    std::optional<std::string> workingFolder() override { return readLink(proc_, pid_ + "/cwd"); }

    std::optional<std::string> flatpakId() override {
        // Only a process in a mount namespace of its own can be in a sandbox.
        const auto mountNamespace = readLink(proc_, pid_ + "/ns/mnt");
        if (!mountNamespace || mountNamespace == ownMountNamespace_)
            return std::nullopt;
        const auto info =
            readSmallRegularFile(procRoot_ / pid_ / "root/.flatpak-info", kMaxFlatpakInfoBytes);
        if (!info)
            return std::nullopt;
        const KeyFile file = KeyFile::parse(std::string_view(info->data(), info->size()));
        const auto name = file.value("Application", "name");
        if (!name)
            return std::nullopt;
        return std::string(*name);
    }

private:
    const fs::path& procRoot_;
    int proc_;
    const std::string& pid_;
    const std::optional<std::string>& ownMountNamespace_;
    bool executableRead_ = false;
    std::optional<std::string> executable_;
};

} // namespace

std::optional<std::string> bundleOfExecutable(const std::string& executable) {
    if (executable.empty() || executable.front() != '/')
        return std::nullopt;
    // Only folders count, so the executable's own name is left out.
    std::size_t end = executable.rfind('/');
    while (end != std::string::npos && end > 0) {
        const std::size_t start = executable.rfind('/', end - 1);
        const std::string_view folder(executable.data() + start + 1, end - start - 1);
        if (hasAppExtension(folder))
            return executable.substr(0, end);
        end = start;
    }
    return std::nullopt;
}

ProcRunningApplications::ProcRunningApplications(fs::path procRoot)
    : procRoot_(std::move(procRoot)) {}

std::vector<std::string> ProcRunningApplications::bundleLocations() {
    return snapshot({}).bundleLocations;
}

RunningSnapshot ProcRunningApplications::snapshot(std::span<const ProgramIdentity> programs) {
    RunningSnapshot found;
    ProgramMatcher matcher(programs);
    found.programsRunning = matcher.running();
    const int proc = ::open(procRoot_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc < 0)
        return found;
    // The listing gets its own descriptor: closedir closes it.
    DIR* listing = ::fdopendir(::dup(proc));
    if (listing == nullptr) {
        ::close(proc);
        return found;
    }
    std::optional<std::string> ownMountNamespace;
    if (matcher.wantsFlatpakIds())
        ownMountNamespace = readLink(proc, "self/ns/mnt");
    std::string name;
    while (const dirent* entry = ::readdir(listing)) {
        name = entry->d_name;
        if (!isProcessFolder(name))
            continue;
        ProcProcess process(procRoot_, proc, name, ownMountNamespace);
        if (const auto executable = process.executable())
            if (auto bundle = bundleOfExecutable(*executable))
                found.bundleLocations.push_back(utf8Lossy(*bundle));
        matcher.consider(process);
    }
    ::closedir(listing);
    ::close(proc);
    found.programsRunning = matcher.running();
    return found;
}

} // namespace kelo
