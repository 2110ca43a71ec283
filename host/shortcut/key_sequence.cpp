/*
 * Turns shortcut text into a checked KeyChord and a chord back into the spellings its users need.
 * parseKeyChord splits the text, matches modifiers and key in any case, and stores the key under
 * one canonical name. The functions after it rely on that name: portableText writes it out, while
 * x11Keysym and portalTrigger look it up by exact spelling in the same named-key table. Nothing
 * here keeps state, so call order is free, but a key name has to be canonical before it is
 * translated.
 */
#include "shortcut/key_sequence.h"

#include <array>
#include <cctype>
#include <vector>

namespace kelo {

namespace {
// One row serves three directions: `name` is the canonical spelling that parsing yields, `keysym`
// answers x11Keysym and `xkbName` is what portalTrigger writes. A key added here is therefore
// parsed and translated without further code.
struct NamedKey {
    std::string_view name;
    std::uint32_t keysym;
    std::string_view xkbName;
};

// Named keys as Qt's portable text spells them, with their X11 keysyms and XKB names.
constexpr std::array<NamedKey, 30> kNamedKeys = {{
    {"Space", 0x20, "space"},
    {"Tab", 0xff09, "Tab"},
    {"Backspace", 0xff08, "BackSpace"},
    {"Return", 0xff0d, "Return"},
    {"Enter", 0xff8d, "KP_Enter"},
    {"Esc", 0xff1b, "Escape"},
    {"Ins", 0xff63, "Insert"},
    {"Del", 0xffff, "Delete"},
    {"Home", 0xff50, "Home"},
    {"End", 0xff57, "End"},
    {"Left", 0xff51, "Left"},
    {"Up", 0xff52, "Up"},
    {"Right", 0xff53, "Right"},
    {"Down", 0xff54, "Down"},
    {"PgUp", 0xff55, "Prior"},
    {"PgDown", 0xff56, "Next"},
    {"Print", 0xff61, "Print"},
    {"Pause", 0xff13, "Pause"},
    {"ScrollLock", 0xff14, "Scroll_Lock"},
    {",", 0x2c, "comma"},
    {".", 0x2e, "period"},
    {"/", 0x2f, "slash"},
    {";", 0x3b, "semicolon"},
    {"'", 0x27, "apostrophe"},
    {"[", 0x5b, "bracketleft"},
    {"]", 0x5d, "bracketright"},
    {"\\", 0x5c, "backslash"},
    {"-", 0x2d, "minus"},
    {"=", 0x3d, "equal"},
    {"`", 0x60, "grave"},
}};

// Other spellings Qt reads as the same key.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kAliases = {{
    {"Escape", "Esc"},
    {"Insert", "Ins"},
    {"Delete", "Del"},
    {"PageUp", "PgUp"},
    {"PageDown", "PgDown"},
    {"Backtab", "Tab"},
}};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Reads "F1" to "F35", with a small "f" too. The length limit of two or three characters keeps the
// number below 100, so the sum can't overflow. "F12" gives 1, then 1 * 10 + 2 = 12.
std::optional<unsigned> functionKeyNumber(std::string_view key) {
    if (key.size() < 2 || key.size() > 3 || (key[0] != 'F' && key[0] != 'f'))
        return std::nullopt;
    unsigned number = 0;
    for (const char c : key.substr(1)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    // A leading zero is refused, so "F05" does not become a second spelling of "F5"; "F36" falls
    // to the upper bound.
    if (key[1] == '0' || number < 1 || number > 35)
        return std::nullopt;
    return number;
}

// The key's canonical portable name, or nothing when Qt would not know it.
std::optional<std::string> canonicalKey(std::string_view key) {
    if (key.size() == 1) {
        // The cctype functions need a value in unsigned char's range; a negative plain char, as
        // from a UTF-8 byte, would be undefined behaviour.
        const auto c = static_cast<unsigned char>(key[0]);
        if (std::isalpha(c))
            return std::string(1, static_cast<char>(std::toupper(c)));
        if (std::isdigit(c))
            return std::string(key);
    }
    if (const auto number = functionKeyNumber(key))
        return "F" + std::to_string(*number);
    // A single character that is neither letter nor digit, such as ",", also gets here and is
    // found in kNamedKeys. Aliases end in a name from that table, so "pageup" comes out as "PgUp".
    for (const auto& [alias, name] : kAliases)
        if (equalsIgnoringCase(key, alias))
            return std::string(name);
    for (const NamedKey& named : kNamedKeys)
        if (equalsIgnoringCase(key, named.name))
            return std::string(named.name);
    return std::nullopt;
}

std::optional<unsigned> modifierNamed(std::string_view name) {
    if (equalsIgnoringCase(name, "Ctrl") || equalsIgnoringCase(name, "Control"))
        return KeyChord::Ctrl;
    if (equalsIgnoringCase(name, "Alt"))
        return KeyChord::Alt;
    if (equalsIgnoringCase(name, "Shift"))
        return KeyChord::Shift;
    if (equalsIgnoringCase(name, "Meta") || equalsIgnoringCase(name, "Super"))
        return KeyChord::Meta;
    return std::nullopt;
}

// Compares exactly, unlike canonicalKey: "PgUp" is found, "pgup" is not. The pointer leads into
// the constant table, so it stays valid and nobody frees it.
const NamedKey* namedKey(std::string_view key) {
    for (const NamedKey& named : kNamedKeys)
        if (key == named.name)
            return &named;
    return nullptr;
}
} // namespace

bool isFunctionKey(std::string_view key) {
    return functionKeyNumber(key).has_value();
}

std::variant<KeyChord, KeyChordProblem> parseKeyChord(std::string_view text) {
    // "+" separates the parts; a "+" standing last is the key itself ("Ctrl++") and is no
    // key this table knows, so it stays refused.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t plus = text.find('+', start);
        if (plus == std::string_view::npos) {
            // The rest after the last "+" is pushed even when empty, so `parts` holds at least one
            // entry and parts.back() below is valid. Empty text gives one empty part, which
            // canonicalKey refuses.
            parts.push_back(text.substr(start));
            break;
        }
        parts.push_back(text.substr(start, plus - start));
        start = plus + 1;
    }
    KeyChord chord;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const auto modifier = modifierNamed(parts[i]);
        // A repeated modifier is refused, also under its other name: "Ctrl+Control+K" finds the
        // Ctrl bit already set. An empty part, as in "Ctrl++K", names no modifier and fails here
        // too.
        if (!modifier || (chord.modifiers & *modifier))
            return KeyChordProblem::NotAShortcut;
        chord.modifiers |= *modifier;
    }
    const auto key = canonicalKey(parts.back());
    if (!key)
        return KeyChordProblem::NotAShortcut;
    chord.key = *key;
    // Shift is left out on purpose of the check: "Shift+K" is ordinary typing and gives
    // NeedsModifier, while "Shift+F5" and a bare "F5" pass as function keys.
    constexpr unsigned kCommanding = KeyChord::Ctrl | KeyChord::Alt | KeyChord::Meta;
    if (!(chord.modifiers & kCommanding) && !isFunctionKey(chord.key))
        return KeyChordProblem::NeedsModifier;
    return chord;
}

// The fixed order gives equal chords equal text: "shift+control+k" parses and comes back as
// "Ctrl+Shift+K". Parsing that text again yields the same chord.
std::string portableText(const KeyChord& chord) {
    std::string text;
    if (chord.modifiers & KeyChord::Ctrl)
        text += "Ctrl+";
    if (chord.modifiers & KeyChord::Alt)
        text += "Alt+";
    if (chord.modifiers & KeyChord::Shift)
        text += "Shift+";
    if (chord.modifiers & KeyChord::Meta)
        text += "Meta+";
    return text + chord.key;
}

std::optional<std::uint32_t> x11Keysym(std::string_view key) {
    // Letters and digits have keysyms equal to their ASCII codes, with the small letter standing
    // for the unshifted key: "K" gives 0x6b.
    if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z')
        return static_cast<std::uint32_t>(key[0] - 'A' + 'a');
    if (key.size() == 1 && key[0] >= '0' && key[0] <= '9')
        return static_cast<std::uint32_t>(key[0]);
    // The keysyms of F1 to F35 are consecutive from 0xffbe, so "F5" gives 0xffbe + 4 = 0xffc2.
    // functionKeyNumber would accept "f5" as well; the test for "F" keeps this function to
    // canonical names.
    if (const auto number = functionKeyNumber(key); number && key[0] == 'F')
        return 0xffbe + (*number - 1);
    if (const NamedKey* named = namedKey(key))
        return named->keysym;
    return std::nullopt;
}

std::string portalTrigger(const KeyChord& chord) {
    std::string text;
    if (chord.modifiers & KeyChord::Ctrl)
        text += "CTRL+";
    if (chord.modifiers & KeyChord::Alt)
        text += "ALT+";
    if (chord.modifiers & KeyChord::Shift)
        text += "SHIFT+";
    if (chord.modifiers & KeyChord::Meta)
        text += "LOGO+";
    // Named keys take their XKB name, so Ctrl+PgUp becomes "CTRL+Prior". Letters turn small below,
    // and digits and function keys, whose names need no change, fall through to the last line.
    if (const NamedKey* named = namedKey(chord.key))
        return text + std::string(named->xkbName);
    if (chord.key.size() == 1 && chord.key[0] >= 'A' && chord.key[0] <= 'Z')
        return text + static_cast<char>(chord.key[0] - 'A' + 'a');
    return text + chord.key;
}

} // namespace kelo
