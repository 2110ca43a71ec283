#include "recording_control_events.h"
#include "shortcut/shortcut_calls.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelo {
namespace {

using json = nlohmann::json;

// Registers whatever it is given, except the keys it is told another program holds.
struct RecordingShortcut final : GlobalShortcut {
    std::vector<std::optional<KeyChord>> asked;
    std::string heldElsewhere;
    Pressed pressed;
    OutcomeListener outcome;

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

    json call(const std::string& name, const json& args) {
        const auto answer = calls.dispatch(name, args.dump());
        return answer && answer->ok ? json::parse(answer->json) : json("refused");
    }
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
    shortcut.heldElsewhere = "Meta+F5";
    const Case cases[] = {
        {"ctrl+alt+k", "Ctrl+Alt+K", "registered", ""},
        {"Meta+F5", "Meta+F5", "unavailable", "taken"},
        {"", "", "none", ""},
        // Text that is no shortcut lets the earlier keys go and says so.
        {"Ctrl+Alt+K+L", "Ctrl+Alt+K+L", "unavailable", "invalid"},
        {"K", "K", "unavailable", "invalid"},
    };
    std::uint64_t revision = 0;
    for (const Case& c : cases) {
        json answer = call("shortcut.set", {{"sequence", c.sequence}});
        // Every change counts up; the answer is the record as the last outcome left it.
        EXPECT_GT(answer["revision"].get<std::uint64_t>(), revision) << c.sequence;
        revision = answer["revision"].get<std::uint64_t>();
        EXPECT_EQ(lastStatus(), answer) << c.sequence;
        EXPECT_EQ(call("shortcut.status", json::object()), answer) << c.sequence;
        answer.erase("revision");
        EXPECT_EQ(answer, (json{{"sequence", c.recorded},
                                {"state", c.state},
                                {"reason", c.reason},
                                {"means", "test"}}))
            << c.sequence;
    }
    ASSERT_EQ(shortcut.asked.size(), 5u);
    EXPECT_EQ(shortcut.asked[0], (KeyChord{KeyChord::Ctrl | KeyChord::Alt, "K"}));
    EXPECT_EQ(shortcut.asked[3], std::nullopt);
    EXPECT_EQ(shortcut.asked[4], std::nullopt);
    EXPECT_EQ(call("shortcut.set", json::object()), "refused") << "no sequence";
}

TEST_F(ShortcutCallsTest, KeysWaitingForTheDesktopArePendingUntilItAnswers) {
    GlobalShortcut::OutcomeListener answerLater;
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

TEST_F(ShortcutCallsTest, APressBecomesAHostEvent) {
    shortcut.pressed();
    ASSERT_EQ(events.events.size(), 1u);
    EXPECT_EQ(events.events[0].first, "shortcut-pressed");
}

} // namespace
} // namespace kelo
