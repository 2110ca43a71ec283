/*
 * Checks which inhibitors a run takes from desktop services, and that they are given back when it
 * stops, fails or loses a service. A FakeDesktop offers the services on private buses and lists
 * what is held; its flags choose which services exist. Most tests put a backend on those buses and
 * an AwakeController on the backend, start a run, compare the desktop's list with the expected
 * one, and stop. The backend's own held() is checked too, since it names the means by which the
 * system and the display are kept awake. Tests of the X11 means add a virtual display.
 */
#include "awake/awake_controller.h"
#include "awake/dbus_power_assertions.h"
#include "awake/iokit_return.h"
#include "private_bus.h"
#include "screen_saver_watch.h"
#include "virtual_display.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace kelo {
namespace {

using testing::FakeDesktop;
using testing::ScreenSaverWatch;
using testing::VirtualDisplay;

// Entries as FakeDesktop lists them. The expected lists below are in alphabetical order, so
// logind's idle lock comes before its sleep lock, and both before the screen saver and the power
// manager.
const QString kSystemHeld = "logind:sleep:block|Kelo|Kelo - Keep System Awake";
const QString kIdleHeld = "logind:idle:block|Kelo|Kelo - Keep Display Awake";
const QString kDisplayHeld = "screensaver|Kelo|Kelo - Keep Display Awake";
const QString kPowerHeld = "power|Kelo|Kelo - Keep System Awake";

// Joins a backend to both private buses. The X11 helpers move into the backend; leaving them null
// stands for a session that is not on X11, where logind's idle lock counts as keeping the display
// on.
std::unique_ptr<DBusPowerAssertions>
backendOn(FakeDesktop& desktop, std::unique_ptr<X11ScreenSaverSuspension> x11 = nullptr,
          std::unique_ptr<X11ActivityPulse> pulse = nullptr) {
    return std::make_unique<DBusPowerAssertions>(desktop.systemBus().connect("system"),
                                                 desktop.sessionBus().connect("session"),
                                                 "app.kelo.Kelo", std::move(x11), std::move(pulse));
}

std::unique_ptr<X11ScreenSaverSuspension> x11On(const std::string& display) {
    return std::make_unique<X11ScreenSaverSuspension>(display, "");
}

TEST(DBusPowerAssertions, HoldsTheInhibitorsWhileActiveAndReleasesThemOnStop) {
    FakeDesktop desktop;
    // Desktop, backend and controller are declared in this order so that they are destroyed in
    // reverse: the controller goes while its backend still exists, and the backend while the buses
    // do.
    auto backend = backendOn(desktop);
    AwakeController awake(*backend, std::make_unique<ThreadRunTimers>());

    ASSERT_TRUE(std::holds_alternative<AwakeStatus>(awake.start(std::nullopt, true)));
    EXPECT_EQ(desktop.held(), (QStringList{kIdleHeld, kSystemHeld, kDisplayHeld}));
    EXPECT_FALSE(awake.stop().has_value());
    // The services may handle a release after stop() has returned, so the check names the list it
    // expects and lets the desktop settle.
    EXPECT_EQ(desktop.heldOnceSettled({}), QStringList{});

    // With false the display is not asked for, so neither the idle lock nor the screen saver
    // inhibition may appear.
    ASSERT_TRUE(std::holds_alternative<AwakeStatus>(awake.start(60, false)));
    EXPECT_EQ(desktop.held(), QStringList{kSystemHeld});
    EXPECT_FALSE(awake.stop().has_value());
    EXPECT_EQ(desktop.heldOnceSettled({}), QStringList{});
}

TEST(DBusPowerAssertions, RegistersWithTheGnomeSessionManagerWhereOneRuns) {
    FakeDesktop desktop({"--gnome"});
    auto backend = backendOn(desktop);
    AwakeController awake(*backend, std::make_unique<ThreadRunTimers>());
    ASSERT_TRUE(std::holds_alternative<AwakeStatus>(awake.start(std::nullopt, true)));
    // The session manager is asked in addition to logind and the screen saver, not in their place.
    // It gets one request for the system (4) and one for the display (8), under the application id
    // instead of the plain name.
    EXPECT_EQ(desktop.held(), (QStringList{"gnome:4|app.kelo.Kelo|Kelo - Keep System Awake",
                                           "gnome:8|app.kelo.Kelo|Kelo - Keep Display Awake",
                                           kIdleHeld, kSystemHeld, kDisplayHeld}));
    EXPECT_FALSE(awake.stop().has_value());
    EXPECT_EQ(desktop.heldOnceSettled({}), QStringList{});
}

TEST(DBusPowerAssertions, AsksTheDesktopPortalWhereItRunsAndClosesItsRequestsOnStop) {
    // A Wayland desktop with a portal and nothing else on the session bus.
    FakeDesktop desktop({"--portal", "--no-screensaver"});
    auto backend = backendOn(desktop);
    AwakeController awake(*backend, std::make_unique<ThreadRunTimers>());
    ASSERT_TRUE(std::holds_alternative<AwakeStatus>(awake.start(std::nullopt, true)));
    EXPECT_EQ(desktop.held(),
              (QStringList{kIdleHeld, kSystemHeld, "portal:4||Kelo - Keep System Awake",
                           "portal:8||Kelo - Keep Display Awake"}));
    // The portal took a request for each purpose, so it must be named in both lists beside logind.
    const HeldMeans held = backend->held();
    EXPECT_EQ(held.systemBy, (std::vector<std::string>{"logind", "desktop portal"}));
    EXPECT_EQ(held.displayBy, (std::vector<std::string>{"logind", "desktop portal"}));
    EXPECT_FALSE(awake.stop().has_value());
    EXPECT_EQ(desktop.heldOnceSettled({}), QStringList{});
}

TEST(DBusPowerAssertions, ChoosesTheWayToKeepTheDisplayAwakeAtEachStart) {
    VirtualDisplay display;
    // Watches the same X server that the backend suspends, so comesOn() shows the real effect and
    // not just what the backend reports.
    ScreenSaverWatch watch(display.name());
    FakeDesktop desktop({"--no-screensaver"});
    auto backend = backendOn(desktop, x11On(display.name()));
    AwakeController awake(*backend, std::make_unique<ThreadRunTimers>());

    // Without the service, the X server's own screen saver is suspended instead.
    ASSERT_TRUE(std::holds_alternative<AwakeStatus>(awake.start(std::nullopt, true)));
    EXPECT_EQ(desktop.held(), (QStringList{kIdleHeld, kSystemHeld}));
    // logind's idle lock is held here too, but on X11 it is not counted as a means to keep the
    // display on.
    EXPECT_EQ(backend->held().displayBy, std::vector<std::string>{"X screen saver"});
    EXPECT_FALSE(watch.comesOn());
    EXPECT_FALSE(awake.stop().has_value());
    EXPECT_TRUE(watch.comesOn());

    // The service has come up since: the next start uses it and leaves the X server alone.
    ASSERT_TRUE(desktop.startScreenSaver());
    ASSERT_TRUE(std::holds_alternative<AwakeStatus>(awake.start(std::nullopt, true)));
    EXPECT_EQ(desktop.held(), (QStringList{kIdleHeld, kSystemHeld, kDisplayHeld}));
    EXPECT_EQ(backend->held().displayBy, std::vector<std::string>{"screen saver"});
    // The X saver still comes on during this run, which proves that the backend chose the service
    // alone and did not suspend both.
    EXPECT_TRUE(watch.comesOn());
    EXPECT_FALSE(awake.stop().has_value());
    EXPECT_EQ(desktop.heldOnceSettled({}), QStringList{});
}

// Where nothing can keep the display on, the run still keeps the system awake, and says so.
TEST(DBusPowerAssertions, WhereNothingKeepsTheDisplayOnTheSystemStillStaysAwake) {
    // This server accepts connections but lacks the extension, so the failure comes later than
    // with a display that cannot be opened.
    VirtualDisplay withoutSaverExtension({"-extension", "MIT-SCREEN-SAVER"});
    struct Setup {
        const char* what;
        // A factory, because each backend takes ownership of its suspension and the table itself
        // is const.
        std::function<std::unique_ptr<X11ScreenSaverSuspension>()> x11;
        // Empty where the display was asked for but nothing is known to keep it on.
        std::vector<std::string> displayBy;
    };
    const Setup setups[] = {
        {"display cannot be opened", [] { return x11On(":not-a-display"); }, {}},
        {"no screen saver extension", [&] { return x11On(withoutSaverExtension.name()); }, {}},
        // Off X11 (Wayland), idle daemons read logind's idle lock.
        {"not on X11", [] { return nullptr; }, {"logind"}},
    };
    for (const auto& [what, x11, displayBy] : setups) {
        SCOPED_TRACE(what);
        FakeDesktop desktop({"--no-screensaver"});
        auto backend = backendOn(desktop, x11());
        AwakeController awake(*backend, std::make_unique<ThreadRunTimers>());
        ASSERT_TRUE(std::holds_alternative<AwakeStatus>(awake.start(std::nullopt, true)));
        EXPECT_EQ(desktop.held(), (QStringList{kIdleHeld, kSystemHeld}));
        const HeldMeans held = backend->held();
        // The flag stays true even where displayBy is empty: it tells that the display assertion
        // is held, while the list tells what makes it work.
        EXPECT_TRUE(held.display);
        EXPECT_EQ(held.displayBy, displayBy);
        EXPECT_EQ(held.systemBy, std::vector<std::string>{"logind"});
        EXPECT_FALSE(awake.stop().has_value());
        EXPECT_EQ(desktop.heldOnceSettled({}), QStringList{});
    }
}

TEST(DBusPowerAssertions, MissingServicesFailCleanly) {
    {
        // logind is required: without it the start fails although the screen saver service is
        // there, and nothing may stay held afterwards.
        FakeDesktop desktop({"--no-logind"});
        auto backend = backendOn(desktop);
        AwakeController awake(*backend, std::make_unique<ThreadRunTimers>());
        EXPECT_EQ(std::get<AwakeError>(awake.start(std::nullopt, true)),
                  AwakeError{AssertionCreationFailed{iokit::kUnsupported}});
        EXPECT_EQ(desktop.heldOnceSettled({}), QStringList{});
    }
    {
        // No bus at all.
        DBusPowerAssertions backend(QDBusConnection("absent-system"),
                                    QDBusConnection("absent-session"), "app.kelo.Kelo");
        AwakeController awake(backend, std::make_unique<ThreadRunTimers>());
        EXPECT_EQ(std::get<AwakeError>(awake.start(std::nullopt, false)),
                  AwakeError{AssertionCreationFailed{iokit::kUnsupported}});
    }
}

TEST(DBusPowerAssertions, AGrantThatComesAfterTheWaitIsGivenBackAtOnce) {
    struct Case {
        const char* service;
        AssertionType type;
        // Whether the slow service is one that create() cannot do without.
        bool createFails;
    };
    const Case cases[] = {
        {"screensaver", AssertionType::PreventUserIdleDisplaySleep, true},
        {"logind", AssertionType::PreventUserIdleSystemSleep, true},
        {"gnome", AssertionType::PreventUserIdleDisplaySleep, false}, // optional: the start works
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.service);
        FakeDesktop desktop({"--gnome"});
        // The answer takes 1000 ms and the backend waits 200, so the grant arrives about 800 ms
        // after the backend gave up. The delay must stay well above the timeout for this test to
        // mean anything.
        desktop.setDelay(c.service, 1000);
        auto backend = backendOn(desktop);
        backend->setCallTimeout(200);

        // Calls the backend directly, so that one assertion type and its return code are seen
        // without the controller's own handling.
        const CreateResult created = backend->create(c.type, "late");
        if (c.createFails) {
            EXPECT_EQ(std::get<ReturnCode>(created), iokit::kTimeout);
        } else {
            ASSERT_TRUE(std::holds_alternative<AssertionId>(created));
            // This gives back what the other services granted; the late GNOME grant was not known
            // in time and must be returned separately.
            EXPECT_EQ(backend->release(std::get<AssertionId>(created)), iokit::kSuccess);
        }
        // The service granted on receipt; its late answer must not leave that grant behind.
        EXPECT_EQ(desktop.heldOnceSettled({}), QStringList{});
    }
}

TEST(DBusPowerAssertions, AServiceThatNeverAnswersFailsTheStartInBoundedTime) {
    FakeDesktop desktop;
    // Here -1 means that the service takes the request but never answers, so only the call timeout
    // can end the wait.
    desktop.setDelay("screensaver", -1);
    auto backend = backendOn(desktop);
    backend->setCallTimeout(200);
    AwakeController awake(*backend, std::make_unique<ThreadRunTimers>());
    EXPECT_EQ(std::get<AwakeError>(awake.start(std::nullopt, true)),
              AwakeError{AssertionCreationFailed{iokit::kTimeout}});
    // A failed start must not leave the controller believing that a run is on.
    EXPECT_FALSE(awake.isActive());
    // The system inhibitor went back; the screen saver still has its unanswered grant.
    EXPECT_EQ(desktop.held(), (QStringList{"screensaver|Kelo|Kelo - Keep Display Awake"}));
}

TEST(DBusPowerAssertions, ARestartedScreenSaverGetsTheInhibitionBack) {
    FakeDesktop desktop;
    auto backend = backendOn(desktop);
    AwakeController awake(*backend, std::make_unique<ThreadRunTimers>());
    ASSERT_TRUE(std::holds_alternative<AwakeStatus>(awake.start(std::nullopt, true)));

    // The inhibition vanishes with the service that held it; the logind locks are independent and
    // must remain.
    ASSERT_TRUE(desktop.stopScreenSaver());
    EXPECT_EQ(desktop.heldOnceSettled({kIdleHeld, kSystemHeld}),
              (QStringList{kIdleHeld, kSystemHeld}));
    EXPECT_TRUE(awake.isActive()); // the run goes on meanwhile

    ASSERT_TRUE(desktop.startScreenSaver());
    // No second start() is made: the backend has to notice the service's return and ask again by
    // itself, which may take a moment.
    EXPECT_EQ(desktop.heldOnceSettled({kIdleHeld, kSystemHeld, kDisplayHeld}),
              (QStringList{kIdleHeld, kSystemHeld, kDisplayHeld}));
    EXPECT_FALSE(awake.stop().has_value());
    EXPECT_EQ(desktop.heldOnceSettled({}), QStringList{});
}

TEST(DBusPowerAssertions, AStopAfterTheScreenSaverLostTheInhibitionStillSucceeds) {
    // Two ways to lose the inhibition. In the first nobody is left to take the release; in the
    // second the service runs but no longer knows the cookie.
    for (const bool leftTheBus : {true, false}) {
        SCOPED_TRACE(leftTheBus ? "gone from the bus" : "forgot, refusing the cookie");
        FakeDesktop desktop;
        auto backend = backendOn(desktop);
        AwakeController awake(*backend, std::make_unique<ThreadRunTimers>());
        ASSERT_TRUE(std::holds_alternative<AwakeStatus>(awake.start(std::nullopt, true)));
        if (leftTheBus)
            ASSERT_TRUE(desktop.stopScreenSaver());
        else
            desktop.forgetScreenSaverInhibitions();
        // Waits until the loss is visible, so that the stop below really meets an inhibition that
        // is already gone.
        EXPECT_EQ(desktop.heldOnceSettled({kIdleHeld, kSystemHeld}),
                  (QStringList{kIdleHeld, kSystemHeld}));
        // What was to be released is no longer held, so the stop counts as a success and must
        // still free the logind locks.
        EXPECT_FALSE(awake.stop().has_value());
        EXPECT_EQ(desktop.heldOnceSettled({}), QStringList{});
    }
}

TEST(DBusPowerAssertions, AsksThePowerManagerWhereOneRunsAndOneThatComesLater) {
    {
        FakeDesktop desktop({"--power-manager"});
        auto backend = backendOn(desktop);
        AwakeController awake(*backend, std::make_unique<ThreadRunTimers>());
        ASSERT_TRUE(std::holds_alternative<AwakeStatus>(awake.start(std::nullopt, false)));
        EXPECT_EQ(desktop.held(), (QStringList{kSystemHeld, kPowerHeld}));
        EXPECT_EQ(backend->held().systemBy, (std::vector<std::string>{"logind", "power manager"}));
        // XFCE's power manager (this name) also stops blanking while it holds anything.
        EXPECT_EQ(backend->held().displayBy, std::vector<std::string>{"power manager"});
        EXPECT_FALSE(awake.stop().has_value());
        EXPECT_EQ(desktop.heldOnceSettled({}), QStringList{});
    }
    {
        FakeDesktop desktop;
        auto backend = backendOn(desktop);
        AwakeController awake(*backend, std::make_unique<ThreadRunTimers>());
        ASSERT_TRUE(std::holds_alternative<AwakeStatus>(awake.start(std::nullopt, false)));
        // The manager appears in the middle of a run that began without it, and must receive the
        // request without a new start.
        ASSERT_TRUE(desktop.startPowerManager());
        EXPECT_EQ(desktop.heldOnceSettled({kSystemHeld, kPowerHeld}),
                  (QStringList{kSystemHeld, kPowerHeld}));
        EXPECT_FALSE(awake.stop().has_value());
        EXPECT_EQ(desktop.heldOnceSettled({}), QStringList{});
    }
}

// Without a power or session manager, the X idle time is reset while the system is held.
TEST(DBusPowerAssertions, ResetsTheXIdleTimeWhereNoInhibitServiceRuns) {
    VirtualDisplay display;
    // Both rounds differ only in the power manager: without it the idle time reset is in use, with
    // it the reset must not be.
    for (const bool powerManager : {false, true}) {
        SCOPED_TRACE(powerManager ? "with a power manager" : "without");
        FakeDesktop desktop(powerManager ? QStringList{"--power-manager"} : QStringList{});
        auto backend =
            backendOn(desktop, nullptr, std::make_unique<X11ActivityPulse>(display.name()));
        AwakeController awake(*backend, std::make_unique<ThreadRunTimers>());
        ASSERT_TRUE(std::holds_alternative<AwakeStatus>(awake.start(std::nullopt, false)));
        const HeldMeans held = backend->held();
        // Looks for this one entry and ignores the rest, because logind and the power manager may
        // be in the lists as well.
        const auto has = [](const std::vector<std::string>& by) {
            return std::find(by.begin(), by.end(), "X idle time") != by.end();
        };
        EXPECT_EQ(has(held.systemBy), !powerManager);
        // The reset keeps the display on too, which the status must say.
        EXPECT_EQ(has(held.displayBy), !powerManager);
        EXPECT_FALSE(awake.stop().has_value());
        // After the stop the backend must not go on naming means that it no longer uses.
        EXPECT_EQ(backend->held().systemBy, std::vector<std::string>{});
    }
}

TEST(DBusPowerAssertions, UnknownIdentifiersAreNotFound) {
    FakeDesktop desktop;
    auto backend = backendOn(desktop);
    // No assertion was created, so no id can match; the backend answers with a code of its own
    // instead of success.
    EXPECT_EQ(backend->release(12345), iokit::kNotFound);
}

TEST(DBusPowerAssertions, ErrorNamesMapToReturnCodes) {
    // Two different refusals share kNotPermitted, and a name with no mapping of its own, like the
    // last one, falls back to kError.
    const std::pair<const char*, ReturnCode> cases[] = {
        {"org.freedesktop.DBus.Error.ServiceUnknown", iokit::kUnsupported},
        {"org.freedesktop.DBus.Error.AccessDenied", iokit::kNotPermitted},
        {"org.freedesktop.DBus.Error.InteractiveAuthorizationRequired", iokit::kNotPermitted},
        {"org.freedesktop.DBus.Error.NoReply", iokit::kTimeout},
        {"org.freedesktop.login1.SomethingElse", iokit::kError},
    };
    for (const auto& [name, code] : cases)
        EXPECT_EQ(returnCodeForDBusError(name), code) << name;
}

} // namespace
} // namespace kelo
