#pragma once

#include "calls/call_table.h"
#include "core/system_commands.h"

namespace kelo {

// The system services' six calls. A command left empty answers that it is not available in
// this build.
void addSystemCalls(CallTable& calls, SystemCommands system);

} // namespace kelo
