/*
 * Checks that holding a suspension keeps the X screen saver from coming on and DPMS off, and that
 * ending it restores what was there before. The tests run against a real virtual X display, but
 * DPMS is faked. The suspension receives a factory for the fake switch, which writes through to a
 * DpmsState owned by the test, so both the final state and the order of changes can be read
 * afterwards. One test also goes through the note file that lets a later run undo what a killed
 * run left behind.
 */
#include "awake/x11_screen_saver_suspension.h"
#include "screen_saver_watch.h"
#include "virtual_display.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace kelo {
namespace {

using testing::ScreenSaverWatch;
using testing::VirtualDisplay;

// DPMS as a server with a DPMS-capable screen keeps it; Xvfb has none.
struct DpmsState {
    bool present = true;
    bool enabled = true;
    std::vector<std::string> changes;
};

// Holds no state of its own: reads and writes go to the referenced DpmsState, so the test still
// sees the result after the suspension has destroyed its switch.
class FakeDpms final : public DpmsSwitch {
public:
    explicit FakeDpms(DpmsState& state) : state_(state) {}
    bool present() override { return state_.present; }
    bool enabled() override { return state_.enabled; }
    // Records each call, even one that changes nothing, so a needless switch shows up in `changes`
    // although `enabled` would look right.
    void setEnabled(bool on) override {
        state_.enabled = on;
        state_.changes.push_back(on ? "enable" : "disable");
    }

private:
    DpmsState& state_;
};

// The lambda captures the state by reference, so the DpmsState must outlive every suspension built
// with this factory. The tests ensure it by declaring the state first.
DpmsSwitchFactory fakeDpms(DpmsState& state) {
    return [&state](_XDisplay*) { return std::make_unique<FakeDpms>(state); };
}

using Changes = std::vector<std::string>;

TEST(X11ScreenSaverSuspension, SwitchesDpmsOffWhileHeldAndBackOnOnlyIfItWasOn) {
    VirtualDisplay display;
    struct Case {
        const char* what;
        DpmsState before;
        bool enabledWhileHeld;
        Changes changes;
    };
    // `before` lists present, enabled and changes. Only the "on" row expects switching: with DPMS
    // already off or absent, neither hold() nor release() may call setEnabled.
    const Case cases[] = {
        {"on", {true, true, {}}, false, {"disable", "enable"}},
        {"off", {true, false, {}}, false, {}},
        {"absent", {false, false, {}}, false, {}},
    };
    for (const Case& c : cases) {
        // A copy, because the fake changes it, while c.before is still needed below to compare the
        // restored state.
        DpmsState dpms = c.before;
        X11ScreenSaverSuspension suspension(display.name(), "", fakeDpms(dpms));
        ASSERT_TRUE(suspension.hold()) << c.what;
        EXPECT_EQ(dpms.enabled, c.enabledWhileHeld) << c.what;
        suspension.release();
        EXPECT_EQ(dpms.enabled, c.before.enabled) << c.what;
        EXPECT_EQ(dpms.changes, c.changes) << c.what;
    }
}

TEST(X11ScreenSaverSuspension, HoldsAreCountedAndTheLastReleaseEndsThem) {
    VirtualDisplay display;
    ScreenSaverWatch watch(display.name());
    DpmsState dpms;
    X11ScreenSaverSuspension suspension(display.name(), "", fakeDpms(dpms));

    // Two holds need two releases. After the first release the count is still one, so the saver
    // must stay away and "disable" must be the only change so far.
    ASSERT_TRUE(suspension.hold());
    ASSERT_TRUE(suspension.hold());
    suspension.release();
    EXPECT_FALSE(watch.comesOn());
    // The second hold must not take the DPMS state the first one set for the user's own.
    EXPECT_EQ(dpms.changes, Changes{"disable"});

    suspension.release();
    EXPECT_TRUE(watch.comesOn());
    EXPECT_TRUE(dpms.enabled);
    suspension.release(); // one too many: nothing to end
    EXPECT_EQ(dpms.changes, (Changes{"disable", "enable"}));
}

TEST(X11ScreenSaverSuspension, DestructionEndsAHold) {
    VirtualDisplay display;
    ScreenSaverWatch watch(display.name());
    DpmsState dpms;
    auto suspension =
        std::make_unique<X11ScreenSaverSuspension>(display.name(), "", fakeDpms(dpms));
    ASSERT_TRUE(suspension->hold());
    // No release() comes before this, so the destructor alone has to end the hold and bring DPMS
    // back.
    suspension.reset();
    EXPECT_TRUE(watch.comesOn());
    EXPECT_TRUE(dpms.enabled);
}

TEST(X11ScreenSaverSuspension, ANoteLeftByAKilledRunSwitchesDpmsBackOn) {
    VirtualDisplay display;
    QTemporaryDir folder;
    // Built from the same folder and display name as the suspensions below, so the test looks at
    // the very file they write and remove.
    const auto note =
        X11ScreenSaverSuspension::notePath(folder.path().toStdString(), display.name());

    // The note stands while DPMS is off on our account, and only then.
    {
        DpmsState dpms;
        X11ScreenSaverSuspension suspension(display.name(), folder.path().toStdString(),
                                            fakeDpms(dpms));
        ASSERT_TRUE(suspension.hold());
        EXPECT_TRUE(std::filesystem::exists(note));
        suspension.release();
        EXPECT_FALSE(std::filesystem::exists(note));

        // Set directly and not through the switch, as if the user had turned DPMS off. The next
        // hold then has nothing to switch off, so it must leave no note that would make a later
        // run turn DPMS on.
        dpms.enabled = false;
        ASSERT_TRUE(suspension.hold());
        EXPECT_FALSE(std::filesystem::exists(note));
        suspension.release();
    }

    // A killed run leaves the note and DPMS off; the next one on this display puts it right.
    struct Case {
        const char* what;
        bool enabledAtStart;
        Changes changes;
    };
    const Case cases[] = {
        {"still off", false, {"enable"}},
        {"switched on since", true, {}},
    };
    for (const Case& c : cases) {
        // Plays the killed run by writing the note by hand. Each round needs a new one, since the
        // round before ends with the note gone.
        std::ofstream(note) << display.name() << '\n';
        DpmsState dpms{true, c.enabledAtStart, {}};
        // Construction alone must do the repair: no hold() follows. With DPMS already on again,
        // the note is still removed but the switch is not touched.
        X11ScreenSaverSuspension next(display.name(), folder.path().toStdString(), fakeDpms(dpms));
        EXPECT_TRUE(dpms.enabled) << c.what;
        EXPECT_EQ(dpms.changes, c.changes) << c.what;
        EXPECT_FALSE(std::filesystem::exists(note)) << c.what;
    }
}

TEST(X11ScreenSaverSuspension, NotesAreNamedSafelyForEachDisplay) {
    // Colons and slashes become underscores while dots stay, so "../../etc/x:1" turns into the
    // single file name "kelo-dpms-off-.._.._etc_x_1" and cannot lead out of the folder.
    const std::pair<const char*, const char*> cases[] = {
        {":0", "kelo-dpms-off-_0"},
        {"localhost:10.0", "kelo-dpms-off-localhost_10.0"},
        {"../../etc/x:1", "kelo-dpms-off-.._.._etc_x_1"},
    };
    for (const auto& [display, name] : cases)
        EXPECT_EQ(X11ScreenSaverSuspension::notePath("/run/user/1", display),
                  std::filesystem::path("/run/user/1") / name)
            << display;
}

} // namespace
} // namespace kelo
