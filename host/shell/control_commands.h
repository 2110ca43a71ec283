#pragma once

#include "cli/command_line.h"
#include "kelo_control_client.h"

#include <string>

namespace kelo {

// `kelo start`, `kelo stop` and `kelo status` against the running Kelo; exit statuses.
int startCommand(const cli::Invocation& invocation);
int stopCommand(const cli::Invocation& invocation);
int statusCommand(const cli::Invocation& invocation);

// A sentence about an error the running Kelo answered with.
std::string describeControlError(const ControlError& error);

} // namespace kelo
