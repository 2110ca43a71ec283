#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace kelo {

// One-shot timers that end timed runs. Each fires once after its delay unless cancelled.
class RunTimers {
public:
    virtual ~RunTimers() = default;
    virtual void start(std::chrono::seconds delay, std::function<void()> fire) = 0;
    // Withdraws every timer that has not fired yet.
    virtual void cancelAll() = 0;
};

// A thread per timer, sleeping on the monotonic clock. A cancelled timer's thread wakes and
// ends at once, so a long run that was stopped early leaves no sleeping thread behind.
class ThreadRunTimers final : public RunTimers {
public:
    ThreadRunTimers();
    ~ThreadRunTimers() override; // cancels and waits for every timer thread
    void start(std::chrono::seconds delay, std::function<void()> fire) override;
    void cancelAll() override;

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        std::uint64_t epoch = 0;
        int threads = 0;
        bool shuttingDown = false;
    };
    std::shared_ptr<Shared> shared_;
};

} // namespace kelo
