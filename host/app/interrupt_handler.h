#pragma once

#include <functional>

namespace kelo {

// Runs onInterrupt once, on a dedicated thread, when SIGINT, SIGTERM or SIGHUP arrives. The signal
// handler itself only posts a semaphore, the one thing that is safe there. Returns false if it
// could not install itself; the caller carries on without it.
bool installInterruptHandler(std::function<void()> onInterrupt);

} // namespace kelo
