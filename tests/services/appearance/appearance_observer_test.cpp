#include "appearance/appearance_observer.h"

#include "appearance/desktop_color_scheme.h"
#include "appearance/theme_command.h"
#include "fake_portal.h"
#include "private_bus.h"
#include "wait_for.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace kelo {
namespace {

struct Event {
    std::string name;
    std::string payload;
};

class RecordingSink final : public EventSink {
public:
    void emitEvent(const std::string& name, const std::string& payloadJson) override {
        events.push_back({name, payloadJson});
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : events)
            out.push_back(e.name);
        return out;
    }
    std::vector<Event> events;
};

std::string windowBackground(const std::string& themeColors) {
    return nlohmann::json::parse(themeColors)["windowBackgroundColor"]["hex"];
}

class AppearanceObserverTest : public ::testing::Test {
protected:
    void SetUp() override {
        original = QGuiApplication::palette();
        setDesktopColorScheme(ColorScheme::NoPreference);
    }
    void TearDown() override {
        QGuiApplication::setPalette(original);
        setDesktopColorScheme(ColorScheme::NoPreference);
    }

    AppearanceObserver::Seams seams(QDBusConnection bus = QDBusConnection(QString())) {
        AppearanceObserver::Seams s;
        // Each notification a second after the last: the 100 ms window never interferes.
        s.clock = [this] { return now += 1000; };
        s.preferredLanguage = [this] { return language; };
        s.portalBus = bus;
        return s;
    }

    RecordingSink sink;
    std::int64_t now = 1'700'000'000'000;
    std::optional<std::string> language = "de-DE";
    QPalette original;
};

TEST_F(AppearanceObserverTest, PaletteChangeEmitsTheNewColoursOnce) {
    AppearanceObserver observer(sink, seams());
    QPalette palette = QGuiApplication::palette();
    palette.setColor(QPalette::Window, QColor(0x12, 0x34, 0x56));
    QGuiApplication::setPalette(palette);
    QCoreApplication::processEvents();
    ASSERT_EQ(sink.names(), std::vector<std::string>{"theme-changed"});
    EXPECT_EQ(windowBackground(sink.events[0].payload), "#123456FF");
    EXPECT_EQ(sink.events[0].payload, currentThemeColors());
}

TEST_F(AppearanceObserverTest, LocaleChangeEmitsThePreferredLanguageOrNull) {
    AppearanceObserver observer(sink, seams());
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    language.reset();
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    // No suppression: the same payload twice gives two events.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    ASSERT_EQ(sink.events.size(), 3u);
    EXPECT_EQ(sink.events[0].name, "locale-changed");
    EXPECT_EQ(sink.events[0].payload, R"("de-DE")");
    EXPECT_EQ(sink.events[1].payload, "null");
    EXPECT_EQ(sink.events[2].payload, "null");
}

TEST_F(AppearanceObserverTest, WithoutAPortalNothingIsEmittedAtStart) {
    AppearanceObserver observer(sink, seams());
    QCoreApplication::processEvents();
    EXPECT_TRUE(sink.events.empty());
}

class PortalTest : public AppearanceObserverTest {
protected:
    void SetUp() override {
        AppearanceObserverTest::SetUp();
        // A light palette, as Qt 6.4 keeps showing while the desktop is dark.
        QPalette light = QGuiApplication::palette();
        light.setColor(QPalette::Window, QColor(0xEC, 0xEC, 0xEC));
        light.setColor(QPalette::WindowText, Qt::black);
        QGuiApplication::setPalette(light);
        QCoreApplication::processEvents();
    }
    testing::PrivateBus bus;
};

TEST_F(PortalTest, DarkDesktopAtStartAndLaterSwitchesGiveMatchingColours) {
    QDBusConnection portalSide = bus.connect("portal");
    testing::FakePortal portal(portalSide, 1);
    AppearanceObserver observer(sink, seams(bus.connect("kelo")));

    ASSERT_TRUE(waitFor([&] { return sink.events.size() == 1; }));
    EXPECT_EQ(sink.events[0].name, "theme-changed");
    EXPECT_EQ(windowBackground(sink.events[0].payload), "#323232FF");
    EXPECT_EQ(windowBackground(currentThemeColors()), "#323232FF");

    portal.setScheme(2);
    ASSERT_TRUE(waitFor([&] { return sink.events.size() == 2; }));
    EXPECT_EQ(windowBackground(sink.events[1].payload), "#ECECECFF");

    // Repeating the current preference changes nothing and emits nothing.
    portal.setScheme(2);
    portal.setScheme(1);
    ASSERT_TRUE(waitFor([&] { return sink.events.size() == 3; }));
    EXPECT_EQ(windowBackground(sink.events[2].payload), "#323232FF");
}

TEST_F(PortalTest, DesktopWithoutDarkPreferenceAtStartEmitsNothing) {
    QDBusConnection portalSide = bus.connect("portal");
    testing::FakePortal portal(portalSide, 0);
    AppearanceObserver observer(sink, seams(bus.connect("kelo")));
    ASSERT_TRUE(waitFor([&] { return portal.reads() == 1; }));
    // The portal answered the read before it sends the signal, and the bus keeps that order:
    // once the signal's event is here, the read's answer has been handled too.
    portal.setScheme(1);
    ASSERT_TRUE(waitFor([&] { return !sink.events.empty(); }));
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(windowBackground(sink.events[0].payload), "#323232FF");
}

TEST_F(PortalTest, TheGtkThemeDecidesWhereThePortalStatesNoPreference) {
    QDBusConnection portalSide = bus.connect("portal");
    testing::FakePortal portal(portalSide, 0);
    AppearanceObserver observer(sink, seams(bus.connect("kelo")));
    int schemeChanges = 0;
    QObject::connect(&observer, &AppearanceObserver::desktopSchemeChanged,
                     [&schemeChanges] { ++schemeChanges; });
    ASSERT_TRUE(waitFor([&] { return portal.reads() == 1; }));

    observer.setGtkThemeScheme(ColorScheme::Dark);
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(windowBackground(sink.events[0].payload), "#323232FF");
    EXPECT_EQ(schemeChanges, 1);

    // A portal that states light wins over the dark theme, and one without a preference
    // hands the decision back to it.
    portal.setScheme(2);
    ASSERT_TRUE(waitFor([&] { return sink.events.size() == 2; }));
    EXPECT_EQ(windowBackground(sink.events[1].payload), "#ECECECFF");
    portal.setScheme(0);
    ASSERT_TRUE(waitFor([&] { return sink.events.size() == 3; }));
    EXPECT_EQ(windowBackground(sink.events[2].payload), "#323232FF");

    // The same theme told again changes nothing.
    observer.setGtkThemeScheme(ColorScheme::Dark);
    observer.setGtkThemeScheme(ColorScheme::NoPreference);
    EXPECT_EQ(sink.events.size(), 4u);
    EXPECT_EQ(windowBackground(sink.events[3].payload), "#ECECECFF");
    EXPECT_EQ(schemeChanges, 4);
}

} // namespace
} // namespace kelo
