#pragma once

#include <chrono>
#include <mutex>

namespace kelo {

// A clock that does not jump with wall-clock changes.
class MonotonicClock {
public:
    using time_point = std::chrono::steady_clock::time_point;
    virtual ~MonotonicClock() = default;
    virtual time_point now() const = 0;
};

class SteadyClock final : public MonotonicClock {
public:
    time_point now() const override { return std::chrono::steady_clock::now(); }
};

// A clock that moves only when told to; it may also be set back to test a clock that does.
class ManualClock final : public MonotonicClock {
public:
    time_point now() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void advance(std::chrono::steady_clock::duration by) {
        std::lock_guard lock(mutex_);
        now_ += by;
    }

private:
    mutable std::mutex mutex_;
    time_point now_{std::chrono::hours(1)};
};

} // namespace kelo
