/*
 * Checks over real threads that calls named for the reading thread are answered while a slow call
 * blocks the worker, and that finishPendingCalls returns only after calls already under way. Each
 * test registers handlers on the facade's call table, assigns them to a thread, then makes calls
 * that return futures. A Gate holds a handler at a known point, so the order of events is set by
 * the test and not by luck.
 */
#include "calls/call_facade.h"

#include <QFuture>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kelo {
namespace {

// A gate a call waits at until the test opens it.
class Gate {
public:
    // The predicate covers a gate opened before anyone waits, and spurious wake-ups: open_ stays
    // true once set, so later waiters pass straight through.
    void wait() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

TEST(CallFacade, AnswersReadsWhileTheWorkerWaitsOnASlowCall) {
    CallFacade facade;
    Gate gate;
    std::atomic<int> reads = 0;
    // The handlers hold references to gate and reads, which are declared after the facade and so
    // destroyed before it. No call may still be running when the test returns.
    facade.calls().add("slow", [&gate](const CallArguments&) {
        gate.wait();
        return nlohmann::json("slow");
    });
    facade.calls().add("read", [&reads](const CallArguments&) { return nlohmann::json(++reads); });
    facade.answerOffGuiThread({"slow"});
    facade.answerOnReadingThread({"read"});

    QFuture<QString> slow = facade.call("slow", "{}");
    QFuture<QString> first = facade.call("read", "{}");
    QFuture<QString> second = facade.call("read", "{}");
    // The reads come back, in order, while the slow call still waits (a bounded look, so that
    // reads queued behind it fail the test instead of hanging it).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!second.isFinished() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // FAIL leaves the test at once, so the gate is opened first; otherwise the slow handler would
    // stay blocked on a gate that is being destroyed.
    if (!second.isFinished()) {
        gate.open();
        FAIL() << "the reads waited for the slow call";
    }
    EXPECT_EQ(first.result(), R"({"ok":true,"value":1})");
    EXPECT_EQ(second.result(), R"({"ok":true,"value":2})");
    EXPECT_FALSE(slow.isFinished());

    gate.open();
    facade.finishPendingCalls();
    EXPECT_EQ(slow.result(), R"({"ok":true,"value":"slow"})");
}

TEST(CallFacade, WaitsForTheReadsStillOnTheirWayBeforeWhatTheyUseGoesAway) {
    CallFacade facade;
    Gate gate;
    std::atomic<bool> done = false;
    facade.calls().add("read", [&](const CallArguments&) {
        gate.wait();
        done = true;
        return nlohmann::json(nullptr);
    });
    facade.answerOnReadingThread({"read"});
    QFuture<QString> read = facade.call("read", "{}");
    // The 50 ms delay lets finishPendingCalls begin while the read is still held at the gate. If
    // it returned without waiting, done would still be false at the check below.
    std::thread opener([&gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.open();
    });
    facade.finishPendingCalls();
    EXPECT_TRUE(done);
    opener.join();
}

} // namespace
} // namespace kelo
