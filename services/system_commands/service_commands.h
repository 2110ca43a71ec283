#pragma once

#include "apps/installed_apps_service.h"
#include "apps/monotonic_clock.h"
#include "apps/running_applications.h"
#include "core/system_commands.h"
#include "web/web_address_opener.h"

#include <memory>
#include <optional>
#include <string>

namespace kelo {

// What the commands of this library run against: platform backends in the program, simulated
// ones in tests.
struct ServicePorts {
    InstalledAppsService::FolderSource applicationFolders;
    std::shared_ptr<RunningApplications> runningApplications;
    std::shared_ptr<const MonotonicClock> clock;
    std::shared_ptr<WebAddressOpener> webAddressOpener;
    std::optional<std::string> buildNumber;
    std::string website;
    // The desktop whose entries are listed beside the bundles; none when left empty.
    InstalledAppsService::DesktopSource desktop = {};
};

// Fills get_installed_and_running, are_apps_running, icns_to_png_base64, get_build_number and
// open_website; the commands share one application cache and keep the ports alive.
void addServiceCommands(SystemCommands& commands, ServicePorts ports);

// icns_to_png_base64's answer for one icon file; keeps no state, so any thread may call it.
Answer iconFileAnswer(const std::string& iconPath);

} // namespace kelo
