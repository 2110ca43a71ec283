#pragma once

#include "app/resident.h"

namespace kelo {

// The tray program: the application, one Kelo per user (a second start asks the running one to
// show itself), the resident and its controller, then the event loop. Returns the exit code.
int runTrayProgram(int argc, char** argv, TestHooks testHooks);

} // namespace kelo
