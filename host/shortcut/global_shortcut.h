#pragma once

#include "shortcut/key_sequence.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace kelo {

// What became of the shortcut last asked for.
struct ShortcutOutcome {
    enum class State { None, Registered, Unavailable };
    // Why a shortcut is unavailable, as the controller words it for the person.
    enum class Reason {
        None,
        // Another program holds this combination (X11 BadAccess, the service's conflict).
        Taken,
        // The service turned the request down, or answered nothing usable.
        Refused,
        // This keyboard has no such key.
        NotOnKeyboard,
        // Nothing here lets a program set a global shortcut.
        Unsupported,
        // The stored text is no shortcut.
        Invalid,
        // The desktop binds no keys to it any more: the person removed them in its settings.
        Removed,
    };
    ShortcutOutcome() = default;
    ShortcutOutcome(State state_, Reason reason_, std::string trigger_ = {})
        : state(state_), reason(reason_), trigger(std::move(trigger_)) {}

    State state = State::None;
    Reason reason = Reason::None;
    // The desktop's own text of the keys it bound ("Meta+K"); empty where the means binds exactly
    // the keys asked for or does not tell.
    std::string trigger;
};

// The port: one global shortcut, registered with whatever the desktop offers. Lives on the GUI
// thread; `set` may answer at once or later, each time through the outcome listener.
class GlobalShortcut {
public:
    using Pressed = std::function<void()>;
    using OutcomeListener = std::function<void(const ShortcutOutcome&)>;

    virtual ~GlobalShortcut() = default;
    // Replaces the shortcut; nothing lets it go.
    virtual void set(const std::optional<KeyChord>& chord) = 0;
    // Lets the keys go for a while, so that they reach the window with the focus: at once, its
    // outcome (none) is not news. `resume` takes them again and tells the outcome as `set` does.
    virtual void suspend() { set(std::nullopt); }
    virtual void resume(const KeyChord& chord) { set(chord); }
    virtual void setListeners(Pressed pressed, OutcomeListener outcome) = 0;
    // How it registers, for the log and the status: "x11", "kglobalaccel", "portal", "none".
    virtual std::string means() const = 0;
};

// Where nothing can register a shortcut (Wayland without the portal's or KDE's service).
class NoGlobalShortcut final : public GlobalShortcut {
public:
    void set(const std::optional<KeyChord>& chord) override;
    void setListeners(Pressed, OutcomeListener outcome) override { outcome_ = std::move(outcome); }
    std::string means() const override { return "none"; }

private:
    OutcomeListener outcome_;
};

} // namespace kelo
