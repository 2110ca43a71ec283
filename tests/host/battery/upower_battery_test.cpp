/*
 * Checks how UPower's facts become a battery reading, first as a plain function and then over a
 * private D-Bus with a fake desktop. The bus tests change the fake service, let the event loop run
 * until the reading follows, and then look at what the listener was told. They cover UPower being
 * there from the start, stopping, coming back, starting late and having no bus at all.
 */
#include "battery/upower_battery.h"
#include "private_bus.h"
#include "spin_until.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace kelo {
namespace {

using testing::FakeDesktop;

} // namespace

// Lets googletest print readings in failure messages. It stands outside the unnamed namespace
// because argument-dependent lookup, by which googletest finds it, does not search there.
void PrintTo(const BatteryReading& r, std::ostream* out) {
    *out << "{available " << r.available << ", onBattery " << r.onBattery << ", " << r.percentage
         << "%}";
}

namespace {

TEST(UPowerFacts, ABatteryIsAvailableOnlyWhenUPowerReportsAPresentOne) {
    // A default reading stands for every unavailable case, so the comparison also requires that no
    // stale percentage or mains state is left in it.
    const BatteryReading none;
    struct Case {
        const char* name;
        UPowerFacts facts;
        BatteryReading expected;
    };
    // Percentages are rounded to whole numbers and kept within 0 to 100: 19.5 gives 20, 80.2 gives
    // 80, 104 gives 100 and -3 gives 0. Not-a-number cannot be rounded or limited, so it makes the
    // battery unavailable. An unknown OnBattery, in contrast, only counts as being on mains.
    const std::vector<Case> cases{
        {"laptop on battery", {true, true, 2u, 19.5, true}, {true, true, 20}},
        {"laptop on mains", {true, true, 2u, 80.2, false}, {true, false, 80}},
        {"OnBattery not told yet", {true, true, 2u, 55.0, std::nullopt}, {true, false, 55}},
        {"percentage out of range", {true, true, 2u, 104.0, false}, {true, false, 100}},
        {"negative percentage", {true, true, 2u, -3.0, true}, {true, true, 0}},
        {"UPower not running", {false, true, 2u, 50.0, true}, none},
        {"desktop without battery", {true, false, 0u, 0.0, false}, none},
        {"present but a UPS, not a battery", {true, true, 3u, 50.0, true}, none},
        {"device not read yet", {true, std::nullopt, std::nullopt, std::nullopt, true}, none},
        {"percentage not a number",
         {true, true, 2u, std::numeric_limits<double>::quiet_NaN(), true},
         none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(batteryReadingFrom(c.facts), c.expected) << c.name;
}

struct Readings {
    std::vector<BatteryReading> seen;
    // Captures this, so readings are appended to this very object and not to a copy.
    BatterySource::Listener recorder() {
        return [this](const BatteryReading& reading) { seen.push_back(reading); };
    }
};

TEST(UPowerBattery, FollowsTheBatteryAndUPowerComingAndGoing) {
    FakeDesktop desktop({"--upower"});
    UPowerBattery battery(desktop.systemBus().connect("system"));
    Readings readings;
    battery.setListener(readings.recorder());
    const BatteryReading full{true, false, 100};
    ASSERT_TRUE(spinUntil([&] { return battery.reading() == full; }));

    // 18.6 is expected as 19. Charge and mains state may arrive one after the other, so the test
    // waits for the complete reading and accepts steps in between.
    desktop.setBattery(true, true, 18.6);
    ASSERT_TRUE(spinUntil([&] { return battery.reading() == BatteryReading{true, true, 19}; }));

    ASSERT_TRUE(desktop.stopUPower());
    ASSERT_TRUE(spinUntil([&] { return !battery.reading().available; }));
    EXPECT_EQ(battery.reading(), BatteryReading{});

    // The same UPowerBattery must find the restarted service by itself and read the battery
    // afresh, as its last reading was reset.
    ASSERT_TRUE(desktop.startUPower());
    ASSERT_TRUE(spinUntil([&] { return battery.reading() == BatteryReading{true, true, 19}; }));

    desktop.setBattery(false, false, 0);
    ASSERT_TRUE(spinUntil([&] { return !battery.reading().available; }));

    // Changes reached the listener, each once (UPower tells the device and OnBattery apart).
    ASSERT_GE(readings.seen.size(), 5u);
    // The listener must not have been given an empty reading before the first real one. At least
    // five readings are due: full, 19 percent, none, 19 percent, none.
    EXPECT_EQ(readings.seen.front(), full);
    EXPECT_EQ(readings.seen.back(), BatteryReading{});
    // Only neighbours are compared, since the same reading may rightly return after UPower has
    // been away.
    for (std::size_t i = 1; i < readings.seen.size(); ++i)
        EXPECT_FALSE(readings.seen[i] == readings.seen[i - 1]) << i;
}

TEST(UPowerBattery, UPowerStartingLaterIsPickedUp) {
    FakeDesktop desktop; // no UPower yet
    UPowerBattery battery(desktop.systemBus().connect("system"));
    // The condition is never true, so this just runs the event loop until the time limit, giving a
    // wrong reading the chance to appear.
    spinUntil([] { return false; }, 200);
    EXPECT_FALSE(battery.reading().available);
    ASSERT_TRUE(desktop.startUPower());
    EXPECT_TRUE(spinUntil([&] { return battery.reading() == BatteryReading{true, false, 100}; }));
}

TEST(UPowerBattery, WithoutASystemBusNoBatteryIsAvailable) {
    // No connection was opened under this name, so Qt hands back a disconnected one. The reading
    // must be right at once, without the event loop running.
    UPowerBattery battery(QDBusConnection("absent-system"));
    EXPECT_EQ(battery.reading(), BatteryReading{});
}

} // namespace
} // namespace kelo
