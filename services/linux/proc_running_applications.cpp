#include "proc_running_applications.h"

#include "apps/bundle_name.h"
#include "common/utf8_lossy.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <unistd.h>

namespace kelo {

namespace fs = std::filesystem;

namespace {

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
    std::vector<std::string> locations;
    std::error_code error;
    fs::directory_iterator it(procRoot_, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().native();
        if (!isProcessFolder(name))
            continue;
        const auto executable = readLink(it->path() / "exe");
        if (!executable)
            continue;
        if (auto bundle = bundleOfExecutable(*executable))
            locations.push_back(utf8Lossy(*bundle));
    }
    return locations;
}

} // namespace kelo
