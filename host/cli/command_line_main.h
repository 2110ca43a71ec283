#pragma once

#include "cli/command_line.h"

namespace kelo {

// Runs a command other than the tray program: no widgets, no web engine. Returns the exit status.
int runCommandLine(const cli::Invocation& invocation, int argc, char** argv);

// "kelo: <message>" on standard error.
void printError(const std::string& message);

} // namespace kelo
