#pragma once

#include "core/event_sink.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace kelo {

inline constexpr const char* kEventRunning = "caffeinate-running";
inline constexpr const char* kEventStopped = "caffeinate-stopped";

// Polls whether the awake state is active, once per period, and announces each change it sees.
// Changes that come and go between two polls are not seen, by design. A poll that nothing
// reported a change before could only read the previous value again, so it is skipped: the
// polls that do run fall on the same once-per-period grid, and an unchanged state costs no
// wake-ups at all.
class StateMonitor {
public:
    StateMonitor(std::function<bool()> readActive, EventSink& events, std::uint32_t pid);
    ~StateMonitor(); // stops the polling thread

    // One poll: read the state and emit an event if it differs from the previous poll.
    void poll();
    // Polls on a thread of its own, at once and then on a grid of periods, until destruction.
    void start(std::chrono::milliseconds period = std::chrono::seconds(1));
    // The state may have changed: the next poll on the grid runs. Cheap and never blocks long,
    // so it may be called under the state lock.
    void stateChanged();

private:
    std::function<bool()> readActive_;
    EventSink& events_;
    std::uint32_t pid_;
    bool previous_ = false;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool changed_ = false;
    std::thread thread_;
};

} // namespace kelo
