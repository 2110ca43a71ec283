#include "shortcut/x11_key_grab.h"
#include "spin_until.h"
#include "virtual_display.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Last: Xlib's macros (None, Bool) would break the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace kelo {
namespace {

using testing::VirtualDisplay;
using State = ShortcutOutcome::State;
using Reason = ShortcutOutcome::Reason;

KeyChord chord(const std::string& text) {
    return std::get<KeyChord>(parseKeyChord(text));
}

// Presses keys as a person would, through the XTEST extension.
void xdotool(const std::string& display, const QStringList& arguments) {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(display));
    tool.setProcessEnvironment(environment);
    tool.start("xdotool", arguments);
    ASSERT_TRUE(tool.waitForFinished(10000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

// The grab with what it reported and how often it was pressed.
struct Grab {
    explicit Grab(const std::string& display) : grab(display) {
        grab.setListeners([this] { ++presses; },
                          [this](const ShortcutOutcome& outcome) { outcomes.push_back(outcome); });
    }
    ShortcutOutcome last() const { return outcomes.empty() ? ShortcutOutcome{} : outcomes.back(); }

    X11KeyGrab grab;
    int presses = 0;
    std::vector<ShortcutOutcome> outcomes;
};

// Another program on the display that holds a key combination of its own.
class OtherClient {
public:
    explicit OtherClient(const std::string& name) : display_(XOpenDisplay(name.c_str())) {}
    ~OtherClient() { XCloseDisplay(display_); }
    void grab(KeySym key, unsigned int modifiers) {
        XGrabKey(display_, XKeysymToKeycode(display_, key), modifiers, DefaultRootWindow(display_),
                 True, GrabModeAsync, GrabModeAsync);
        XSync(display_, False);
    }
    // Whether the server let this client grab the combination (no BadAccess).
    bool tryGrab(KeySym key, unsigned int modifiers) {
        failed_ = false;
        XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent* error) {
            if (error->error_code == BadAccess)
                failed_ = true;
            return 0;
        });
        grab(key, modifiers);
        XSetErrorHandler(previous);
        return !failed_;
    }

private:
    Display* display_;
    static inline bool failed_ = false;
};

TEST(X11KeyGrab, APressAnywhereIsHeardOnceAlsoWithNumLockOrCapsLockOn) {
    VirtualDisplay display;
    Grab shortcut(display.name());
    shortcut.grab.set(chord("Ctrl+Alt+K"));
    ASSERT_EQ(shortcut.last().state, State::Registered);

    xdotool(display.name(), {"key", "ctrl+alt+k"});
    ASSERT_TRUE(spinUntil([&] { return shortcut.presses == 1; }));
    // Other keys, and the key without all its modifiers, are not the shortcut.
    xdotool(display.name(), {"key", "ctrl+k", "alt+k", "ctrl+alt+j", "ctrl+alt+shift+k"});
    for (const char* lock : {"Num_Lock", "Caps_Lock"}) {
        xdotool(display.name(), {"key", lock});
        xdotool(display.name(), {"key", "ctrl+alt+k"});
        xdotool(display.name(), {"key", lock});
    }
    ASSERT_TRUE(spinUntil([&] { return shortcut.presses == 3; }));
    // Held down, the key repeats; the shortcut counts once.
    xdotool(display.name(), {"keydown", "ctrl+alt+k", "sleep", "1.2", "keyup", "ctrl+alt+k"});
    ASSERT_TRUE(spinUntil([&] { return shortcut.presses == 4; }));
    spinUntil([] { return false; }, 300);
    EXPECT_EQ(shortcut.presses, 4);
}

TEST(X11KeyGrab, ReplacingOrClearingTheShortcutLetsTheOldKeysGo) {
    VirtualDisplay display;
    Grab shortcut(display.name());
    shortcut.grab.set(chord("Ctrl+Alt+K"));
    shortcut.grab.set(chord("Meta+F5"));
    ASSERT_EQ(shortcut.last().state, State::Registered);
    xdotool(display.name(), {"key", "ctrl+alt+k", "super+F5"});
    ASSERT_TRUE(spinUntil([&] { return shortcut.presses == 1; }));
    spinUntil([] { return false; }, 200);
    EXPECT_EQ(shortcut.presses, 1);

    OtherClient other(display.name());
    EXPECT_TRUE(other.tryGrab(XK_k, ControlMask | Mod1Mask)) << "Ctrl+Alt+K was let go";
    EXPECT_FALSE(other.tryGrab(XK_F5, Mod4Mask)) << "Super+F5 is held";
    shortcut.grab.set(std::nullopt);
    EXPECT_EQ(shortcut.last().state, ShortcutOutcome{}.state) << "none";
    EXPECT_TRUE(other.tryGrab(XK_F5, Mod4Mask)) << "Super+F5 was let go";
}

TEST(X11KeyGrab, KeysAnotherClientHoldsCannotBeRegisteredAndNothingOfThemIsKept) {
    VirtualDisplay display;
    OtherClient other(display.name());
    // Only the variant with Num Lock on is taken: the whole shortcut is refused.
    other.grab(XK_k, ControlMask | Mod1Mask | Mod2Mask);
    Grab shortcut(display.name());
    shortcut.grab.set(chord("Ctrl+Alt+K"));
    EXPECT_EQ(shortcut.last().state, State::Unavailable);
    EXPECT_EQ(shortcut.last().reason, Reason::Taken);
    EXPECT_TRUE(other.tryGrab(XK_k, ControlMask | Mod1Mask)) << "no part of the grab stayed";

    // Keys that are free still work.
    shortcut.grab.set(chord("Ctrl+Alt+J"));
    EXPECT_EQ(shortcut.last().state, State::Registered);
    xdotool(display.name(), {"key", "ctrl+alt+j"});
    EXPECT_TRUE(spinUntil([&] { return shortcut.presses == 1; }));
}

TEST(X11KeyGrab, SaysSoForAKeyTheKeyboardLacksOrADisplayThatIsNotThere) {
    VirtualDisplay display;
    Grab shortcut(display.name());
    shortcut.grab.set(chord("Ctrl+F35"));
    EXPECT_EQ(shortcut.last().state, State::Unavailable);
    EXPECT_EQ(shortcut.last().reason, Reason::NotOnKeyboard);

    Grab nowhere(":4093");
    nowhere.grab.set(chord("Ctrl+Alt+K"));
    EXPECT_EQ(nowhere.last().state, State::Unavailable);
    EXPECT_EQ(nowhere.last().reason, Reason::Unsupported);
}

} // namespace
} // namespace kelo
