#pragma once

#include "awake/awake_controller.h"
#include "calls/call_table.h"

namespace kelo {

// The awake state's three calls: start_caffeinate, stop_caffeinate, check_caffeinate_status.
void addAwakeCalls(CallTable& calls, AwakeController& awake);

} // namespace kelo
