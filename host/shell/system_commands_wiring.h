#pragma once

#include "bridge/system_commands.h"

namespace kelo {

// The system services behind their host commands.
SystemCommands makeSystemCommands();

} // namespace kelo
