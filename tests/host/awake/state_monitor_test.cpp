#include "awake/state_monitor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kelo {
namespace {

struct RecordingSink final : EventSink {
    std::mutex mutex;
    std::condition_variable emitted;
    std::vector<std::pair<std::string, std::string>> events;
    void emitEvent(const std::string& name, const std::string& payload) override {
        {
            std::lock_guard lock(mutex);
            events.emplace_back(name, payload);
        }
        emitted.notify_all();
    }
};

TEST(StateMonitor, AnnouncesEachChangeItSees) {
    using Events = std::vector<std::pair<std::string, std::string>>;
    const std::pair<std::string, std::string> running{"caffeinate-running", "77"};
    const std::pair<std::string, std::string> stopped{"caffeinate-stopped", "null"};
    struct Case {
        const char* name;
        std::vector<bool> polls; // the state read at each poll
        Events expected;
    };
    const Case cases[] = {
        {"inactive from the start: nothing", {false, false, false}, {}},
        {"start then stop", {false, true, true, false}, {running, stopped}},
        {"active at the first poll", {true}, {running}},
        // A stop and a new start between two polls are never seen.
        {"stop and start between polls", {true, true, true}, {running}},
        {"flapping", {true, false, true}, {running, stopped, running}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        std::size_t next = 0;
        StateMonitor monitor([&] { return c.polls.at(next++); }, sink, 77);
        for (std::size_t i = 0; i < c.polls.size(); ++i)
            monitor.poll();
        EXPECT_EQ(sink.events, c.expected);
    }
}

// The thread's first poll runs at once; destroying the monitor ends the thread even while it
// waits for a grid point far away, and no poll runs after that.
TEST(StateMonitor, ThreadPollsAtOnceAndEndsWhenDestroyed) {
    // Shared with the thread that destroys the monitor, which may outlive a failed test.
    struct Seen {
        RecordingSink sink;
        std::atomic<int> reads{0};
        std::promise<void> destroyed;
    };
    auto seen = std::make_shared<Seen>();
    auto monitor =
        std::make_unique<StateMonitor>([seen] { return ++seen->reads, true; }, seen->sink, 1);
    monitor->start(std::chrono::hours(1));
    {
        std::unique_lock lock(seen->sink.mutex);
        ASSERT_TRUE(seen->sink.emitted.wait_for(lock, std::chrono::seconds(10),
                                                [&] { return !seen->sink.events.empty(); }));
        EXPECT_EQ(seen->sink.events,
                  (std::vector<std::pair<std::string, std::string>>{{"caffeinate-running", "1"}}));
    }
    monitor->stateChanged(); // the next poll is an hour away

    // Destroyed on a thread of its own, so that a destructor that waits for the grid point
    // fails the test instead of hanging it.
    std::future<void> destroyed = seen->destroyed.get_future();
    std::thread([monitor = std::move(monitor), seen]() mutable {
        monitor.reset();
        seen->destroyed.set_value();
    }).detach();
    ASSERT_EQ(destroyed.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(seen->reads.load(), 1);
}

// The thread polls at once, then only on the grid points after a reported change: a state
// that stays as it is costs no reads.
TEST(StateMonitor, ThreadReadsOnlyAfterAReportedChange) {
    RecordingSink sink;
    std::atomic<bool> active{false};
    std::atomic<int> reads{0};
    StateMonitor monitor([&] { return ++reads, active.load(); }, sink, 9);
    monitor.start(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // ten periods, no change
    EXPECT_LE(reads.load(), 1);

    active = true;
    monitor.stateChanged();
    std::unique_lock lock(sink.mutex);
    ASSERT_TRUE(sink.emitted.wait_for(lock, std::chrono::seconds(10),
                                      [&] { return !sink.events.empty(); }));
    EXPECT_EQ(sink.events.front(),
              (std::pair<std::string, std::string>{"caffeinate-running", "9"}));
    EXPECT_EQ(reads.load(), 2); // the read at start and the one after the change
}

TEST(StateMonitor, ThreadMissesAChangeUndoneBeforeTheNextPoll) {
    RecordingSink sink;
    std::atomic<bool> active{false};
    StateMonitor monitor([&] { return active.load(); }, sink, 9);
    monitor.start(std::chrono::milliseconds(500));
    active = true; // a start and a stop, both reported, inside one period
    monitor.stateChanged();
    active = false;
    monitor.stateChanged();
    active = true;
    monitor.stateChanged();
    std::unique_lock lock(sink.mutex);
    ASSERT_TRUE(sink.emitted.wait_for(lock, std::chrono::seconds(10),
                                      [&] { return !sink.events.empty(); }));
    lock.unlock();
    active = false; // now left as it is
    monitor.stateChanged();
    lock.lock();
    ASSERT_TRUE(sink.emitted.wait_for(lock, std::chrono::seconds(10),
                                      [&] { return sink.events.size() == 2; }));
    EXPECT_EQ(sink.events, (std::vector<std::pair<std::string, std::string>>{
                               {"caffeinate-running", "9"}, {"caffeinate-stopped", "null"}}));
}

} // namespace
} // namespace kelo
