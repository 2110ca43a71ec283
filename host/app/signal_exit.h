#pragma once

#include <functional>
#include <memory>

namespace kelo {

// Leaves in order on SIGINT, SIGTERM or SIGHUP: `stop` runs on the signal thread at once,
// `exitInOrder` is queued to the GUI thread, and after a grace period the process leaves anyway.
// Once this object is gone (the resident is being torn down), a signal leaves at once: the
// signal thread and the destructor share one small state, so neither reaches a resident that is
// gone. One per process: a second one installs nothing.
class SignalExit {
public:
    SignalExit(std::function<void()> stop, std::function<void()> exitInOrder);
    ~SignalExit();
    SignalExit(const SignalExit&) = delete;
    SignalExit& operator=(const SignalExit&) = delete;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace kelo
