#pragma once

#include <string>
#include <vector>

namespace kelo {

// A program found the way a shell finds it: as given when the name holds a slash, else in
// PATH. `exitStatus` is 0 when `path` can be run, else 127 (not found) or 126 (cannot be run)
// with `message` saying why.
struct CommandLookup {
    std::string path;
    int exitStatus = 0;
    std::string message;
};

CommandLookup lookupCommand(const std::string& name);

// Runs `path` with `arguments` (the first being the name it was called by) and waits for it,
// passing SIGINT, SIGTERM, SIGHUP and SIGQUIT sent to this process on to it. Answers its exit
// status, 128+N when signal N ended it, or 126/127 with `failure` set when it could not start.
int runForwardingSignals(const std::string& path, const std::vector<std::string>& arguments,
                         std::string* failure);

} // namespace kelo
