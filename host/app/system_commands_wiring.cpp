/*
 * Builds the system calls from the real services: application folders, running processes, a clock,
 * the web opener and the desktop's settings. Whatever may change while the program runs is passed
 * as a function, so a later call sees the current value and not the one from start-up.
 */
#include "app/system_commands_wiring.h"

#include "appearance/preferred_language.h"
#include "appearance/theme_command.h"
#include "apps/application_folders.h"
#include "apps/proc_running_applications.h"
#include "core/product.h"
#include "system_commands/service_commands.h"
#include "web/desktop_web_address_opener.h"
#include "xdg/desktop_environment.h"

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
                                     // Read at every scan and check, like HOME.
                                     []() -> std::optional<DesktopEnvironment> {
                                         DesktopEnvironment desktop = desktopEnvironment();
                                         // The language is added on top of what the desktop
                                         // environment reports; an unknown one becomes an empty
                                         // tag.
                                         desktop.languageTag = preferredLanguageTag().value_or("");
                                         return desktop;
                                     },
                                 });
    // The theme is no part of the service ports, so it is set separately.
    commands.theme = [] { return themeAnswer(); };
    return commands;
}

} // namespace kelo
