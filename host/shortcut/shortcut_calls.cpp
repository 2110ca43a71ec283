#include "shortcut/shortcut_calls.h"

#include <cstdint>
#include <memory>

namespace kelo {

namespace {
std::string_view stateName(ShortcutOutcome::State state) {
    switch (state) {
    case ShortcutOutcome::State::None:
        return "none";
    case ShortcutOutcome::State::Registered:
        return "registered";
    case ShortcutOutcome::State::Unavailable:
        return "unavailable";
    }
    return "none";
}

std::string_view reasonName(ShortcutOutcome::Reason reason) {
    switch (reason) {
    case ShortcutOutcome::Reason::None:
        return "";
    case ShortcutOutcome::Reason::Taken:
        return "taken";
    case ShortcutOutcome::Reason::Refused:
        return "refused";
    case ShortcutOutcome::Reason::NotOnKeyboard:
        return "notOnKeyboard";
    case ShortcutOutcome::Reason::Unsupported:
        return "unsupported";
    case ShortcutOutcome::Reason::Invalid:
        return "invalid";
    case ShortcutOutcome::Reason::Removed:
        return "removed";
    }
    return "";
}

// The sequence asked for and what became of it, shared by the calls and the listener. Every
// change counts up the revision, so that the controller can tell a late report from a newer one.
struct ShortcutRecord {
    std::string sequence;
    ShortcutOutcome outcome;
    // Asked for, no outcome yet.
    bool pending = false;
    // Let go while the person enters new keys; the record still tells of the saved ones.
    bool suspended = false;
    // Letting go is under way: its outcome is no news.
    bool lettingGo = false;
    std::string means;
    std::uint64_t revision = 0;

    nlohmann::json json() const {
        return {{"sequence", sequence},
                {"state", pending ? std::string_view("pending") : stateName(outcome.state)},
                {"reason", pending ? std::string_view() : reasonName(outcome.reason)},
                {"trigger", pending ? std::string() : outcome.trigger},
                {"means", means},
                {"suspended", suspended},
                {"revision", revision}};
    }
};
} // namespace

void NoGlobalShortcut::set(const std::optional<KeyChord>& chord) {
    if (!outcome_)
        return;
    if (chord)
        outcome_({ShortcutOutcome::State::Unavailable, ShortcutOutcome::Reason::Unsupported});
    else
        outcome_({});
}

void addShortcutCalls(CallTable& calls, GlobalShortcut& shortcut, EventSink& events) {
    auto record = std::make_shared<ShortcutRecord>();
    record->means = shortcut.means();
    const auto tell = [record, &events](const ShortcutOutcome& outcome) {
        // Letting go for a while is no news; a registration under way still ends as it ends.
        if (record->lettingGo)
            return;
        record->outcome = outcome;
        record->pending = false;
        ++record->revision;
        events.emitEvent("shortcut-status", record->json().dump());
    };
    shortcut.setListeners(
        [record, &events] {
            if (!record->suspended)
                events.emitEvent("shortcut-pressed", "null");
        },
        tell);
    calls.add("shortcut.set", [record, &shortcut, tell](const CallArguments& args) {
        const std::string sequence = args.requiredString("sequence");
        const auto parsed = parseKeyChord(sequence);
        const auto* chord = std::get_if<KeyChord>(&parsed);
        // Keys chosen end a suspension: they are registered at once.
        record->suspended = false;
        record->sequence = chord ? portableText(*chord) : sequence;
        record->pending = chord != nullptr;
        ++record->revision;
        if (chord) {
            // The outcome may come at once (a key grab) or later (a service on the bus).
            shortcut.set(*chord);
        } else {
            // What was registered before goes: the setting no longer asks for it.
            shortcut.set(std::nullopt);
            if (!sequence.empty())
                tell({ShortcutOutcome::State::Unavailable, ShortcutOutcome::Reason::Invalid});
        }
        return record->json();
    });
    calls.add("shortcut.suspend", [record, &shortcut](const CallArguments& args) {
        const bool suspend = args.requiredBool("suspended");
        if (suspend == record->suspended)
            return record->json();
        record->suspended = suspend;
        // Nothing is held for keys that are none or no shortcut.
        const auto parsed = parseKeyChord(record->sequence);
        const auto* chord = std::get_if<KeyChord>(&parsed);
        if (!chord)
            return record->json();
        if (suspend) {
            record->lettingGo = true;
            shortcut.suspend();
            record->lettingGo = false;
        } else {
            // The saved keys again; their outcome is told as any other.
            shortcut.resume(*chord);
        }
        return record->json();
    });
    calls.add("shortcut.status", [record](const CallArguments&) { return record->json(); });
}

} // namespace kelo
