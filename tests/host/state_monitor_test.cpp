#include "state_monitor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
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

TEST(StateMonitor, ThreadPollsUntilDestroyed) {
    RecordingSink sink;
    std::atomic<bool> active{true};
    std::promise<void> announced;
    struct Once final : EventSink {
        std::promise<void>& done;
        explicit Once(std::promise<void>& d) : done(d) {}
        void emitEvent(const std::string&, const std::string&) override { done.set_value(); }
    } once(announced);
    {
        StateMonitor monitor([&] { return active.load(); }, once, 1);
        monitor.start(std::chrono::milliseconds(10));
        announced.get_future().get();
    } // joins the polling thread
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
