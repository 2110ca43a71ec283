/*
 * Checks that the person's run, kept by AwakeController, and the commands' holds, kept by
 * CommandHolds, can share one set of power assertions without disturbing each other. A hold is
 * taken under an id chosen by the caller and released by that id, and the backend's held names
 * then show whose assertions remain. The main test walks a table of step sequences on fresh
 * objects for each case; the others use the fixture to cover equal names, refusals, reused ids and
 * destruction of the set.
 */
#include "awake/awake_controller.h"
#include "awake/command_holds.h"
#include "awake/iokit_return.h"
#include "fake_run_timers.h"
#include "simulated_power_assertions.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kelo {
namespace {

using testing::FakeRunTimers;

const std::string kRunSystem = kSystemAssertionName;
const std::string kRunDisplay = kDisplayAssertionName;
// Command assertions carry the command's name behind a prefix. Two holds of the same command thus
// have equal assertion names and are told apart by id.
std::string commandSystem(const std::string& name) {
    return kCommandSystemAssertionPrefix + name;
}
std::string commandDisplay(const std::string& name) {
    return kCommandDisplayAssertionPrefix + name;
}

// The person's run and the commands' holds on one set of power assertions, as in the resident.
class HoldSetTest : public ::testing::Test {
protected:
    HoldSetTest() {
        auto timers = std::make_unique<FakeRunTimers>();
        // Borrowed before the move below hands the timers to the controller.
        timers_ = timers.get();
        run_ = std::make_unique<AwakeController>(assertions_, std::move(timers));
    }

    // Sorted, because the run and the commands take their assertions in varying order and these
    // tests care about which are held, not when they were taken.
    std::vector<std::string> held() const {
        std::vector<std::string> names;
        for (const auto& assertion : assertions_.held())
            names.push_back(assertion.name);
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::vector<std::string> sorted(std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    }
    // Left unsorted on purpose of the comparison: the expected lists give the holds in the order
    // they were taken.
    std::vector<std::string> listed() const {
        std::vector<std::string> names;
        for (const auto& hold : holds_.list())
            names.push_back(hold.name);
        return names;
    }

    // Must stay the first of these members: holds_ is initialised from it, and both users are
    // destroyed before it.
    SimulatedPowerAssertions assertions_;
    FakeRunTimers* timers_ = nullptr;
    std::unique_ptr<AwakeController> run_;
    CommandHolds holds_{assertions_};
};

// Each step ends or starts one holder; the others keep exactly what they held.
TEST_F(HoldSetTest, EachHolderEndsOnItsOwn) {
    enum class Step { PersonStarts, PersonReplaces, PersonStops, RunTimeUp, MakeEnds, SleepEnds };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        // Compared after sorting both sides, whereas listed below has to match in order.
        std::vector<std::string> held;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        {"the person stops while two commands run",
         {Step::PersonStarts, Step::PersonStops},
         {commandSystem("make"), commandDisplay("make"), commandSystem("sleep")},
         {"make", "sleep"}},
        {"the person's run ends by its time",
         {Step::PersonStarts, Step::RunTimeUp},
         {commandSystem("make"), commandDisplay("make"), commandSystem("sleep")},
         {"make", "sleep"}},
        {"the person starts anew",
         {Step::PersonStarts, Step::PersonReplaces},
         {kRunSystem, commandSystem("make"), commandDisplay("make"), commandSystem("sleep")},
         {"make", "sleep"}},
        {"a command ends during the person's run",
         {Step::PersonStarts, Step::SleepEnds},
         {kRunSystem, kRunDisplay, commandSystem("make"), commandDisplay("make")},
         {"make"}},
        {"the later command ends first, then the earlier",
         {Step::SleepEnds, Step::MakeEnds},
         {},
         {}},
        {"the earlier command ends first", {Step::MakeEnds}, {commandSystem("sleep")}, {"sleep"}},
        {"everything ends, in any order",
         {Step::PersonStarts, Step::MakeEnds, Step::PersonStops, Step::SleepEnds},
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh objects for each case, so that ids 1 and 2 are free again and nothing held by the
        // previous case is counted.
        SimulatedPowerAssertions assertions;
        auto timers = std::make_unique<FakeRunTimers>();
        FakeRunTimers& fire = *timers;
        AwakeController run(assertions, std::move(timers));
        CommandHolds holds(assertions);
        // take returns an error or nothing, so false means the hold was granted. The flag asks for
        // the display too: make holds two assertions and sleep one.
        ASSERT_FALSE(holds.take(1, "make", true));
        ASSERT_FALSE(holds.take(2, "sleep", false));
        for (const Step step : c.steps) {
            switch (step) {
            case Step::PersonStarts:
                ASSERT_TRUE(std::holds_alternative<AwakeStatus>(run.start(3600, true)));
                break;
            case Step::PersonReplaces:
                // The replacing run asks for no display. In the case that starts anew, four
                // assertions remain: the run's system one, make's two and sleep's one.
                ASSERT_TRUE(std::holds_alternative<AwakeStatus>(
                    run.start(std::nullopt, false, WhileRunning::Replace)));
                break;
            case Step::PersonStops:
                ASSERT_FALSE(run.stop().has_value());
                break;
            case Step::RunTimeUp:
                // Index 0 is the timer set by PersonStarts, so a case has to list that step first.
                fire.fire(0);
                break;
            case Step::MakeEnds:
                ASSERT_TRUE(holds.release(1));
                break;
            case Step::SleepEnds:
                ASSERT_TRUE(holds.release(2));
                break;
            }
        }
        std::vector<std::string> names;
        for (const auto& assertion : assertions.held())
            names.push_back(assertion.name);
        EXPECT_EQ(sorted(names), sorted(c.held));
        std::vector<std::string> listedNames;
        for (const auto& hold : holds.list())
            listedNames.push_back(hold.name);
        EXPECT_EQ(listedNames, c.listed);
    }
}

TEST_F(HoldSetTest, TwoHoldsOfTheSameCommandAreTwoHolds) {
    ASSERT_FALSE(holds_.take(1, "sleep", false));
    ASSERT_FALSE(holds_.take(2, "sleep", false));
    EXPECT_EQ(listed(), (std::vector<std::string>{"sleep", "sleep"}));
    ASSERT_TRUE(holds_.release(2));
    // The names are equal, so it is the count that shows one hold went and the other stayed.
    EXPECT_EQ(held(), std::vector<std::string>{commandSystem("sleep")});
    EXPECT_FALSE(holds_.release(2)); // given back once only
    EXPECT_EQ(held(), std::vector<std::string>{commandSystem("sleep")});
}

TEST_F(HoldSetTest, ARefusedHoldLeavesNothingAndTouchesNoOther) {
    ASSERT_TRUE(std::holds_alternative<AwakeStatus>(run_->start(std::nullopt, false)));
    ASSERT_FALSE(holds_.take(1, "make", false));

    assertions_.refuseNextCreate(iokit::kNotPermitted);
    // The one-time refusal hits the system request, the first one that take makes.
    EXPECT_EQ(holds_.take(2, "sleep", true),
              AwakeError{AssertionCreationFailed{iokit::kNotPermitted}});
    // The display refused after the system was granted: the system hold is given back too.
    assertions_.refuseType(AssertionType::PreventUserIdleDisplaySleep, iokit::kUnsupported);
    // Refusing by type lasts until it is cleared below. The system request for id 3 is therefore
    // granted first, and the error carries the code of the display request.
    EXPECT_EQ(holds_.take(3, "sleep", true),
              AwakeError{AssertionCreationFailed{iokit::kUnsupported}});
    assertions_.refuseType(std::nullopt);

    // Neither refused take may leave an assertion behind, and the run and make must still have
    // theirs.
    EXPECT_EQ(held(), sorted({kRunSystem, commandSystem("make")}));
    EXPECT_EQ(listed(), std::vector<std::string>{"make"});
    EXPECT_TRUE(run_->isActive());
}

TEST_F(HoldSetTest, AHoldIdIsTakenOnce) {
    ASSERT_FALSE(holds_.take(1, "make", false));
    EXPECT_EQ(holds_.take(1, "again", false), AwakeError{AlreadyRunning{}});
    // Id 0 is refused with the same error although no hold was taken under it, so callers have to
    // number their holds from 1.
    EXPECT_EQ(holds_.take(0, "zero", false), AwakeError{AlreadyRunning{}});
    EXPECT_EQ(listed(), std::vector<std::string>{"make"});
    // The single creation is make's. Both refusals were decided before the backend was asked.
    EXPECT_EQ(assertions_.createCalls(), 1);
}

TEST_F(HoldSetTest, WhatIsStillHeldIsGivenBackWhenTheSetGoes) {
    {
        CommandHolds holds(assertions_);
        ASSERT_FALSE(holds.take(1, "make", true));
        ASSERT_FALSE(holds.take(2, "sleep", false));
        // One hold is released by hand first, so the set is destroyed with a single hold left,
        // sleep's, which its destructor has to give back.
        ASSERT_TRUE(holds.release(1));
    }
    EXPECT_TRUE(assertions_.held().empty());
}

} // namespace
} // namespace kelo
