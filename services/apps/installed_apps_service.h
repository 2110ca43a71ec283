#pragma once

#include "installed_app.h"
#include "monotonic_clock.h"
#include "running_applications.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kelo {

// Installed applications with their running state, and whether any of a set is running.
// A complete scan is kept for five seconds.
class InstalledAppsService {
public:
    using FolderSource = std::function<std::vector<std::filesystem::path>()>;
    static constexpr std::chrono::seconds kCacheLifetime{5};

    // The ports must outlive the service. `folders` is asked once per scan.
    InstalledAppsService(FolderSource folders, RunningApplications& running,
                         const MonotonicClock& clock);

    std::vector<InstalledApp> installedAndRunning();
    bool anyRunning(const std::vector<std::string>& bundlePaths);

private:
    FolderSource folders_;
    RunningApplications& running_;
    const MonotonicClock& clock_;

    // Held only to read or replace the cache, never during a scan: two overlapping calls may
    // both scan, and the later store wins.
    std::mutex cacheMutex_;
    std::optional<std::vector<InstalledApp>> cached_;
    MonotonicClock::time_point storedAt_{};
};

} // namespace kelo
