#include "apps/app_scanner.h"

#include "apps/app_order.h"
#include "apps/bundle_icon.h"
#include "apps/bundle_name.h"
#include "common/utf8_lossy.h"

#include <system_error>
#include <unordered_set>

namespace kelo {

namespace fs = std::filesystem;

std::vector<fs::path> listBundles(const std::vector<fs::path>& folders) {
    std::vector<fs::path> bundles;
    for (const fs::path& folder : folders) {
        std::error_code error;
        fs::directory_iterator it(folder, error);
        // An entry that fails to read ends the listing of its folder; what came before stays.
        for (; !error && it != fs::directory_iterator(); it.increment(error)) {
            const fs::path& entry = it->path();
            if (hasAppExtension(entry.filename().native()))
                bundles.push_back(folder / entry.filename());
        }
    }
    return bundles;
}

std::vector<InstalledApp> scanInstalledApps(const std::vector<fs::path>& folders,
                                            RunningApplications& running) {
    return scanInstalledApps(folders, {}, running);
}

std::vector<InstalledApp> scanInstalledApps(const std::vector<fs::path>& folders,
                                            std::vector<DesktopApp> desktopApps,
                                            RunningApplications& running) {
    const std::vector<fs::path> bundles = listBundles(folders);
    // Only entries whose program can be told are asked about.
    std::vector<ProgramIdentity> programs;
    std::vector<std::size_t> programOwners;
    for (std::size_t i = 0; i < desktopApps.size(); ++i) {
        if (desktopApps[i].program) {
            programs.push_back(*desktopApps[i].program);
            programOwners.push_back(i);
        }
    }
    const RunningSnapshot snapshot = running.snapshot(programs);
    const std::unordered_set<std::string> runningSet(snapshot.bundleLocations.begin(),
                                                     snapshot.bundleLocations.end());

    std::vector<InstalledApp> apps;
    apps.reserve(bundles.size() + desktopApps.size());
    for (const fs::path& bundle : bundles) {
        InstalledApp app;
        app.path = utf8Lossy(bundle.native());
        app.name = utf8Lossy(withoutExtension(bundle.filename().native()));
        app.running = runningSet.contains(app.path);
        if (const auto icon = bundleIconPath(bundle))
            app.icon = utf8Lossy(icon->native());
        apps.push_back(std::move(app));
    }
    for (std::size_t i = 0; i < programOwners.size(); ++i)
        desktopApps[programOwners[i]].app.running = snapshot.programsRunning.at(i);
    for (DesktopApp& desktopApp : desktopApps)
        apps.push_back(std::move(desktopApp.app));
    sortInstalledApps(apps);
    return apps;
}

} // namespace kelo
