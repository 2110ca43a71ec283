#include "apps/installed_apps_service.h"

#include "apps/app_scanner.h"

#include <algorithm>

namespace kelo {

namespace {
constexpr std::string_view kEntryExtension = ".desktop";
} // namespace

InstalledAppsService::InstalledAppsService(FolderSource folders, RunningApplications& running,
                                           const MonotonicClock& clock, DesktopSource desktop)
    : folders_(std::move(folders)), running_(running), clock_(clock), desktop_(std::move(desktop)) {
}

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
    std::vector<DesktopApp> desktopApps;
    if (desktop_)
        if (const auto desktop = desktop_())
            desktopApps = scanDesktopApps(*desktop, programs_);
    std::vector<InstalledApp> apps =
        scanInstalledApps(folders_(), std::move(desktopApps), running_);
    {
        std::lock_guard lock(cacheMutex_);
        cached_ = apps;
        storedAt_ = clock_.now();
    }
    return apps;
}

bool InstalledAppsService::anyRunning(const std::vector<std::string>& appPaths) {
    if (appPaths.empty())
        return false;
    // Entries are read only when they changed since the last look, and no icon is looked up.
    std::vector<ProgramIdentity> programs;
    std::optional<DesktopEnvironment> desktop;
    bool desktopAsked = false;
    for (const std::string& path : appPaths) {
        if (!path.ends_with(kEntryExtension))
            continue;
        if (!desktopAsked && desktop_)
            desktop = desktop_();
        desktopAsked = true;
        if (!desktop)
            break;
        if (auto program = programs_.programOf(path, *desktop))
            programs.push_back(std::move(*program));
    }
    const RunningSnapshot snapshot = running_.snapshot(programs);
    const std::vector<std::string>& locations = snapshot.bundleLocations;
    const bool bundleRuns =
        std::any_of(appPaths.begin(), appPaths.end(), [&](const std::string& path) {
            return std::find(locations.begin(), locations.end(), path) != locations.end();
        });
    return bundleRuns || std::find(snapshot.programsRunning.begin(), snapshot.programsRunning.end(),
                                   true) != snapshot.programsRunning.end();
}

} // namespace kelo
