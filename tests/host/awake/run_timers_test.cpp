#include "awake/run_timers.h"

#include <gtest/gtest.h>

#include <future>

namespace kelo {
namespace {

TEST(ThreadRunTimers, FiresAfterItsDelay) {
    ThreadRunTimers timers;
    std::promise<void> fired;
    timers.start(std::chrono::seconds(0), [&] { fired.set_value(); });
    fired.get_future().get();
}

TEST(ThreadRunTimers, CancelledTimersNeverFireAndTheirThreadsEnd) {
    std::atomic<int> fired{0};
    {
        ThreadRunTimers timers;
        timers.start(std::chrono::hours(1), [&] { ++fired; });
        timers.start(std::chrono::seconds(4294967295u), [&] { ++fired; });
        timers.cancelAll();
        // A timer started after the cancel is alive and fires.
        std::promise<void> later;
        timers.start(std::chrono::seconds(0), [&] { later.set_value(); });
        later.get_future().get();
    } // the destructor waits for every thread: a sleeping one would hang here
    EXPECT_EQ(fired.load(), 0);
}

TEST(ThreadRunTimers, DestructionWithdrawsPendingTimers) {
    std::atomic<bool> fired{false};
    {
        ThreadRunTimers timers;
        timers.start(std::chrono::hours(24), [&] { fired = true; });
    }
    EXPECT_FALSE(fired.load());
}

} // namespace
} // namespace kelo
