#include "shortcut/shortcut_calls.h"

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
    }
    return "";
}

// The sequence asked for and what became of it, shared by the calls and the listener.
struct ShortcutRecord {
    std::string sequence;
    ShortcutOutcome outcome;
    std::string means;

    nlohmann::json json() const {
        return {{"sequence", sequence},
                {"state", stateName(outcome.state)},
                {"reason", reasonName(outcome.reason)},
                {"means", means}};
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
    shortcut.setListeners([&events] { events.emitEvent("shortcut-pressed", "null"); },
                          [record, &events](const ShortcutOutcome& outcome) {
                              record->outcome = outcome;
                              events.emitEvent("shortcut-status", record->json().dump());
                          });
    calls.add("shortcut.set", [record, &shortcut, &events](const CallArguments& args) {
        const std::string sequence = args.requiredString("sequence");
        record->sequence = sequence;
        if (sequence.empty()) {
            shortcut.set(std::nullopt);
            return record->json();
        }
        const auto parsed = parseKeyChord(sequence);
        if (const auto* chord = std::get_if<KeyChord>(&parsed)) {
            record->sequence = portableText(*chord);
            shortcut.set(*chord);
        } else {
            // What was registered before goes: the setting no longer asks for it.
            shortcut.set(std::nullopt);
            record->outcome = {ShortcutOutcome::State::Unavailable,
                               ShortcutOutcome::Reason::Invalid};
            events.emitEvent("shortcut-status", record->json().dump());
        }
        return record->json();
    });
    calls.add("shortcut.status", [record](const CallArguments&) { return record->json(); });
}

} // namespace kelo
