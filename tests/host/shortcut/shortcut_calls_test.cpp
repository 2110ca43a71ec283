/*
 * Drives the calls shortcut.set, shortcut.suspend and shortcut.status through a CallTable, with
 * fakes for the shortcut and for the receiver of events. addShortcutCalls joins the three: a call
 * asks the GlobalShortcut for keys, the outcome comes back through a listener, and the resulting
 * record is both the call's answer and a shortcut-status event. Presses take the same way back and
 * become shortcut-pressed events. RecordingShortcut reports its outcome before set returns; tests
 * of a slower desktop take the listener out and call it themselves.
 */
#include "recording_control_events.h"
#include "shortcut/shortcut_calls.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelo {
namespace {

using json = nlohmann::json;

// Registers whatever it is given, except the keys it is told another program holds.
struct RecordingShortcut final : GlobalShortcut {
    // Every request in order; an entry without a chord means that the keys were let go.
    std::vector<std::optional<KeyChord>> asked;
    std::string heldElsewhere;
    Pressed pressed;
    OutcomeListener outcome;

    // The listener runs inside this call, so the answer to shortcut.set already holds the final
    // state and never shows "pending" unless a test replaces the listener.
    void set(const std::optional<KeyChord>& chord) override {
        asked.push_back(chord);
        if (!chord)
            outcome({});
        else if (portableText(*chord) == heldElsewhere)
            outcome({ShortcutOutcome::State::Unavailable, ShortcutOutcome::Reason::Taken});
        else
            outcome({ShortcutOutcome::State::Registered, ShortcutOutcome::Reason::None});
    }
    void setListeners(Pressed p, OutcomeListener o) override {
        pressed = std::move(p);
        outcome = std::move(o);
    }
    std::string means() const override { return "test"; }
};

struct ShortcutCallsTest : ::testing::Test {
    ShortcutCallsTest() { addShortcutCalls(calls, shortcut, events); }

    // A call that is unknown and one that is answered with an error both come back as the string
    // "refused", which no record can equal.
    json call(const std::string& name, const json& args) {
        const auto answer = calls.dispatch(name, args.dump());
        return answer && answer->ok ? json::parse(answer->json) : json("refused");
    }
    // Searches from the end because presses are kept in the same list. Null means that no status
    // has been told yet.
    json lastStatus() const {
        for (auto it = events.events.rbegin(); it != events.events.rend(); ++it)
            if (it->first == "shortcut-status")
                return it->second;
        return nullptr;
    }

    CallTable calls;
    RecordingShortcut shortcut;
    RecordingControlEvents events;
};

TEST_F(ShortcutCallsTest, RegistersTheKeysInTheirPortableTextAndTellsWhatBecameOfThem) {
    struct Case {
        const char* sequence;
        const char* recorded;
        const char* state;
        const char* reason;
    };
    // Compared with the portable text, so it has to be spelled the way portableText writes it.
    shortcut.heldElsewhere = "Meta+F5";
    const Case cases[] = {
        {"ctrl+alt+k", "Ctrl+Alt+K", "registered", ""},
        {"Meta+F5", "Meta+F5", "unavailable", "taken"},
        {"", "", "none", ""},
        // Text that is no shortcut lets the earlier keys go and says so.
        {"Ctrl+Alt+K+L", "Ctrl+Alt+K+L", "unavailable", "invalid"},
        {"K", "K", "unavailable", "invalid"},
    };
    // Only growth is checked, not a step of one, and the first record already has to be above 0.
    std::uint64_t revision = 0;
    for (const Case& c : cases) {
        json answer = call("shortcut.set", {{"sequence", c.sequence}});
        // Every change counts up; the answer is the record as the last outcome left it.
        EXPECT_GT(answer["revision"].get<std::uint64_t>(), revision) << c.sequence;
        revision = answer["revision"].get<std::uint64_t>();
        EXPECT_EQ(lastStatus(), answer) << c.sequence;
        EXPECT_EQ(call("shortcut.status", json::object()), answer) << c.sequence;
        // Removed so that the remaining fields can be compared as a whole, which also catches a
        // field added or lost.
        answer.erase("revision");
        EXPECT_EQ(answer, (json{{"sequence", c.recorded},
                                {"state", c.state},
                                {"reason", c.reason},
                                {"trigger", ""},
                                {"means", "test"},
                                {"suspended", false}}))
            << c.sequence;
    }
    // One request for each row. Rows 3 and 4 hold text that gives no usable chord, and they still
    // reach the shortcut, as a request to let go of the earlier keys.
    ASSERT_EQ(shortcut.asked.size(), 5u);
    EXPECT_EQ(shortcut.asked[0], (KeyChord{KeyChord::Ctrl | KeyChord::Alt, "K"}));
    EXPECT_EQ(shortcut.asked[3], std::nullopt);
    EXPECT_EQ(shortcut.asked[4], std::nullopt);
    EXPECT_EQ(call("shortcut.set", json::object()), "refused") << "no sequence";
}

TEST_F(ShortcutCallsTest, KeysWaitingForTheDesktopArePendingUntilItAnswers) {
    GlobalShortcut::OutcomeListener answerLater;
    // Takes out the listener that addShortcutCalls installed. RecordingShortcut still answers at
    // once, but into the empty function below, so the real answer comes only when the test gives
    // it.
    std::swap(answerLater, shortcut.outcome);
    shortcut.outcome = [](const ShortcutOutcome&) {}; // the desktop has not answered yet
    const json asked = call("shortcut.set", {{"sequence", "Ctrl+Alt+K"}});
    EXPECT_EQ(asked["state"], "pending");
    answerLater({ShortcutOutcome::State::Unavailable, ShortcutOutcome::Reason::Refused});
    EXPECT_EQ(lastStatus()["state"], "unavailable");
    EXPECT_EQ(lastStatus()["reason"], "refused");
    EXPECT_GT(lastStatus()["revision"].get<std::uint64_t>(),
              asked["revision"].get<std::uint64_t>());
}

TEST_F(ShortcutCallsTest, TheKeysTheDesktopBoundAreToldAndFollowedUntilOthersAreAsked) {
    using State = ShortcutOutcome::State;
    using Reason = ShortcutOutcome::Reason;
    GlobalShortcut::OutcomeListener desktop;
    std::swap(desktop, shortcut.outcome);
    shortcut.outcome = [](const ShortcutOutcome&) {};
    call("shortcut.set", {{"sequence", "Ctrl+Alt+K"}});
    desktop({State::Registered, Reason::None, "Meta+K"});
    EXPECT_EQ(lastStatus()["trigger"], "Meta+K");
    EXPECT_EQ(lastStatus()["sequence"], "Ctrl+Alt+K") << "the saved keys stay as entered";

    // The person changes or removes the keys in the desktop's settings.
    const json before = lastStatus();
    // This outcome carries no trigger, and it has to clear the "Meta+K" told before.
    desktop({State::Unavailable, Reason::Removed});
    EXPECT_EQ(lastStatus()["state"], "unavailable");
    EXPECT_EQ(lastStatus()["reason"], "removed");
    EXPECT_EQ(lastStatus()["trigger"], "");
    EXPECT_GT(lastStatus()["revision"], before["revision"]);
    EXPECT_EQ(call("shortcut.status", json::object()), lastStatus());

    // New keys asked for: the desktop's old text is no longer theirs.
    desktop({State::Registered, Reason::None, "Meta+K"});
    // The desktop's answer is still held back here, so the old trigger has to be dropped by the
    // call itself and not by the next outcome.
    const json asked = call("shortcut.set", {{"sequence", "Meta+F5"}});
    EXPECT_EQ(asked["state"], "pending");
    EXPECT_EQ(asked["trigger"], "");
}

TEST_F(ShortcutCallsTest, SuspendedTheKeysAreLetGoSilentlyAndTakenAgainWhenResumed) {
    const json saved = call("shortcut.set", {{"sequence", "Ctrl+Alt+K"}});
    // Remembered to show later that suspending adds no event of either kind.
    const std::size_t told = events.events.size();

    json suspended = call("shortcut.suspend", {{"suspended", true}});
    // The first request came from shortcut.set, the second is the suspension letting go.
    // RecordingShortcut overrides neither suspend nor resume, so both arrive as plain set calls.
    ASSERT_EQ(shortcut.asked.size(), 2u);
    EXPECT_EQ(shortcut.asked.back(), std::nullopt);
    EXPECT_EQ(suspended["suspended"], true);
    // The record still tells of the saved keys; letting them go is no news.
    suspended.erase("suspended");
    json expected = saved;
    expected.erase("suspended");
    // The revision is still part of both sides, so this also shows that suspending does not count
    // it up.
    EXPECT_EQ(suspended, expected);
    EXPECT_EQ(call("shortcut.suspend", {{"suspended", true}})["revision"], saved["revision"]);
    EXPECT_EQ(shortcut.asked.size(), 2u) << "suspending twice lets go once";
    shortcut.pressed();
    EXPECT_EQ(events.events.size(), told) << "no status and no press while suspended";

    // Another program took the keys meanwhile: resuming says so.
    shortcut.heldElsewhere = "Ctrl+Alt+K";
    const json resumed = call("shortcut.suspend", {{"suspended", false}});
    ASSERT_EQ(shortcut.asked.size(), 3u);
    EXPECT_EQ(shortcut.asked.back(), (KeyChord{KeyChord::Ctrl | KeyChord::Alt, "K"}));
    EXPECT_EQ(resumed["suspended"], false);
    EXPECT_EQ(resumed["state"], "unavailable");
    EXPECT_EQ(resumed["reason"], "taken");
    // The outcome changed from registered to taken, so this is news and gets a higher revision
    // than the saved record.
    EXPECT_GT(resumed["revision"].get<std::uint64_t>(), saved["revision"].get<std::uint64_t>());
    EXPECT_EQ(lastStatus(), resumed);
    EXPECT_EQ(call("shortcut.suspend", {{"suspended", false}}), resumed);
    EXPECT_EQ(shortcut.asked.size(), 3u) << "resuming twice takes them once";
    shortcut.pressed();
    EXPECT_EQ(events.events.back().first, "shortcut-pressed");
    EXPECT_EQ(call("shortcut.suspend", json::object()), "refused") << "no suspended";
}

TEST_F(ShortcutCallsTest, KeysSetWhileSuspendedEndTheSuspension) {
    struct Case {
        const char* saved;
        const char* chosen;
    };
    // Keys replaced by others, keys replaced by none, and keys chosen where there were none. "F7"
    // is accepted without a modifier because it is a function key.
    const Case cases[] = {{"Ctrl+Alt+K", "Meta+F5"}, {"Ctrl+Alt+K", ""}, {"", "F7"}};
    for (const Case& c : cases) {
        call("shortcut.set", {{"sequence", c.saved}});
        call("shortcut.suspend", {{"suspended", true}});
        const json chosen = call("shortcut.set", {{"sequence", c.chosen}});
        EXPECT_EQ(chosen["suspended"], false) << c.chosen;
        EXPECT_EQ(chosen["sequence"], c.chosen) << c.chosen;
        // The first character of an empty string is the terminating zero, so an empty choice
        // expects "none".
        EXPECT_EQ(chosen["state"], *c.chosen ? "registered" : "none") << c.chosen;
        EXPECT_EQ(lastStatus(), chosen) << c.chosen;
        // Resuming afterwards asks for nothing more: the keys chosen are registered already.
        const std::size_t asked = shortcut.asked.size();
        EXPECT_EQ(call("shortcut.suspend", {{"suspended", false}}), chosen) << c.chosen;
        EXPECT_EQ(shortcut.asked.size(), asked) << c.chosen;
    }
}

TEST_F(ShortcutCallsTest, WithoutUsableKeysSuspendingAndResumingAskForNothing) {
    // Neither text leaves a usable chord: the empty one clears the keys and "K" lacks a modifier.
    // There is nothing to let go of or to take again.
    for (const char* sequence : {"", "K"}) {
        call("shortcut.set", {{"sequence", sequence}});
        const json before = call("shortcut.status", json::object());
        // Counted after shortcut.set, which itself makes a request even for these texts.
        const std::size_t asked = shortcut.asked.size();
        EXPECT_EQ(call("shortcut.suspend", {{"suspended", true}})["suspended"], true);
        json resumed = call("shortcut.suspend", {{"suspended", false}});
        EXPECT_EQ(shortcut.asked.size(), asked) << sequence;
        // The whole record is compared, so the revision must come back unchanged as well.
        EXPECT_EQ(resumed, before) << sequence;
    }
}

// Keeps its keys through a suspension, as the portal does (binding anew would ask again), and
// answers later, as a service on the bus does.
struct KeepingShortcut final : GlobalShortcut {
    int sets = 0;
    Pressed pressed;
    OutcomeListener outcome;
    // Gives no outcome by itself, so a test decides when the service answers. Suspend and resume
    // do nothing, which leaves sets counting only real changes of keys.
    void set(const std::optional<KeyChord>&) override { ++sets; }
    void suspend() override {}
    void resume(const KeyChord&) override {}
    void setListeners(Pressed p, OutcomeListener o) override {
        pressed = std::move(p);
        outcome = std::move(o);
    }
    std::string means() const override { return "portal"; }
};

TEST(ShortcutCallsKeepingKeys, WhileSuspendedPressesAreDroppedAndALateOutcomeIsStillTold) {
    CallTable calls;
    KeepingShortcut shortcut;
    RecordingControlEvents events;
    addShortcutCalls(calls, shortcut, events);
    const auto call = [&](const std::string& name, const json& args) {
        return json::parse(calls.dispatch(name, args.dump())->json);
    };
    EXPECT_EQ(call("shortcut.set", {{"sequence", "Ctrl+Alt+K"}})["state"], "pending");
    call("shortcut.suspend", {{"suspended", true}});
    // The outcome arrives after the suspension began. It is still published, marked as suspended,
    // while the press that follows is dropped, so exactly one event is left.
    shortcut.outcome({ShortcutOutcome::State::Registered, ShortcutOutcome::Reason::None});
    shortcut.pressed();
    ASSERT_EQ(events.events.size(), 1u);
    EXPECT_EQ(events.events[0].first, "shortcut-status");
    EXPECT_EQ(events.events[0].second["state"], "registered");
    EXPECT_EQ(events.events[0].second["suspended"], true);

    const json resumed = call("shortcut.suspend", {{"suspended", false}});
    EXPECT_EQ(resumed["state"], "registered");
    EXPECT_EQ(resumed["revision"], events.events[0].second["revision"]) << "nothing new to tell";
    // Resuming must not set the keys again, since this shortcut never let go of them.
    EXPECT_EQ(shortcut.sets, 1);
    shortcut.pressed();
    EXPECT_EQ(events.events.back().first, "shortcut-pressed");
}

TEST_F(ShortcutCallsTest, APressBecomesAHostEvent) {
    // No keys were set before: a press is passed on whenever the shortcut reports one and nothing
    // is suspended.
    shortcut.pressed();
    ASSERT_EQ(events.events.size(), 1u);
    EXPECT_EQ(events.events[0].first, "shortcut-pressed");
}

} // namespace
} // namespace kelo
