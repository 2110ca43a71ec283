#include "app_scanner.h"

#include "app_order.h"
#include "bundle_icon.h"
#include "bundle_name.h"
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
    const std::vector<fs::path> bundles = listBundles(folders);
    const std::vector<std::string> locations = running.bundleLocations();
    const std::unordered_set<std::string> runningSet(locations.begin(), locations.end());

    std::vector<InstalledApp> apps;
    apps.reserve(bundles.size());
    for (const fs::path& bundle : bundles) {
        InstalledApp app;
        app.path = utf8Lossy(bundle.native());
        app.name = utf8Lossy(withoutExtension(bundle.filename().native()));
        app.running = runningSet.contains(app.path);
        if (const auto icon = bundleIconPath(bundle))
            app.icon = utf8Lossy(icon->native());
        apps.push_back(std::move(app));
    }
    sortInstalledApps(apps);
    return apps;
}

} // namespace kelo
