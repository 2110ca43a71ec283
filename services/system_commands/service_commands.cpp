#include "system_commands/service_commands.h"

#include "icons/icon_file_to_png.h"

#include <nlohmann/json.hpp>

namespace kelo {

namespace {

// Everything the commands share, kept alive by the commands holding it.
struct ServiceState {
    explicit ServiceState(ServicePorts p)
        : ports(std::move(p)),
          apps(ports.applicationFolders, *ports.runningApplications, *ports.clock, ports.desktop) {}
    ServicePorts ports;
    InstalledAppsService apps;
};

std::string jsonText(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

void addServiceCommands(SystemCommands& commands, ServicePorts ports) {
    auto state = std::make_shared<ServiceState>(std::move(ports));

    commands.getInstalledAndRunning = [state] {
        return Answer::resolve(jsonText(toJson(state->apps.installedAndRunning())));
    };
    commands.areAppsRunning = [state](const std::vector<std::string>& apps) {
        return Answer::resolve(state->apps.anyRunning(apps) ? "true" : "false");
    };
    commands.icnsToPngBase64 = iconFileAnswer;
    commands.getBuildNumber = [state] {
        const auto& number = state->ports.buildNumber;
        return Answer::resolve(number ? jsonText(*number) : "null");
    };
    commands.openWebsite = [state] {
        state->ports.webAddressOpener->open(state->ports.website);
        return Answer::resolve("null");
    };
}

Answer iconFileAnswer(const std::string& iconPath) {
    const IconConversion result = iconFileToPngBase64(iconPath);
    return result.ok ? Answer::resolve(jsonText(result.text)) : Answer::rejectText(result.text);
}

} // namespace kelo
