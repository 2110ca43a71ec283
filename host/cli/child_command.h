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

// How a command ended: `exitStatus` is its exit status, 128+N when signal N ended it (then
// `signal` is N, else 0), or 126/127 when it could not start.
struct ChildEnding {
    int exitStatus = 0;
    int signal = 0;
};

// Runs `path` with `arguments` (the first being the name it was called by) and waits for it,
// passing SIGINT, SIGTERM, SIGHUP and SIGQUIT sent to this process on to it, also those that
// come while it is being started. `failure` is set when it could not start.
ChildEnding runForwardingSignals(const std::string& path, const std::vector<std::string>& arguments,
                                 std::string* failure);

// Ends this process by `signal`, as a command that died of it would (without a core file), so
// a shell sees why (and stops its loop on an interrupt). Returns only if the signal does not end
// a process.
void endBySignal(int signal);

} // namespace kelo
