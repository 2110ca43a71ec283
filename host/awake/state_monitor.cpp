#include "state_monitor.h"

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

void StateMonitor::start(std::chrono::milliseconds period) {
    if (thread_.joinable())
        return;
    thread_ = std::thread([this, period] {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            lock.unlock();
            poll();
            lock.lock();
            wake_.wait_for(lock, period, [this] { return stopping_; });
        }
    });
}

} // namespace kelo
