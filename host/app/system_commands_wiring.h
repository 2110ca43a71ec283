#pragma once

#include "core/system_commands.h"

namespace kelo {

// The system services behind their calls, the theme among them.
SystemCommands makeSystemCommands();

} // namespace kelo
