#pragma once

#include <optional>
#include <string_view>

namespace kelo::link {

// Calls of the popover's page that the resident answers with its own facade. Nothing else of
// the resident's call table is reachable from the popover.
bool isForwardedCall(std::string_view name);

// "controller.start" -> "start": the page asks the controller to act. None for other names.
std::optional<std::string_view> controllerCommand(std::string_view name);

} // namespace kelo::link
