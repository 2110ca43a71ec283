#include "awake/state_monitor.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <vector>

namespace kelo {
namespace {

struct RecordingSink final : EventSink {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> events;
    void emitEvent(const std::string& name, const std::string& payload) override {
        std::lock_guard lock(mutex);
        events.emplace_back(name, payload);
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

} // namespace
} // namespace kelo
