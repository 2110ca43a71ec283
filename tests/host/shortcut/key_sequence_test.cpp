/*
 * Runs tables of shortcut texts through parseKeyChord, which yields either a KeyChord or a
 * KeyChordProblem, and through the functions that write a chord out again for people, for the
 * portal and for X11. Rows share no state, and each assertion prints its row's text so that a
 * failure names it.
 */
#include "shortcut/key_sequence.h"

#include <gtest/gtest.h>

#include <string>

namespace kelo {
namespace {

TEST(KeyChord, ReadsPortableTextAndWritesItBackInQtsOrder) {
    struct Case {
        const char* text;
        unsigned modifiers;
        const char* key;
        const char* portable;
        const char* trigger;
    };
    using M = KeyChord::Modifier;
    const Case cases[] = {
        {"Ctrl+Alt+K", M::Ctrl | M::Alt, "K", "Ctrl+Alt+K", "CTRL+ALT+k"},
        // Any case, any order, Qt's other spellings.
        {"alt+control+k", M::Ctrl | M::Alt, "K", "Ctrl+Alt+K", "CTRL+ALT+k"},
        {"Meta+Shift+pgup", M::Meta | M::Shift, "PgUp", "Shift+Meta+PgUp", "SHIFT+LOGO+Prior"},
        {"Super+Escape", M::Meta, "Esc", "Meta+Esc", "LOGO+Escape"},
        {"Ctrl+Delete", M::Ctrl, "Del", "Ctrl+Del", "CTRL+Delete"},
        {"Ctrl+Shift+5", M::Ctrl | M::Shift, "5", "Ctrl+Shift+5", "CTRL+SHIFT+5"},
        {"Ctrl+Space", M::Ctrl, "Space", "Ctrl+Space", "CTRL+space"},
        {"Alt+,", M::Alt, ",", "Alt+,", "ALT+comma"},
        // Function keys may stand alone or with Shift.
        {"F8", 0, "F8", "F8", "F8"},
        {"Shift+f35", M::Shift, "F35", "Shift+F35", "SHIFT+F35"},
    };
    for (const Case& c : cases) {
        const auto parsed = parseKeyChord(c.text);
        // Must be ASSERT: std::get below throws when the variant holds a problem instead of a
        // chord.
        ASSERT_TRUE(std::holds_alternative<KeyChord>(parsed)) << c.text;
        const auto& chord = std::get<KeyChord>(parsed);
        // Modifiers are a bit set, so the order typed is lost: "Meta+Shift+pgup" becomes Meta |
        // Shift with "PgUp" and is written back as "Shift+Meta+PgUp".
        EXPECT_EQ(chord, (KeyChord{c.modifiers, c.key})) << c.text;
        EXPECT_EQ(portableText(chord), c.portable) << c.text;
        EXPECT_EQ(portalTrigger(chord), c.trigger) << c.text;
    }
}

TEST(KeyChord, RefusesWhatIsNoShortcutAndKeysThatWouldTakeTypingAway) {
    struct Case {
        const char* text;
        KeyChordProblem problem;
    };
    // Shift alone does not count as a modifier for typing keys, so "Shift+K" is refused while
    // "Shift+f35" is read above. F0 and F36 sit just outside the range F1 to F35, and F05 shows
    // that a leading zero is not accepted.
    const Case cases[] = {
        {"", KeyChordProblem::NotAShortcut},
        {"Ctrl+", KeyChordProblem::NotAShortcut},
        {"+K", KeyChordProblem::NotAShortcut},
        {"Ctrl++", KeyChordProblem::NotAShortcut},
        {"Ctrl+Ctrl+K", KeyChordProblem::NotAShortcut},
        {"Hyper+K", KeyChordProblem::NotAShortcut},
        {"Ctrl+K+L", KeyChordProblem::NotAShortcut},
        {"Ctrl+VolumeUp", KeyChordProblem::NotAShortcut},
        {"Ctrl+F0", KeyChordProblem::NotAShortcut},
        {"Ctrl+F36", KeyChordProblem::NotAShortcut},
        {"Ctrl+F05", KeyChordProblem::NotAShortcut},
        {"Ctrl+\xc3\xa4", KeyChordProblem::NotAShortcut},
        {"Ctrl+Alt+K, Ctrl+L", KeyChordProblem::NotAShortcut},
        {"K", KeyChordProblem::NeedsModifier},
        {"Shift+K", KeyChordProblem::NeedsModifier},
        {"Space", KeyChordProblem::NeedsModifier},
        {"Shift+Return", KeyChordProblem::NeedsModifier},
    };
    for (const Case& c : cases) {
        const auto parsed = parseKeyChord(c.text);
        ASSERT_TRUE(std::holds_alternative<KeyChordProblem>(parsed)) << c.text;
        EXPECT_EQ(std::get<KeyChordProblem>(parsed), c.problem) << c.text;
    }
}

TEST(KeyChord, NamesTheX11KeysymOfEveryKeyItReads) {
    struct Case {
        const char* key;
        std::uint32_t keysym;
    };
    // Letters take the keysym of the lower case character, so "K" is 0x6b and not 0x4b. Function
    // keys count on from F1: F12 is 0xffbe + 11 = 0xffc9 and F35 is 0xffbe + 34 = 0xffe0.
    const Case cases[] = {
        {"K", 0x6b},        {"0", 0x30},        {"F1", 0xffbe},    {"F12", 0xffc9}, {"F35", 0xffe0},
        {"Space", 0x20},    {"Return", 0xff0d}, {"Enter", 0xff8d}, {"Esc", 0xff1b}, {"Del", 0xffff},
        {"PgDown", 0xff56}, {"Left", 0xff51},   {"Print", 0xff61}, {"`", 0x60},     {"\\", 0x5c},
    };
    for (const Case& c : cases)
        EXPECT_EQ(x11Keysym(c.key), c.keysym) << c.key;
    EXPECT_EQ(x11Keysym("VolumeUp"), std::nullopt);
    // Case is folded by parseKeyChord, not here.
    EXPECT_EQ(x11Keysym("k"), std::nullopt) << "only canonical names come here";
}

} // namespace
} // namespace kelo
