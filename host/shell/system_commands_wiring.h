#pragma once

#include "system_commands.h"

namespace kelo {

// The system services behind their host commands.
SystemCommands makeSystemCommands();

} // namespace kelo
