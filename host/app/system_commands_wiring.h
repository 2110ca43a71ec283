#pragma once

#include "core/system_commands.h"

namespace kelo {

// The system services behind their host commands.
SystemCommands makeSystemCommands();

} // namespace kelo
