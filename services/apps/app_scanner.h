#pragma once

#include "apps/desktop_apps.h"
#include "apps/installed_app.h"
#include "apps/running_applications.h"

#include <filesystem>
#include <vector>

namespace kelo {

// The bundles directly inside each folder, folder after folder, in listing order and without
// removing duplicates. Folders and entries that cannot be read are skipped.
std::vector<std::filesystem::path> listBundles(const std::vector<std::filesystem::path>& folders);

// One sorted record per bundle of the folders, with one query of the running applications.
std::vector<InstalledApp> scanInstalledApps(const std::vector<std::filesystem::path>& folders,
                                            RunningApplications& running);

// The same with the applications of desktop entries merged in; they are marked running by the
// same query.
std::vector<InstalledApp> scanInstalledApps(const std::vector<std::filesystem::path>& folders,
                                            std::vector<DesktopApp> desktopApps,
                                            RunningApplications& running);

} // namespace kelo
