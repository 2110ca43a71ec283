#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace kelo {

// Starts `program` without arguments as a program of the user's session would start: in a
// session of its own, detached from this process's terminal, in the folder "/", with standard
// input from /dev/null, its output appended to `logFile` (or discarded when that cannot be
// opened), no descriptor beyond 0-2, default signal handling, and this process's environment
// without the test and debugging variables. It keeps running after this process ends. Answers
// its process id, or -1 with `failure` set.
pid_t launchDetached(const std::string& program, const std::string& logFile, std::string* failure);

// Whether a process started by launchDetached has ended (and collects it); `status` is its
// wait status then.
bool hasEnded(pid_t pid, int* status);

// Whether a variable ("NAME=value") switches on a test or debugging aid that a program started
// for the user must not inherit.
bool isTestOrDebugVariable(std::string_view variable);

// `environment` ("NAME=value" entries) without the test and debugging variables.
std::vector<std::string> launchEnvironment(const std::vector<std::string>& environment);

// Where a launched tray program writes its messages: $XDG_STATE_HOME/<applicationId>/kelo.log,
// with ~/.local/state standing in for an unset or relative XDG_STATE_HOME; empty without a home.
std::string launchLogFile(const char* stateHome, const char* home, std::string_view applicationId);

} // namespace kelo
