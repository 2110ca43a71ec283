#include "popover/link/popover_calls.h"

#include <array>

namespace kelo::link {

namespace {
constexpr std::array<std::string_view, 6> kForwarded = {
    "app.name",
    "app.version",
    "get_build_number",
    "open_website",
    "get_installed_and_running",
    "icns_to_png_base64",
};
constexpr std::array<std::string_view, 6> kControllerCommands = {
    "start", "stop", "watch", "cleanup", "shortcut", "shortcutCapture"};
constexpr std::string_view kControllerPrefix = "controller.";
} // namespace

bool isForwardedCall(std::string_view name) {
    for (const std::string_view known : kForwarded)
        if (name == known)
            return true;
    return false;
}

std::optional<std::string_view> controllerCommand(std::string_view name) {
    if (!name.starts_with(kControllerPrefix))
        return std::nullopt;
    const std::string_view command = name.substr(kControllerPrefix.size());
    for (const std::string_view known : kControllerCommands)
        if (command == known)
            return known;
    return std::nullopt;
}

} // namespace kelo::link
