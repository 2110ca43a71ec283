#pragma once

#include "cli/command_line.h"

namespace kelo {

// `kelo run`: keeps the computer awake while the command runs; exits with the command's status.
int runCommand(const cli::Invocation& invocation);

} // namespace kelo
