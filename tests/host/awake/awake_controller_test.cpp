/*
 * Drives an AwakeController against simulated power assertions and hand-fired timers, and compares
 * three views after a call: what it returned, what status reports and what the backend still
 * holds. The fixture pins the clock, the time format and the pid, so that a whole status can be
 * compared at once. Tests that need a backend which logs, refuses, fails or blocks wrap or replace
 * the simulation with a small PowerAssertions of their own and build their own controller around
 * it. The JSON test works on plain values, and the last two tests use real threads with
 * ThreadRunTimers.
 */
#include "awake/awake_controller.h"
#include "awake/iokit_return.h"
#include "fake_run_timers.h"
#include "simulated_power_assertions.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace kelo {
namespace {

using testing::FakeRunTimers;

constexpr std::uint32_t kPid = 4242;
constexpr const char* kStartTime = "Tue, 1 Jul 2003 10:52:37 +0200";

class AwakeControllerTest : public ::testing::Test {
protected:
    AwakeControllerTest() {
        // The raw pointer is taken before ownership moves into the controller. It stays usable as
        // long as controller_ lives, which lets a test fire or inspect timers the controller owns.
        auto timers = std::make_unique<FakeRunTimers>();
        timers_ = timers.get();
        AwakeEnvironment env;
        env.now = [] { return std::time_t{1057049557}; };
        // The argument is ignored, so a status carries kStartTime whatever the clock lambda
        // returns.
        env.formatTime = [](std::time_t) { return std::string(kStartTime); };
        env.pid = kPid;
        controller_ = std::make_unique<AwakeController>(assertions_, std::move(timers), env);
    }

    // Keeps the order in which the simulation lists its holds. Callers compare without sorting, so
    // the system name has to come before the display name.
    std::vector<std::string> heldNames() const {
        std::vector<std::string> names;
        for (const auto& held : assertions_.held())
            names.push_back(held.name);
        return names;
    }

    // Declared before controller_, because members are destroyed in reverse order and the backend
    // must outlive the controller that calls it.
    SimulatedPowerAssertions assertions_;
    // Borrowed: the controller owns the object.
    FakeRunTimers* timers_ = nullptr;
    std::unique_ptr<AwakeController> controller_;
};

// The full picture of no run: the three optional members are empty too, so comparing with it also
// catches a pid, duration or start time left over from an ended run.
const AwakeStatus kInactive{false, std::nullopt, std::nullopt, std::nullopt};

TEST_F(AwakeControllerTest, StartsWithTheRequestedAssertions) {
    struct Case {
        std::optional<std::uint32_t> duration;
        bool keepDisplayOn;
        std::vector<std::string> held;
        std::size_t timers;
    };
    // A duration of 0 and no duration both run without a timer, yet the status must still tell
    // them apart as 0 and empty. 4294967295 is the largest 32-bit unsigned value and has to reach
    // the timer without wrapping.
    const Case cases[] = {
        {3600, true, {kSystemAssertionName, kDisplayAssertionName}, 1},
        {0, false, {kSystemAssertionName}, 0},
        {std::nullopt, false, {kSystemAssertionName}, 0},
        {std::nullopt, true, {kSystemAssertionName, kDisplayAssertionName}, 0},
        {4294967295u, false, {kSystemAssertionName}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration ? std::to_string(*c.duration) : "none");
        // Cancelled timers stay in the fake's list, and the cases share one controller. Without
        // clearing, the timer of the 3600 case would still be counted in the next case, which
        // expects none.
        timers_->timers.clear();
        const StartResult result = controller_->start(c.duration, c.keepDisplayOn);
        const AwakeStatus expected{true, kPid, c.duration, kStartTime};
        ASSERT_EQ(std::get<AwakeStatus>(result), expected);
        EXPECT_EQ(controller_->status(), expected);
        EXPECT_EQ(heldNames(), c.held);
        // Asserted rather than expected, so that timers[0] below is not read from an empty list.
        ASSERT_EQ(timers_->timers.size(), c.timers);
        if (c.timers == 1) {
            EXPECT_EQ(timers_->timers[0].delay.count(), *c.duration);
        }
        // An empty optional means the stop succeeded. Each case has to end inactive, or the next
        // start would be refused as AlreadyRunning.
        EXPECT_FALSE(controller_->stop().has_value());
        EXPECT_TRUE(assertions_.held().empty());
        EXPECT_EQ(controller_->status(), kInactive);
    }
}

TEST_F(AwakeControllerTest, RefusesASecondStartAndLeavesTheFirstRunAlone) {
    ASSERT_TRUE(std::holds_alternative<AwakeStatus>(controller_->start(3600, true)));
    const AwakeStatus before = controller_->status();
    // Both arguments differ from the first run's, so anything taken over from the refused start
    // would show: a duration of 10, a lost display hold or a second timer.
    const StartResult second = controller_->start(10, false);
    EXPECT_EQ(std::get<AwakeError>(second), AwakeError{AlreadyRunning{}});
    EXPECT_EQ(controller_->status(), before);
    EXPECT_EQ(assertions_.held().size(), 2u);
    EXPECT_EQ(timers_->timers.size(), 1u);
}

// Which backend calls a replacing start makes, in order: the new run's before the old run's.
struct CallLog final : PowerAssertions {
    SimulatedPowerAssertions& inner;
    std::vector<std::string> calls;
    // Empty refuses nothing, since an empty optional is unequal to any type.
    std::optional<AssertionType> refuse;
    explicit CallLog(SimulatedPowerAssertions& i) : inner(i) {}
    CreateResult create(AssertionType type, const std::string& name) override {
        // Logged before the refusal is decided, so a refused attempt appears in the list as well.
        calls.push_back("create " + name);
        if (refuse == type)
            return iokit::kNotPermitted;
        return inner.create(type, name);
    }
    ReturnCode release(AssertionId id) override {
        calls.push_back("release " + std::to_string(id));
        return inner.release(id);
    }
};

TEST_F(AwakeControllerTest, AReplacingStartHoldsTheNewRunBeforeGivingBackTheOld) {
    CallLog log(assertions_);
    // A separate controller is needed because the fixture's one already talks to assertions_
    // directly and would bypass the log.
    auto timers = std::make_unique<FakeRunTimers>();
    FakeRunTimers& fired = *timers;
    AwakeController controller(log, std::move(timers));
    ASSERT_TRUE(std::holds_alternative<AwakeStatus>(controller.start(7200, true)));
    // Drops the first run's two creations, so that the list compared below holds the replacing
    // start's calls alone.
    log.calls.clear();

    const StartResult replaced = controller.start(600, false, WhileRunning::Replace);
    ASSERT_TRUE(std::holds_alternative<AwakeStatus>(replaced));
    EXPECT_EQ(std::get<AwakeStatus>(replaced).duration, 600u);
    // Ids 1 and 2 are the first run's system and display holds; the new system hold gets id 3 and
    // stays. Creating it before the releases leaves no moment without a system hold. The old
    // display hold goes as well, because the new run did not ask for one.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"create " + std::string(kSystemAssertionName),
                                                   "release 1", "release 2"}));
    EXPECT_EQ(heldNames(), std::vector<std::string>{kSystemAssertionName});
    // The old run's timer no longer ends anything; the new one's does.
    ASSERT_EQ(fired.timers.size(), 2u);
    // The list keeps both timers in the order they were set: index 0 belongs to the 7200 run and
    // index 1 to the 600 run. Firing index 0 although it is cancelled plays a callback that was
    // already on its way.
    EXPECT_TRUE(fired.timers[0].cancelled);
    fired.fire(0);
    EXPECT_TRUE(controller.isActive());
    fired.fire(1);
    EXPECT_FALSE(controller.isActive());
    EXPECT_TRUE(assertions_.held().empty());
}

TEST_F(AwakeControllerTest, ARefusedReplacingStartLeavesTheRunningRunAsItWas) {
    // The system hold refused, or the display hold refused after the system one was granted.
    for (const AssertionType refused :
         {AssertionType::PreventUserIdleSystemSleep, AssertionType::PreventUserIdleDisplaySleep}) {
        // Built anew for each refused type, so that ids start from 1 and the first run is granted
        // both times.
        SimulatedPowerAssertions assertions;
        CallLog log(assertions);
        auto timers = std::make_unique<FakeRunTimers>();
        FakeRunTimers& fired = *timers;
        AwakeController controller(log, std::move(timers));
        ASSERT_TRUE(std::holds_alternative<AwakeStatus>(controller.start(7200, false)));
        const AwakeStatus before = controller.status();
        // Set after the first start, which must succeed. The replacing start asks for the display
        // too, so the second pass gets as far as the display request.
        log.refuse = refused;

        const StartResult result = controller.start(60, true, WhileRunning::Replace);
        EXPECT_EQ(std::get<AwakeError>(result),
                  AwakeError{AssertionCreationFailed{iokit::kNotPermitted}});
        EXPECT_EQ(controller.status(), before);
        // When the display is refused, the replacing start already has a system hold with id 2.
        // One remaining hold with id 1 shows that the new hold was given back and not the old one.
        ASSERT_EQ(assertions.held().size(), 1u);
        EXPECT_EQ(assertions.held()[0].id, 1u); // the old run's own hold
        // A second entry would mean that the refused start had set its own 60 second timer.
        ASSERT_EQ(fired.timers.size(), 1u);
        EXPECT_FALSE(fired.timers[0].cancelled);
        fired.fire(0); // and its own end still comes
        EXPECT_FALSE(controller.isActive());
    }
}

TEST_F(AwakeControllerTest, StopWhileInactiveIsNotRunning) {
    EXPECT_EQ(controller_->stop(), AwakeError{NotRunning{}});
    // The refusal comes from the controller's own state, without a call to the backend.
    EXPECT_EQ(assertions_.releaseCalls(), 0);
}

TEST_F(AwakeControllerTest, RefusedSystemAssertionChangesNothing) {
    // Refuses one creation and then grants again. A controller that went on to the display would
    // therefore succeed there, which is why the create count is checked as well as the error.
    assertions_.refuseNextCreate(iokit::kNotPermitted);
    const StartResult result = controller_->start(60, true);
    EXPECT_EQ(std::get<AwakeError>(result),
              AwakeError{AssertionCreationFailed{iokit::kNotPermitted}});
    EXPECT_EQ(assertions_.createCalls(), 1); // no display assertion attempted
    EXPECT_EQ(controller_->status(), kInactive);
    EXPECT_TRUE(timers_->timers.empty());
}

TEST_F(AwakeControllerTest, RefusedDisplayAssertionReleasesTheSystemOne) {
    // The simulated backend refuses the second creation only.
    struct RefuseDisplay final : PowerAssertions {
        SimulatedPowerAssertions& inner;
        explicit RefuseDisplay(SimulatedPowerAssertions& i) : inner(i) {}
        CreateResult create(AssertionType type, const std::string& name) override {
            // Chosen by type, so the system request goes through and leaves a hold that the failed
            // start has to undo.
            if (type == AssertionType::PreventUserIdleDisplaySleep)
                return iokit::kUnsupported;
            return inner.create(type, name);
        }
        ReturnCode release(AssertionId id) override { return inner.release(id); }
    } refusing(assertions_);
    AwakeController controller(refusing, std::make_unique<FakeRunTimers>());

    const StartResult result = controller.start(3600, true);
    EXPECT_EQ(std::get<AwakeError>(result),
              AwakeError{AssertionCreationFailed{iokit::kUnsupported}});
    EXPECT_TRUE(assertions_.held().empty());
    // An empty held list would also result if the system hold had never been created. The count of
    // 1 shows it was created and then given back.
    EXPECT_EQ(assertions_.releaseCalls(), 1);
    EXPECT_EQ(controller.status(), kInactive);
    EXPECT_EQ(controller.stop(), AwakeError{NotRunning{}});
}

TEST_F(AwakeControllerTest, ReleaseFailuresAreReportedButTheStateIsInactive) {
    // Assertion ids are handed out from 1: the system assertion is 1, the display one 2.
    struct Case {
        bool keepDisplayOn;
        int failingRelease; // 1 = first release (system), 2 = second (display)
        AwakeError expected;
    };
    const Case cases[] = {
        {false, 1, AssertionReleaseFailed{1, iokit::kError}},
        {true, 1, AssertionReleaseFailed{1, iokit::kError}},
        {true, 2, AssertionReleaseFailed{2, iokit::kError}},
    };
    for (const Case& c : cases) {
        // A fresh simulation for each case, because the expected errors name ids counted from 1.
        SimulatedPowerAssertions assertions;
        struct FailNth final : PowerAssertions {
            SimulatedPowerAssertions& inner;
            int failing;
            int releases = 0;
            FailNth(SimulatedPowerAssertions& i, int n) : inner(i), failing(n) {}
            CreateResult create(AssertionType type, const std::string& name) override {
                return inner.create(type, name);
            }
            ReturnCode release(AssertionId id) override {
                // The inner release runs first, so the simulated hold is gone even when a failure
                // is reported. The count is raised before the comparison, which makes failing
                // 1-based: with failing at 2, id 1 passes its own code through and id 2 returns
                // kError.
                const ReturnCode code = inner.release(id);
                return ++releases == failing ? iokit::kError : code;
            }
        } backend(assertions, c.failingRelease);
        AwakeController controller(backend, std::make_unique<FakeRunTimers>());
        ASSERT_TRUE(
            std::holds_alternative<AwakeStatus>(controller.start(std::nullopt, c.keepDisplayOn)));
        EXPECT_EQ(controller.stop(), c.expected);
        EXPECT_FALSE(controller.isActive());
        EXPECT_EQ(controller.stop(), AwakeError{NotRunning{}}); // never retried
    }
}

TEST_F(AwakeControllerTest, DisplayFailureWinsWhenBothReleasesFail) {
    struct FailAll final : PowerAssertions {
        SimulatedPowerAssertions& inner;
        explicit FailAll(SimulatedPowerAssertions& i) : inner(i) {}
        CreateResult create(AssertionType type, const std::string& name) override {
            return inner.create(type, name);
        }
        ReturnCode release(AssertionId id) override {
            inner.release(id);
            // Each id has its own code, so the result shows that both id and code come from the
            // display release, although the system release failed first.
            return id == 1 ? iokit::kError : iokit::kNotPermitted;
        }
    } backend(assertions_);
    AwakeController controller(backend, std::make_unique<FakeRunTimers>());
    ASSERT_TRUE(std::holds_alternative<AwakeStatus>(controller.start(std::nullopt, true)));
    const AwakeError expected = AssertionReleaseFailed{2, iokit::kNotPermitted};
    EXPECT_EQ(controller.stop(), expected);
}

TEST_F(AwakeControllerTest, RunTimerEndsItsRun) {
    ASSERT_TRUE(std::holds_alternative<AwakeStatus>(controller_->start(5, true)));
    // Runs the timer's callback at once, so the test does not wait out the 5 seconds.
    timers_->fire(0);
    EXPECT_EQ(controller_->status(), kInactive);
    EXPECT_TRUE(assertions_.held().empty());
}

TEST_F(AwakeControllerTest, RunTimerOfAnEndedRunLeavesALaterRunAlone) {
    ASSERT_TRUE(std::holds_alternative<AwakeStatus>(controller_->start(600, false)));
    EXPECT_FALSE(controller_->stop().has_value());
    EXPECT_TRUE(timers_->timers[0].cancelled);
    // A run without a duration sets no timer, so index 0 is still the first run's. If the state
    // turned inactive below, the stale callback would be the cause.
    ASSERT_TRUE(std::holds_alternative<AwakeStatus>(controller_->start(std::nullopt, false)));
    timers_->fire(0); // the old timer lost the race against the stop
    EXPECT_TRUE(controller_->isActive());
}

TEST_F(AwakeControllerTest, ResetReleasesWhateverIsHeld) {
    ASSERT_TRUE(std::holds_alternative<AwakeStatus>(controller_->start(60, true)));
    controller_->reset();
    EXPECT_TRUE(assertions_.held().empty());
    EXPECT_EQ(controller_->status(), kInactive);
    controller_->reset(); // nothing held: nothing released
    // The two calls are the system and display holds given back by the first reset; the second
    // reset adds none.
    EXPECT_EQ(assertions_.releaseCalls(), 2);
}

TEST_F(AwakeControllerTest, TellsItsListenerEachTimeTheStateTurns) {
    std::vector<bool> seen; // whether the state was active at each call
    controller_->setActivityListener([&] {
        // Called under the state lock: read the held assertions, not the controller.
        seen.push_back(!assertions_.held().empty());
    });
    controller_->stop(); // not running: nothing turns
    assertions_.refuseNextCreate(iokit::kNotPermitted);
    controller_->start(60, true); // refused: nothing turns
    ASSERT_TRUE(std::holds_alternative<AwakeStatus>(controller_->start(5, false)));
    controller_->start(std::nullopt, false); // refused: nothing turns
    timers_->fire(0);                        // the run timer ends it
    ASSERT_TRUE(std::holds_alternative<AwakeStatus>(controller_->start(std::nullopt, true)));
    controller_->reset();
    controller_->reset(); // nothing held: nothing turns
    // One entry for each real turn: the 5 second start, its timer, the start without a duration,
    // and the first reset.
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false}));

    // An empty function takes the listener away. The old one refers to seen, a local that is
    // destroyed before the fixture's controller.
    controller_->setActivityListener({});
    ASSERT_TRUE(std::holds_alternative<AwakeStatus>(controller_->start(std::nullopt, false)));
    EXPECT_EQ(seen.size(), 4u);
}

TEST(AwakeJson, MembersInTheirFixedOrder) {
    // Absent values are written as null and not left out. A duration of 0 in the next check has to
    // stay the number 0.
    EXPECT_EQ(toJson(AwakeStatus{}),
              R"({"running":false,"pid":null,"duration":null,"starttime":null})");
    EXPECT_EQ(
        toJson(AwakeStatus{true, 7u, 0u, std::string(kStartTime)}),
        R"({"running":true,"pid":7,"duration":0,"starttime":"Tue, 1 Jul 2003 10:52:37 +0200"})");
    // Errors without data become a bare string; errors with data become an object with the error's
    // name as its one key.
    EXPECT_EQ(toJson(AwakeError{AlreadyRunning{}}), R"("AlreadyRunning")");
    EXPECT_EQ(toJson(AwakeError{NotRunning{}}), R"("NotRunning")");
    // Codes are written as signed 32-bit decimals: the bits 0xE00002E2 read as signed give
    // -536870174.
    EXPECT_EQ(toJson(AwakeError{AssertionCreationFailed{iokit::kNotPermitted}}),
              R"({"AssertionCreationFailed":{"code":-536870174}})");
    EXPECT_EQ(toJson(AwakeError{AssertionReleaseFailed{3, iokit::kError}}),
              R"({"AssertionReleaseFailed":{"id":3,"code":-536870212}})");
}

// Many threads start, stop and read at once; every assertion created is released exactly
// once. Run under ThreadSanitizer in CI.
TEST(AwakeControllerThreads, QuestionsDoNotWaitForAStartHeldUpByTheService) {
    // A power service that takes its time: create waits until the test lets it go.
    struct Gated final : PowerAssertions {
        std::mutex mutex;
        std::condition_variable changed;
        // Both flags are guarded by mutex and announced through the same condition variable:
        // entered tells the test that create was reached, open tells create to return.
        bool entered = false;
        bool open = false;
        CreateResult create(AssertionType, const std::string&) override {
            std::unique_lock lock(mutex);
            entered = true;
            changed.notify_all();
            // Waiting gives up the mutex, which lets the test lock it to read entered and set
            // open. The predicate covers a spurious wake-up and an open set beforehand.
            changed.wait(lock, [this] { return open; });
            return AssertionId{1};
        }
        ReturnCode release(AssertionId) override { return 0; }
    } gated;
    AwakeController controller(gated, std::make_unique<ThreadRunTimers>());
    std::thread starter([&controller] { controller.start(60, false); });
    {
        std::unique_lock lock(gated.mutex);
        // Without this wait the questions below could be asked before the start had begun, and the
        // test would prove nothing.
        gated.changed.wait(lock, [&gated] { return gated.entered; });
    }
    // Answered while the start is still inside the service (no deadlock, not yet running).
    EXPECT_EQ(controller.status(), (AwakeStatus{}));
    // The gate is opened further down on this same thread, so a controller that kept its state
    // locked during create would hang here instead of failing a check.
    EXPECT_FALSE(controller.isActive());
    {
        std::lock_guard lock(gated.mutex);
        // Set under the mutex, so the change cannot fall between create's check of open and its
        // going to sleep, where the notification would be lost.
        gated.open = true;
    }
    gated.changed.notify_all();
    // After the join the start has returned, so the run must be visible.
    starter.join();
    EXPECT_TRUE(controller.isActive());
    EXPECT_EQ(controller.status().duration, std::optional<std::uint32_t>{60});
}

TEST(AwakeControllerThreads, ConcurrentCallsKeepTheStateConsistent) {
    SimulatedPowerAssertions assertions;
    AwakeController controller(assertions, std::make_unique<ThreadRunTimers>());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&controller, t] {
            for (int i = 0; i < 200; ++i) {
                // Adding t shifts the threads against each other: at i = 0 thread 0 starts with
                // the display, thread 1 stops, thread 2 reads the status and thread 3 starts with
                // a duration.
                switch ((i + t) % 4) {
                case 0:
                    // Results are ignored throughout the loop, since whether a start is refused or
                    // a stop finds a run depends on how the threads interleave.
                    controller.start(std::nullopt, true);
                    break;
                case 1:
                    controller.stop();
                    break;
                case 2:
                    controller.status();
                    break;
                default:
                    controller.start(3600, false);
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // The last start may have left a run active. Ending it after the joins makes the two counts
    // comparable.
    controller.stop();
    EXPECT_TRUE(assertions.held().empty());
    EXPECT_EQ(assertions.createCalls(), assertions.releaseCalls());
}

} // namespace
} // namespace kelo
