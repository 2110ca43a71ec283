#pragma once

#include "apps/desktop_programs.h"
#include "apps/installed_app.h"
#include "apps/monotonic_clock.h"
#include "apps/running_applications.h"
#include "xdg/desktop_environment.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kelo {

// Installed applications (bundles and desktop entries) with their running state, and whether
// any of a set is running. A complete scan is kept for five seconds.
class InstalledAppsService {
public:
    using FolderSource = std::function<std::vector<std::filesystem::path>()>;
    // The desktop whose entries are listed; nullopt lists none.
    using DesktopSource = std::function<std::optional<DesktopEnvironment>()>;
    static constexpr std::chrono::seconds kCacheLifetime{5};

    // The ports must outlive the service. `folders` and `desktop` are asked once per scan and
    // `desktop` once per running check of desktop entries.
    InstalledAppsService(FolderSource folders, RunningApplications& running,
                         const MonotonicClock& clock, DesktopSource desktop = {});

    std::vector<InstalledApp> installedAndRunning();
    // Whether any of the applications, by bundle path or desktop entry path, is running.
    bool anyRunning(const std::vector<std::string>& appPaths);

private:
    FolderSource folders_;
    RunningApplications& running_;
    const MonotonicClock& clock_;
    DesktopSource desktop_;
    DesktopPrograms programs_;

    // Held only to read or replace the cache, never during a scan: two overlapping calls may
    // both scan, and the later store wins.
    std::mutex cacheMutex_;
    std::optional<std::vector<InstalledApp>> cached_;
    MonotonicClock::time_point storedAt_{};
};

} // namespace kelo
