#include "system_commands_wiring.h"

namespace kelo {

SystemCommands makeSystemCommands() { return SystemCommands{}; }

} // namespace kelo
