#pragma once

#include "../bridge/event_sink.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace kelo {

inline constexpr const char* kEventRunning = "caffeinate-running";
inline constexpr const char* kEventStopped = "caffeinate-stopped";

// Polls whether the awake state is active and announces each change it sees. Changes that
// come and go between two polls are not seen, by design.
class StateMonitor {
public:
    StateMonitor(std::function<bool()> readActive, EventSink& events, std::uint32_t pid);
    ~StateMonitor(); // stops the polling thread

    // One poll: read the state and emit an event if it differs from the previous poll.
    void poll();
    // Polls on a thread of its own, once per period, until destruction.
    void start(std::chrono::milliseconds period = std::chrono::seconds(1));

private:
    std::function<bool()> readActive_;
    EventSink& events_;
    std::uint32_t pid_;
    bool previous_ = false;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace kelo
