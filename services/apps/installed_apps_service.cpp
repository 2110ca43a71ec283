#include "installed_apps_service.h"

#include "app_scanner.h"

#include <algorithm>

namespace kelo {

InstalledAppsService::InstalledAppsService(FolderSource folders, RunningApplications& running,
                                           const MonotonicClock& clock)
    : folders_(std::move(folders)), running_(running), clock_(clock) {}

std::vector<InstalledApp> InstalledAppsService::installedAndRunning() {
    {
        std::lock_guard lock(cacheMutex_);
        if (cached_) {
            // A clock read earlier than the store counts as no time passed.
            const auto elapsed =
                std::max(clock_.now() - storedAt_, MonotonicClock::time_point::duration::zero());
            if (elapsed < kCacheLifetime)
                return *cached_;
        }
    }
    std::vector<InstalledApp> apps = scanInstalledApps(folders_(), running_);
    {
        std::lock_guard lock(cacheMutex_);
        cached_ = apps;
        storedAt_ = clock_.now();
    }
    return apps;
}

bool InstalledAppsService::anyRunning(const std::vector<std::string>& bundlePaths) {
    if (bundlePaths.empty())
        return false;
    const std::vector<std::string> locations = running_.bundleLocations();
    return std::any_of(bundlePaths.begin(), bundlePaths.end(), [&](const std::string& path) {
        return std::find(locations.begin(), locations.end(), path) != locations.end();
    });
}

} // namespace kelo
