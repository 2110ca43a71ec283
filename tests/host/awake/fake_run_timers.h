#pragma once

#include "awake/run_timers.h"

#include <mutex>
#include <vector>

namespace kelo::testing {

// Timers that fire only when the test says so.
class FakeRunTimers final : public RunTimers {
public:
    struct Timer {
        std::chrono::seconds delay;
        std::function<void()> fire;
        bool cancelled = false;
    };

    void start(std::chrono::seconds delay, std::function<void()> fire) override {
        std::lock_guard lock(mutex);
        timers.push_back({delay, std::move(fire), false});
    }
    void cancelAll() override {
        std::lock_guard lock(mutex);
        for (Timer& timer : timers)
            timer.cancelled = true;
    }
    // Fires timer `index` as its thread would, even if it was cancelled: a timer can lose
    // the race against a stop.
    void fire(std::size_t index) {
        std::function<void()> fn;
        {
            std::lock_guard lock(mutex);
            fn = timers.at(index).fire;
        }
        fn();
    }

    std::mutex mutex;
    std::vector<Timer> timers;
};

} // namespace kelo::testing
