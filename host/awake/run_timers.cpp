#include "awake/run_timers.h"

#include <thread>

namespace kelo {

ThreadRunTimers::ThreadRunTimers() : shared_(std::make_shared<Shared>()) {}

ThreadRunTimers::~ThreadRunTimers() {
    std::unique_lock lock(shared_->mutex);
    shared_->shuttingDown = true;
    ++shared_->epoch;
    shared_->changed.notify_all();
    shared_->changed.wait(lock, [this] { return shared_->threads == 0; });
}

void ThreadRunTimers::start(std::chrono::seconds delay, std::function<void()> fire) {
    std::uint64_t epoch = 0;
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->shuttingDown)
            return;
        epoch = shared_->epoch;
        ++shared_->threads;
    }
    const auto deadline = std::chrono::steady_clock::now() + delay;
    std::thread([shared = shared_, epoch, deadline, fire = std::move(fire)] {
        std::unique_lock lock(shared->mutex);
        // wait_until resumes after spurious wake-ups with whatever time is left.
        const bool cancelled =
            shared->changed.wait_until(lock, deadline, [&] { return shared->epoch != epoch; });
        lock.unlock();
        if (!cancelled)
            fire();
        lock.lock();
        --shared->threads;
        shared->changed.notify_all();
    }).detach();
}

void ThreadRunTimers::cancelAll() {
    std::lock_guard lock(shared_->mutex);
    ++shared_->epoch;
    shared_->changed.notify_all();
}

} // namespace kelo
