#pragma once

#include "awake/awake_controller.h"
#include "calls/call_table.h"
#include "core/system_commands.h"

namespace kelo {

// The nine host commands: the awake state's three and the system services' six. A system
// command left empty answers that it is not available in this build.
void addHostCommands(CallTable& table, AwakeController& awake, SystemCommands system);

} // namespace kelo
