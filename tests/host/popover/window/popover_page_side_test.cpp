#include "popover/window/popover_application.h"
#include "popover/window/popover_facade.h"
#include "popover/window/popover_session.h"
#include "popover/window/window_facility.h"
#include "popover/window/window_operations.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFuture>
#include <QScreen>
#include <QWidget>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace kelo {
namespace {

struct NoEvents final : EventSink {
    void emitEvent(const std::string&, const std::string&) override {}
};

json envelope(const QFuture<QString>& future) {
    EXPECT_TRUE(future.isFinished());
    return json::parse(future.result().toStdString());
}

TEST(PopoverBackground, IsTheThemeWindowColourOrElseTheDesktops) {
    const QColor desktop = QApplication::palette().color(QPalette::Window);
    const auto state = [](const std::string& hex) {
        return std::optional<nlohmann::json>(
            json{{"theme", {{"colors", {{"windowBackgroundColor", {{"hex", hex}}}}}}}});
    };
    // The theme writes "#RRGGBBAA"; the alpha never makes the window translucent.
    const struct {
        const char* hex;
        QColor expected;
    } cases[] = {
        {"#EFEFEFFF", QColor(0xef, 0xef, 0xef)},
        {"#1E2022FF", QColor(0x1e, 0x20, 0x22)},
        {"#1e202280", QColor(0x1e, 0x20, 0x22)},
        {"#1e2022", QColor(0x1e, 0x20, 0x22)},
    };
    for (const auto& c : cases) {
        const QColor colour = popoverBackground(state(c.hex));
        EXPECT_EQ(colour, c.expected) << c.hex;
        EXPECT_EQ(colour.alpha(), 255) << c.hex;
    }
    for (const char* unusable :
         {"not a colour", "red", "#1E2022F", "#1E2022FFF", "#GG2022FF", "1E2022FF", "#", ""})
        EXPECT_EQ(popoverBackground(state(unusable)), desktop) << unusable;
    for (const char* unusable :
         {R"({})", R"({"theme":{"colors":null}})", R"({"theme":{"colors":{}}})",
          R"({"theme":{"colors":{"windowBackgroundColor":{"hex":7}}}})", R"([1])"})
        EXPECT_EQ(popoverBackground(json::parse(unusable)), desktop) << unusable;
    EXPECT_EQ(popoverBackground(std::nullopt), desktop);
}

TEST(PopoverFacade, AnswersLocallyForwardsTheAllowedCallsAndRefusesTheRest) {
    PopoverFacade facade;
    facade.local().add("popover.pageReady", [](const CallArguments&) { return json("ready"); });
    std::vector<std::string> forwarded;
    facade.setForwarder([&](const std::string& name, const std::string&) {
        forwarded.push_back(name);
        return QtFuture::makeReadyFuture(PopoverFacade::envelope(true, "\"from kelo\""));
    });

    EXPECT_EQ(envelope(facade.call("popover.pageReady", "{}")),
              (json{{"ok", true}, {"value", "ready"}}));
    for (const char* name : {"app.name", "app.version", "get_build_number", "open_website",
                             "get_installed_and_running", "icns_to_png_base64", "controller.start",
                             "controller.stop", "controller.watch", "controller.cleanup",
                             "controller.shortcut", "controller.shortcutCapture"})
        EXPECT_EQ(envelope(facade.call(name, "{}"))["value"], "from kelo") << name;
    // The resident's other calls stay out of the popover's reach.
    for (const char* name : {"start_caffeinate", "store.set", "tray.setIcon", "app.exit",
                             "popover.state", "controller.", "controller.quit", "app.name2"}) {
        const json answer = envelope(facade.call(name, "{}"));
        EXPECT_FALSE(answer["ok"]) << name;
        EXPECT_EQ(answer["value"], std::string("command ") + name + " not found");
    }
    EXPECT_EQ(forwarded.size(), 12u);

    facade.setCallerCheck([] { return false; });
    EXPECT_FALSE(envelope(facade.call("app.name", "{}"))["ok"]) << "not Kelo's page";
}

TEST(PopoverWindowOperations, PlacesBesideTheIconTheResidentSentAndStaysOnTheScreen) {
    QWidget window;
    NoEvents events;
    std::optional<QRect> icon;
    WindowFacility facility(
        window, [&] { return icon; }, events);
    CallTable calls;
    addWindowOperations(calls, facility);

    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(calls.dispatch("window.setSize", R"({"width":16384,"height":16384})")->ok);
    EXPECT_LE(window.width(), available.width());
    EXPECT_LE(window.height(), available.height());
    for (const char* bad : {R"({"width":282,"height":0})", R"({"width":"wide","height":300})"})
        EXPECT_FALSE(calls.dispatch("window.setSize", bad)->ok) << bad;

    icon = QRect(available.center().x(), available.top(), 24, 24);
    EXPECT_TRUE(calls.dispatch("window.setSize", R"({"width":282,"height":301})")->ok);
    EXPECT_TRUE(calls.dispatch("positioner.moveToTrayCenter", "{}")->ok);
    EXPECT_EQ(window.size(), QSize(282, 301));
    EXPECT_EQ(window.geometry().center().x(), icon->center().x());
}

TEST(PopoverCommandLine, TakesTheLinkOnlyFromOneWellFormedDescriptor) {
    using Args = std::vector<std::string>;
    EXPECT_EQ(linkDescriptorArgument(Args{"--link-fd", "3"}), 3);
    EXPECT_EQ(linkDescriptorArgument(Args{"-platform", "xcb", "--link-fd", "17"}), 17);
    for (const Args& bad :
         {Args{}, Args{"--link-fd"}, Args{"--link-fd", "2"}, Args{"--link-fd", "3x"},
          Args{"--link-fd", "-4"}, Args{"--link-fd", "99999999999"},
          Args{"--link-fd", "3", "--link-fd", "4"}})
        EXPECT_FALSE(linkDescriptorArgument(bad)) << ::testing::PrintToString(bad);
}

} // namespace
} // namespace kelo
