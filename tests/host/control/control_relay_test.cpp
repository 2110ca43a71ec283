/*
 * Drives the control relay, the holds kept for bus callers and the call table's operations without
 * a bus or a page. A request enters the relay, shows up as an event in a recording sink, and its
 * outcome comes back through a callback once the test replies with the id read from that event.
 * Status goes the other way: the test pushes it in and reads a snapshot. The countdown's clock is
 * a plain variable, while answer times run in real time and need the event loop. Work for the
 * holds is queued until the test runs it, so callers can leave in between.
 */
#include "awake/command_holds.h"
#include "awake/iokit_return.h"
#include "control/caller_holds.h"
#include "control/control_facilities.h"
#include "control/control_relay.h"
#include "recording_control_events.h"
#include "simulated_power_assertions.h"
#include "spin_until.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace kelo {
namespace {

// Collects outcomes in the order they arrive, so a test can check both how often and with what a
// caller was answered. The callback captures this, so the object has to stay where it is for as
// long as a callback may still run.
struct Answers {
    std::vector<ControlOutcome> outcomes;
    ControlRelay::Done recorder() {
        return [this](const ControlOutcome& outcome) { outcomes.push_back(outcome); };
    }
};

// Milliseconds, and a whole number of seconds: kNow / 1000 is exactly 1,700,000,000, so the
// expected snapshots need no rounding of the start time.
constexpr std::int64_t kNow = 1'700'000'000'000;

class ControlRelayTest : public ::testing::Test {
protected:
    // The sink and the clock value are declared before the relay, which refers to both for its
    // whole life.
    RecordingControlEvents sink_;
    std::int64_t now_ = kNow;
    // The clock is read through now_, so a test moves the countdown by assigning to it. The 300 ms
    // answer time is not driven by now_: tests that wait for it spin the event loop while now_
    // stands still.
    ControlRelay relay_{sink_, [this] { return now_; }, std::chrono::milliseconds(300)};

    ControlStatus running(std::int64_t startedAtMs, std::uint32_t duration = 0) {
        return {true, startedAtMs, duration, true, 0};
    }
};

// Three requests and one status question queue up before the relay has heard from the controller.
// The first status answers the question and lets one request out, and each reply then lets out the
// next, without the event loop having to run.
TEST_F(ControlRelayTest, RequestsWaitForTheFirstStatusThenGoOutOneAtATimeInOrder) {
    Answers answers;
    relay_.start(600, false, {}, answers.recorder());
    relay_.stop({}, answers.recorder());
    relay_.start(0, std::nullopt, {}, answers.recorder());
    std::optional<ControlSnapshot> status;
    relay_.status([&](const std::optional<ControlSnapshot>& s) { status = s; });
    EXPECT_TRUE(sink_.events.empty()) << "nothing goes out before the controller is ready";
    EXPECT_FALSE(status);

    relay_.updateStatus({false, 0, 0, true, 2});
    ASSERT_TRUE(status);
    EXPECT_EQ(status->watchedApps, 2u);
    EXPECT_TRUE(status->display);

    // Each request goes out only once the one before was answered.
    const auto last = [&] { return sink_.requests().back(); };
    // Fatal on purpose of safety for what follows: last() takes back() of the recorded requests,
    // which needs at least one.
    ASSERT_EQ(sink_.requests().size(), 1u);
    EXPECT_EQ(
        last(),
        (nlohmann::json{
            {"id", last()["id"]}, {"action", "start"}, {"seconds", 600}, {"display", false}}));
    // The id after the one that is out is tried here. Accepting it would complete a request the
    // controller has not been sent.
    EXPECT_FALSE(relay_.reply(last()["id"].get<std::uint32_t>() + 1, {}))
        << "a request still waiting cannot be answered";
    // A failure counts as an answer like any other: it frees the place, and the stop goes out
    // within this very call.
    EXPECT_TRUE(relay_.reply(last()["id"], {ControlFailure::AppsWatched, "watching"}));
    ASSERT_EQ(sink_.requests().size(), 2u);
    EXPECT_EQ(last(), (nlohmann::json{{"id", last()["id"]}, {"action", "stop"}}));
    EXPECT_TRUE(relay_.reply(last()["id"], {}));
    ASSERT_EQ(sink_.requests().size(), 3u);
    EXPECT_EQ(last(), (nlohmann::json{{"id", last()["id"]}, {"action", "start"}, {"seconds", 0}}))
        << "no display member when the caller did not choose";
    EXPECT_TRUE(relay_.reply(last()["id"], {ControlFailure::StartFailed, "logind said no"}));

    ASSERT_EQ(answers.outcomes.size(), 3u);
    EXPECT_EQ(answers.outcomes[0].failure, ControlFailure::AppsWatched);
    EXPECT_EQ(answers.outcomes[1].failure, std::nullopt);
    EXPECT_EQ(answers.outcomes[2].failure, ControlFailure::StartFailed);
    EXPECT_EQ(answers.outcomes[2].message, "logind said no");
    EXPECT_FALSE(relay_.reply(last()["id"], {})) << "answered only once";
    EXPECT_FALSE(relay_.reply(9999, {})) << "unknown ids are ignored";
}

TEST_F(ControlRelayTest, UnansweredRequestsFailWithNotReady) {
    Answers neverReady;
    // The outer optional tells whether the callback ran at all, the inner one whether it was given
    // a snapshot. On a timeout the outer is set and the inner is empty.
    std::optional<std::optional<ControlSnapshot>> status;
    relay_.stop({}, neverReady.recorder());
    relay_.status([&](const std::optional<ControlSnapshot>& s) { status = s; });
    ASSERT_TRUE(spinUntil([&] { return neverReady.outcomes.size() == 1 && status; }));
    EXPECT_EQ(neverReady.outcomes[0].failure, ControlFailure::NotReady);
    EXPECT_FALSE(status->has_value());

    // Ready, but the controller never answers this one.
    relay_.updateStatus({});
    EXPECT_TRUE(sink_.requests().empty()) << "a request that timed out never goes out";
    Answers silent;
    relay_.start(60, std::nullopt, {}, silent.recorder());
    // The id is kept from the recorded event so that it can be replied to after the relay has
    // given the request up.
    const auto id = sink_.requests().back()["id"].get<std::uint32_t>();
    ASSERT_TRUE(spinUntil([&] { return silent.outcomes.size() == 1; }));
    EXPECT_EQ(silent.outcomes[0].failure, ControlFailure::NotReady);
    EXPECT_FALSE(relay_.reply(id, {})) << "a late answer finds nobody waiting";
    EXPECT_EQ(silent.outcomes.size(), 1u);
}

// Covers the arithmetic of the countdown. After 1.5 s of a 60 s run 58.5 s remain, which is
// reported as 59; after 61 s the result would be -1 and is held at 0, because -1 already means
// that there is no end to count down to.
TEST_F(ControlRelayTest, SecondsLeftAreComputedWhenRead) {
    struct Case {
        const char* name;
        ControlStatus status;
        std::int64_t now;
        ControlSnapshot expected;
    };
    // The last case is the largest 32-bit duration. Both its length in milliseconds and its
    // seconds left exceed a signed 32-bit integer, so the calculation has to be done in 64 bits.
    const std::vector<Case> cases{
        {"not running", {false, 0, 0, true, 1}, kNow, {false, 0, 0, -1, true, 1}},
        {"no limit", {true, kNow, 0, false, 0}, kNow + 5000, {true, kNow / 1000, 0, -1, false, 0}},
        {"just started", {true, kNow, 60, true, 0}, kNow, {true, kNow / 1000, 60, 60, true, 0}},
        {"part way, rounded up",
         {true, kNow, 60, true, 0},
         kNow + 1500,
         {true, kNow / 1000, 60, 59, true, 0}},
        {"past its end",
         {true, kNow, 60, true, 0},
         kNow + 61000,
         {true, kNow / 1000, 60, 0, true, 0}},
        {"longest run",
         {true, kNow, 4294967295u, true, 0},
         kNow,
         {true, kNow / 1000, 4294967295u, 4294967295, true, 0}},
    };
    for (const Case& c : cases) {
        // The status goes in before the clock moves. In the part-way case now_ is still kNow at
        // this point, so a countdown worked out on arrival would give 60 instead of 59.
        relay_.updateStatus(c.status);
        now_ = c.now;
        const ControlSnapshot got = relay_.snapshot();
        EXPECT_EQ(got.running, c.expected.running) << c.name;
        EXPECT_EQ(got.startedAt, c.expected.startedAt) << c.name;
        EXPECT_EQ(got.duration, c.expected.duration) << c.name;
        EXPECT_EQ(got.secondsLeft, c.expected.secondsLeft) << c.name;
        EXPECT_EQ(got.display, c.expected.display) << c.name;
        EXPECT_EQ(got.watchedApps, c.expected.watchedApps) << c.name;
    }
}

TEST_F(ControlRelayTest, StateChangesAreSignalledOnlyWhenTheStatusChanges) {
    int changes = 0;
    // Counts three signals in all: the first status, although it equals a default one, then the
    // started run, then the watched applications going from 0 to 1. The clock step in between adds
    // none, although time passing does alter a running countdown.
    QObject::connect(&relay_, &ControlRelay::stateChanged, [&] { ++changes; });
    relay_.updateStatus({});
    EXPECT_EQ(changes, 1) << "the first status is news";
    relay_.updateStatus({});
    now_ += 5000;
    relay_.updateStatus({});
    EXPECT_EQ(changes, 1) << "time passing is not a change";
    relay_.updateStatus(running(kNow, 600));
    relay_.updateStatus({true, kNow, 600, true, 1});
    EXPECT_EQ(changes, 3);
}

// Separates a request that is out from those behind it. The first goes out at once because the
// relay is ready; the other two wait, one until its time is up and one until its caller leaves,
// which withdraws it without any outcome.
TEST_F(ControlRelayTest, WaitingRequestsAreWithdrawnOnTimeOrWhenTheirCallerLeaves) {
    relay_.updateStatus({});
    Answers first;
    Answers timedOut;
    Answers gone;
    Answers later;
    relay_.start(60, std::nullopt, ":1.1", first.recorder());
    relay_.start(600, std::nullopt, ":1.2", timedOut.recorder());
    relay_.stop(":1.3", gone.recorder());
    relay_.callerLeft(":1.3");
    relay_.callerLeft(":1.1"); // its request is out already: the controller's answer still counts
    ASSERT_TRUE(spinUntil([&] { return timedOut.outcomes.size() == 1; }));
    EXPECT_EQ(timedOut.outcomes[0].failure, ControlFailure::NotReady);
    EXPECT_TRUE(first.outcomes.empty()) << "the request that went out is waited for";

    // Queued while the first request still holds the place, so it goes out on the reply below. Its
    // 0 seconds tell it apart from the withdrawn 600-second start.
    relay_.start(0, std::nullopt, ":1.4", later.recorder());
    ASSERT_TRUE(relay_.reply(sink_.requests().back()["id"], {}));
    ASSERT_EQ(first.outcomes.size(), 1u);
    // Only the later request followed: the timed-out one and the gone caller's never went out.
    ASSERT_EQ(sink_.requests().size(), 2u);
    EXPECT_EQ(sink_.requests()[1]["seconds"], 0);
    EXPECT_TRUE(gone.outcomes.empty());
    ASSERT_TRUE(relay_.reply(sink_.requests().back()["id"], {}));
    EXPECT_EQ(later.outcomes.size(), 1u);
}

TEST_F(ControlRelayTest, OneRequestMoreThanMayWaitIsRefusedAtOnce) {
    relay_.updateStatus({});
    Answers answers;
    // One request goes out and kMaxWaiting queue behind it, so the loop fills the relay exactly.
    for (std::size_t i = 0; i < 1 + ControlRelay::kMaxWaiting; ++i)
        relay_.start(60, std::nullopt, {}, answers.recorder());
    EXPECT_TRUE(answers.outcomes.empty());
    // No event loop runs before the check, so the refusal has to come from within this call.
    relay_.stop({}, answers.recorder());
    ASSERT_EQ(answers.outcomes.size(), 1u);
    EXPECT_EQ(answers.outcomes[0].failure, ControlFailure::Busy);
    EXPECT_EQ(sink_.requests().size(), 1u);
    // Once one is answered, there is room again.
    ASSERT_TRUE(relay_.reply(sink_.requests().back()["id"], {}));
    // The outcomes stay at two, the refusal and the reply just given. Had this stop been refused
    // as well, there would be three.
    relay_.stop({}, answers.recorder());
    EXPECT_EQ(answers.outcomes.size(), 2u);
}

// Holds for bus callers, with the worker thread played by the test: its work runs when told.
class CallerHoldsTest : public ::testing::Test {
protected:
    // Each piece of work is taken out of the queue before it runs, because running it may queue
    // more and so move the vector's elements.
    void runWork() {
        while (!work_.empty()) {
            auto next = std::move(work_.front());
            work_.erase(work_.begin());
            next();
        }
        QCoreApplication::processEvents(); // the grants come back to this thread
    }
    std::vector<std::string> held() const {
        std::vector<std::string> names;
        for (const auto& assertion : assertions_.held())
            names.push_back(assertion.name);
        return names;
    }

    SimulatedPowerAssertions assertions_;
    // The order of these members matters: the holds refer to the command holds, the work queue and
    // the set of present callers, and the command holds refer to the assertions. Destruction runs
    // in reverse, so the users go first.
    CommandHolds commandHolds_{assertions_};
    std::vector<std::function<void()>> work_;
    std::set<QString> present_{":1.1", ":1.2"};
    CallerHolds holds_{commandHolds_, [this](std::function<void()> w) { work_.push_back(w); },
                       [this](const QString& caller) { return present_.contains(caller); },
                       std::chrono::milliseconds(300)};
};

TEST_F(CallerHoldsTest, AHoldIsGrantedOnlyToACallerStillWaitingForIt) {
    Answers timedOut;
    Answers gone;
    Answers left;
    Answers granted;
    // Its work is queued but not run until the answer time has passed. The caller has then been
    // told NotReady, so the work must not take a hold nobody knows about.
    holds_.take(":1.1", {"late", false, 0, false}, timedOut.recorder());
    ASSERT_TRUE(spinUntil([&] { return timedOut.outcomes.size() == 1; }));
    EXPECT_EQ(timedOut.outcomes[0].failure, ControlFailure::NotReady);
    holds_.take(":1.9", {"gone", false, 0, false}, gone.recorder()); // left before it was asked
    holds_.take(":1.2", {"left", false, 0, false}, left.recorder());
    // This caller was present when it asked and leaves before the work runs, whereas :1.9 above
    // was not on the bus to begin with. Neither gets an outcome.
    holds_.callerLeft(":1.2");
    holds_.take(":1.1", {"make", true, 0, false}, granted.recorder());
    runWork();

    EXPECT_EQ(timedOut.outcomes.size(), 1u) << "told once, and then never carried out";
    EXPECT_TRUE(gone.outcomes.empty());
    EXPECT_TRUE(left.outcomes.empty());
    ASSERT_EQ(granted.outcomes.size(), 1u);
    EXPECT_EQ(granted.outcomes[0].failure, std::nullopt);
    // One request gives two assertions, since its second member is true and asks for the display
    // to be held too.
    EXPECT_EQ(held(),
              (std::vector<std::string>{std::string(kCommandSystemAssertionPrefix) + "make",
                                        std::string(kCommandDisplayAssertionPrefix) + "make"}));
    EXPECT_EQ(holds_.names(), QStringList{"make"});

    holds_.callerLeft(":1.1");
    // The name is gone from the list before any work has run. The assertions are looked at after
    // runWork, as their release may be queued.
    EXPECT_EQ(holds_.names(), QStringList{});
    runWork();
    EXPECT_TRUE(assertions_.held().empty());
}

TEST_F(CallerHoldsTest, ARefusalIsToldAndHoldsNothing) {
    Answers refused;
    assertions_.refuseNextCreate(iokit::kNotPermitted);
    holds_.take(":1.1", {"make", false, 0, false}, refused.recorder());
    runWork();
    ASSERT_EQ(refused.outcomes.size(), 1u);
    EXPECT_EQ(refused.outcomes[0].failure, ControlFailure::StartFailed);
    EXPECT_TRUE(holds_.names().isEmpty());
}

TEST_F(CallerHoldsTest, OneRequestMoreThanMayWaitIsRefusedAtOnce) {
    Answers answers;
    // There is no extra one as in the relay's test: nothing is sent out ahead of the queue, so all
    // kMaxWaiting requests count as waiting until the work runs.
    for (std::size_t i = 0; i < CallerHolds::kMaxWaiting; ++i)
        holds_.take(":1.1", {"make", false, 0, false}, answers.recorder());
    EXPECT_TRUE(answers.outcomes.empty());
    holds_.take(":1.1", {"one more", false, 0, false}, answers.recorder());
    ASSERT_EQ(answers.outcomes.size(), 1u);
    EXPECT_EQ(answers.outcomes[0].failure, ControlFailure::Busy);
    runWork();
    // Holds with the same name from the same caller are listed separately, and the refused one
    // adds nothing.
    EXPECT_EQ(holds_.names().size(), static_cast<qsizetype>(CallerHolds::kMaxWaiting));
}

struct FixedBattery final : BatterySource {
    BatteryReading now;
    Listener listener;
    BatteryReading reading() const override { return now; }
    void setListener(Listener l) override { listener = std::move(l); }
};

class ControlFacilitiesTest : public ::testing::Test {
protected:
    // Runs after all members are constructed, so the operations can be given references to them.
    // The table is declared last and therefore goes before the objects its operations use.
    ControlFacilitiesTest() { addControlOperations(calls_, relay_, battery_, sink_); }

    // Arguments pass through JSON text, so parsing is tested as well. The result is dereferenced
    // unchecked: name must be an operation that was added to the table.
    Answer call(const std::string& name, const nlohmann::json& args) {
        return *calls_.dispatch(name, args.dump());
    }

    RecordingControlEvents sink_;
    std::int64_t now_ = kNow;
    ControlRelay relay_{sink_, [this] { return now_; }, std::chrono::milliseconds(300)};
    FixedBattery battery_;
    CallTable calls_;
};

TEST_F(ControlFacilitiesTest, StatusAndRepliesReachTheRelay) {
    // The half millisecond shows that a fractional start time is accepted; in whole seconds it
    // still comes out as kNow / 1000.
    const Answer status = call("control.status", {{"running", true},
                                                  {"startedAt", kNow + 0.5},
                                                  {"duration", 3600},
                                                  {"display", false},
                                                  {"watchedApps", 0}});
    ASSERT_TRUE(status.ok) << status.json;
    EXPECT_EQ(status.json, "null");
    EXPECT_TRUE(relay_.ready());
    EXPECT_EQ(relay_.snapshot().secondsLeft, 3600);
    EXPECT_EQ(relay_.snapshot().startedAt, kNow / 1000);

    // A start time and duration of null are accepted for a status that is not running.
    ASSERT_TRUE(call("control.status", {{"running", false},
                                        {"startedAt", nullptr},
                                        {"duration", nullptr},
                                        {"display", true},
                                        {"watchedApps", 3}})
                    .ok);
    EXPECT_FALSE(relay_.snapshot().running);
    EXPECT_EQ(relay_.snapshot().watchedApps, 3u);

    Answers answers;
    relay_.start(10, true, {}, answers.recorder());
    const auto id = sink_.requests().back()["id"];
    ASSERT_TRUE(call("control.reply",
                     {{"id", id}, {"ok", false}, {"error", "startFailed"}, {"message", "no"}})
                    .ok);
    ASSERT_EQ(answers.outcomes.size(), 1u);
    EXPECT_EQ(answers.outcomes[0].failure, ControlFailure::StartFailed);
    EXPECT_EQ(answers.outcomes[0].message, "no");
    const Answer unknown = call("control.reply", {{"id", 424242}, {"ok", true}});
    EXPECT_TRUE(unknown.ok) << "unknown ids are ignored";
}

TEST_F(ControlFacilitiesTest, RejectsMalformedArguments) {
    const nlohmann::json good{{"running", true},
                              {"startedAt", kNow},
                              {"duration", 60},
                              {"display", true},
                              {"watchedApps", 0}};
    // Changes a single member of a good status, so a rejection can be put down to that member. A
    // discarded value means the member is to be removed; null could not serve for this, being a
    // valid JSON value itself.
    const auto with = [&](const char* key, const nlohmann::json& value) {
        nlohmann::json args = good;
        if (value.is_discarded())
            args.erase(key);
        else
            args[key] = value;
        return args;
    };
    const nlohmann::json missing = nlohmann::json::value_t::discarded;
    struct Case {
        std::string facility;
        nlohmann::json args;
        std::string mentions;
    };
    // The error "busy" is refused from the controller although the relay has a Busy failure, which
    // it reports itself when too many requests wait.
    const std::vector<Case> cases{
        {"control.status", with("running", missing), "`running`"},
        {"control.status", with("running", "yes"), "`running`"},
        {"control.status", with("startedAt", "now"), "`startedAt`"},
        {"control.status", with("startedAt", -1), "`startedAt`"},
        {"control.status", with("duration", -5), "`duration`"},
        {"control.status", with("duration", 1.5), "`duration`"},
        {"control.status", with("display", missing), "`display`"},
        {"control.status", with("watchedApps", missing), "`watchedApps`"},
        {"control.reply", {{"ok", true}}, "`id`"},
        {"control.reply", {{"id", 1}}, "`ok`"},
        {"control.reply", {{"id", 1}, {"ok", false}}, "`error`"},
        {"control.reply", {{"id", 1}, {"ok", false}, {"error", "busy"}}, "`error`"},
        {"control.reply",
         {{"id", 1}, {"ok", false}, {"error", "startFailed"}, {"message", 3}},
         "`message`"},
    };
    for (const Case& c : cases) {
        const Answer answer = call(c.facility, c.args);
        EXPECT_FALSE(answer.ok) << c.facility << " " << c.args;
        EXPECT_NE(answer.json.find(c.mentions), std::string::npos) << answer.json;
    }
    EXPECT_FALSE(relay_.ready()) << "a rejected status is not taken";
}

TEST_F(ControlFacilitiesTest, BatteryIsReadAndEveryChangeRaisesAnEvent) {
    battery_.now = {true, true, 42};
    const Answer answer = call("battery.get", nlohmann::json::object());
    ASSERT_TRUE(answer.ok);
    EXPECT_EQ(nlohmann::json::parse(answer.json),
              (nlohmann::json{{"available", true}, {"onBattery", true}, {"percentage", 42}}));
    ASSERT_TRUE(battery_.listener);
    // The event has to carry the reading handed to the listener: battery_.now still says 42
    // percent, so reading the source again would give the wrong payload. The single event also
    // shows that battery.get raised none.
    battery_.listener({false, false, 0});
    ASSERT_EQ(sink_.events.size(), 1u);
    EXPECT_EQ(sink_.events[0].first, "battery");
    EXPECT_EQ(sink_.events[0].second,
              (nlohmann::json{{"available", false}, {"onBattery", false}, {"percentage", 0}}));
}

} // namespace
} // namespace kelo
