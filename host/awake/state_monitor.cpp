#include "awake/state_monitor.h"

#include <string>

namespace kelo {

StateMonitor::StateMonitor(std::function<bool()> readActive, EventSink& events, std::uint32_t pid)
    : readActive_(std::move(readActive)), events_(events), pid_(pid) {}

StateMonitor::~StateMonitor() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void StateMonitor::poll() {
    // readActive takes and drops the state lock; the event goes out without it.
    const bool active = readActive_();
    if (active != previous_) {
        if (active)
            events_.emitEvent(kEventRunning, std::to_string(pid_));
        else
            events_.emitEvent(kEventStopped, "null");
    }
    previous_ = active;
}

void StateMonitor::stateChanged() {
    {
        std::lock_guard lock(mutex_);
        changed_ = true;
    }
    wake_.notify_all();
}

void StateMonitor::start(std::chrono::milliseconds period) {
    if (thread_.joinable())
        return;
    thread_ = std::thread([this, period] {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point origin = Clock::now();
        poll();
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            wake_.wait(lock, [this] { return stopping_ || changed_; });
            // The grid point an unconditional poll would use, so that a change undone before it
            // still goes unseen.
            const auto due = origin + ((Clock::now() - origin) / period + 1) * period;
            if (wake_.wait_until(lock, due, [this] { return stopping_; }))
                break;
            // Cleared before reading: a change after the read reports itself again.
            changed_ = false;
            lock.unlock();
            poll();
            lock.lock();
        }
    });
}

} // namespace kelo
