#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace kelo {

// One key with its modifiers, as a global shortcut is made of. No Qt: the text is Qt's portable
// key-sequence text ("Ctrl+Alt+K"), which is what the settings store keeps.
struct KeyChord {
    enum Modifier : unsigned { Shift = 1, Ctrl = 2, Alt = 4, Meta = 8 };
    unsigned modifiers = 0;
    // The key's portable name: "K", "5", "F5", "Space", "PgUp", ",".
    std::string key;

    bool operator==(const KeyChord&) const = default;
};

// Why a text is no usable shortcut.
enum class KeyChordProblem {
    // Not a key sequence: empty parts, an unknown key or modifier, more than one key.
    NotAShortcut,
    // A key that would take ordinary typing away: one without Ctrl, Alt or Super (Meta), other
    // than a function key.
    NeedsModifier,
};

// Parses portable text such as "Ctrl+Alt+K" or "Shift+F5"; modifier and key names in any case.
std::variant<KeyChord, KeyChordProblem> parseKeyChord(std::string_view text);

// The portable text of a chord, modifiers in Qt's order: "Ctrl+Alt+Shift+Meta+K".
std::string portableText(const KeyChord& chord);

// Whether the key is one of F1 to F35, which may stand alone.
bool isFunctionKey(std::string_view key);

// The X11 keysym of a portable key name (the unshifted one for letters), or nothing.
std::optional<std::uint32_t> x11Keysym(std::string_view key);

// The trigger text of the desktop portal's shortcuts ("CTRL+ALT+k", the XDG shortcuts format).
std::string portalTrigger(const KeyChord& chord);

} // namespace kelo
