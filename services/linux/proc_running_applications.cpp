#include "proc_running_applications.h"

#include "apps/bundle_name.h"
#include "apps/program_matcher.h"
#include "common/regular_file.h"
#include "common/utf8_lossy.h"
#include "xdg/key_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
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

std::optional<std::string> readLink(const fs::path& link) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target)
        return std::nullopt;
    return std::string(target, static_cast<std::size_t>(length));
}

// /proc files report no size, so they are read to their end, up to `limit` bytes.
std::optional<std::string> readProcFile(const fs::path& file, std::size_t limit) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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
    ProcProcess(fs::path folder, const std::optional<std::string>& ownMountNamespace)
        : folder_(std::move(folder)), ownMountNamespace_(ownMountNamespace) {}

    std::optional<std::string> executable() override {
        if (!executableRead_) {
            executableRead_ = true;
            executable_ = readLink(folder_ / "exe");
            if (executable_ && executable_->ends_with(kDeleted))
                executable_->resize(executable_->size() - kDeleted.size());
        }
        return executable_;
    }

    std::optional<std::vector<std::string>> commandLine() override {
        const auto content = readProcFile(folder_ / "cmdline", kMaxCommandLineBytes);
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

    std::optional<std::string> workingFolder() override { return readLink(folder_ / "cwd"); }

    std::optional<std::string> flatpakId() override {
        // Only a process in a mount namespace of its own can be in a sandbox.
        const auto mountNamespace = readLink(folder_ / "ns/mnt");
        if (!mountNamespace || mountNamespace == ownMountNamespace_)
            return std::nullopt;
        const auto info =
            readSmallRegularFile(folder_ / "root/.flatpak-info", kMaxFlatpakInfoBytes);
        if (!info)
            return std::nullopt;
        const KeyFile file = KeyFile::parse(std::string_view(info->data(), info->size()));
        const auto name = file.value("Application", "name");
        if (!name)
            return std::nullopt;
        return std::string(*name);
    }

private:
    fs::path folder_;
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
    std::optional<std::string> ownMountNamespace;
    if (matcher.wantsFlatpakIds())
        ownMountNamespace = readLink(procRoot_ / "self/ns/mnt");
    std::error_code error;
    fs::directory_iterator it(procRoot_, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().native();
        if (!isProcessFolder(name))
            continue;
        ProcProcess process(it->path(), ownMountNamespace);
        if (const auto executable = process.executable())
            if (auto bundle = bundleOfExecutable(*executable))
                found.bundleLocations.push_back(utf8Lossy(*bundle));
        matcher.consider(process);
    }
    found.programsRunning = matcher.running();
    return found;
}

} // namespace kelo
