#include "system_commands_wiring.h"

#include "apps/application_folders.h"
#include "linux/desktop_web_address_opener.h"
#include "linux/proc_running_applications.h"
#include "product.h"
#include "service_commands.h"

#include <cstdlib>

namespace kelo {

SystemCommands makeSystemCommands() {
    SystemCommands commands;
    addServiceCommands(commands, ServicePorts{
                                     // HOME is read at every scan, as the scan folders are.
                                     [] { return applicationFolders(std::getenv("HOME")); },
                                     std::make_shared<ProcRunningApplications>(),
                                     std::make_shared<SteadyClock>(),
                                     std::make_shared<DesktopWebAddressOpener>(),
                                     product::buildNumber(),
                                     product::kWebsite,
                                 });
    return commands;
}

} // namespace kelo
