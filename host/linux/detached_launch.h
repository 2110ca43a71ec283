#pragma once

#include <string>
#include <sys/types.h>

namespace kelo {

// Starts `program` without arguments in a session of its own, detached from this process's
// terminal, its output going nowhere; it keeps running after this process ends. Answers its
// process id, or -1 with `failure` set.
pid_t launchDetached(const std::string& program, std::string* failure);

// Whether a process started by launchDetached has ended (and collects it); `status` is its
// wait status then.
bool hasEnded(pid_t pid, int* status);

} // namespace kelo
