#pragma once

#include "app/resident.h"

namespace kelo {

// `kelo`: a command (`start`, `stop`, `status`, `run`, help, version) is told apart before
// anything of the tray program (display, tray) starts; without one, the tray program runs.
// Returns the exit code.
int runResident(int argc, char** argv, TestHooks testHooks = {});

} // namespace kelo
