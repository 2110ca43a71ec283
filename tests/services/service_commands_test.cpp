#include "service_commands.h"

#include "recording_web_address_opener.h"
#include "simulated_running_applications.h"
#include "support/bundle_fixture.h"
#include "support/desktop_fixture.h"
#include "support/icns_fixture.h"
#include "support/info_plist.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace kelo {
namespace {

namespace fs = std::filesystem;
using test::makeBundle;
using test::TempFolder;

struct Commands {
    TempFolder temp;
    fs::path folder = temp.folder("Applications");
    std::shared_ptr<SimulatedRunningApplications> running =
        std::make_shared<SimulatedRunningApplications>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<RecordingWebAddressOpener> web = std::make_shared<RecordingWebAddressOpener>();
    SystemCommands commands;

    explicit Commands(std::optional<std::string> buildNumber = std::nullopt) {
        addServiceCommands(commands,
                           ServicePorts{[this] { return std::vector<fs::path>{folder}; }, running,
                                        clock, web, std::move(buildNumber), "https://kelo.app"});
    }
};

TEST(ServiceCommands, ListsAppsAsObjectsWithMembersInByteOrder) {
    Commands c;
    makeBundle(c.folder, "Zoom.app", test::xmlInfoPlist("ZoomIcon"));
    makeBundle(c.folder, "Beta \"Q\".app");
    const std::string a = c.folder.string();
    c.running->setLocations({a + "/Zoom.app"});
    EXPECT_EQ(
        c.commands.getInstalledAndRunning(),
        Answer::resolve(R"([{"icon":")" + a +
                        R"(/Zoom.app/Contents/Resources/ZoomIcon.icns","name":"Zoom","path":")" +
                        a + R"(/Zoom.app","running":true},)" +
                        R"({"icon":null,"name":"Beta \"Q\"","path":")" + a +
                        R"(/Beta \"Q\".app","running":false}])"));
    EXPECT_FALSE(c.commands.theme) << "theme belongs to the appearance services";
}

TEST(ServiceCommands, AnswersEmptyListsAndRunningChecksAsJson) {
    Commands c;
    EXPECT_EQ(c.commands.getInstalledAndRunning(), Answer::resolve("[]"));
    c.running->setLocations({"/Applications/Calculator.app"});
    EXPECT_EQ(c.commands.areAppsRunning({"/Applications/Calculator.app"}), Answer::resolve("true"));
    EXPECT_EQ(c.commands.areAppsRunning({"/Applications/Calculator.app/"}),
              Answer::resolve("false"));
    EXPECT_EQ(c.commands.areAppsRunning({}), Answer::resolve("false"));
}

TEST(ServiceCommands, ResolvesIconsAsJsonTextAndRejectsWithTheErrorText) {
    Commands c;
    const test::Bytes png = test::solidPng(64, 64);
    const fs::path icon =
        c.temp.file("AppIcon.icns", test::toString(test::IcnsBuilder().add("ic12", png).build()));
    const Answer answer = c.commands.icnsToPngBase64(icon.string());
    ASSERT_TRUE(answer.ok) << answer.json;
    const auto text = nlohmann::json::parse(answer.json).get<std::string>();
    EXPECT_EQ(test::fromBase64(text), png);

    EXPECT_EQ(c.commands.icnsToPngBase64((c.temp.path() / "none.icns").string()),
              Answer::reject(R"("Failed to open file: No such file or directory")"));
    const fs::path empty = c.temp.file("Empty.icns", test::toString(test::IcnsBuilder().build()));
    EXPECT_EQ(c.commands.icnsToPngBase64(empty.string()),
              Answer::reject(R"("No icons found in ICNS file")"));
}

TEST(ServiceCommands, SaysOfAnEntryThatItsRunningCannotBeTold) {
    test::DesktopFixture desktop;
    const fs::path launcher = desktop.bin / "uxterm";
    test::writeFile(launcher, "#!/bin/sh\nexec xterm -class UXTerm \"$@\"\n");
    fs::permissions(launcher, fs::perms::owner_all);
    const fs::path entry = desktop.entry(desktop.system, "uxterm.desktop",
                                         test::applicationEntry("UXTerm", "uxterm", ""));
    SystemCommands commands;
    addServiceCommands(commands,
                       ServicePorts{[&] { return std::vector<fs::path>{}; },
                                    std::make_shared<SimulatedRunningApplications>(),
                                    std::make_shared<ManualClock>(),
                                    std::make_shared<RecordingWebAddressOpener>(), std::nullopt,
                                    "https://kelo.app",
                                    [&] { return std::optional(desktop.environment()); }});

    EXPECT_EQ(commands.getInstalledAndRunning(),
              Answer::resolve(R"([{"icon":null,"name":"UXTerm","path":")" + entry.string() +
                              R"(","recognisable":false,"running":false}])"));
}

TEST(ServiceCommands, ListsDesktopEntriesBesideBundlesAndAnswersTheirIconsAndRunningState) {
    test::DesktopFixture desktop;
    const fs::path program = desktop.program("kelo-fixture-app");
    desktop.theme(desktop.system, "hicolor", {"64x64/apps:64:Fixed"});
    const test::Bytes png = test::solidPng(64, 64, 9);
    const fs::path icon = desktop.icon(desktop.system, "hicolor/64x64/apps/kelo-fixture-app.png");
    test::writeFile(icon, test::toString(png));
    const fs::path entry = desktop.entry(
        desktop.system, "kelo-fixture-app.desktop",
        test::applicationEntry("Editor \"Q\"", "kelo-fixture-app %F", "Icon=kelo-fixture-app\n"));
    TempFolder temp;
    const fs::path bundles = temp.folder("Applications");
    makeBundle(bundles, "Zoom.app");
    auto running = std::make_shared<SimulatedRunningApplications>();
    running->setProcesses({{program.string(), {"kelo-fixture-app"}, "/", std::nullopt}});
    SystemCommands commands;
    addServiceCommands(commands,
                       ServicePorts{[&] { return std::vector<fs::path>{bundles}; }, running,
                                    std::make_shared<ManualClock>(),
                                    std::make_shared<RecordingWebAddressOpener>(), std::nullopt,
                                    "https://kelo.app",
                                    [&] { return std::optional(desktop.environment()); }});

    EXPECT_EQ(commands.getInstalledAndRunning(),
              Answer::resolve(R"([{"icon":")" + icon.string() +
                              R"(","name":"Editor \"Q\"","path":")" + entry.string() +
                              R"(","running":true},{"icon":null,"name":"Zoom","path":")" +
                              bundles.string() + R"(/Zoom.app","running":false}])"));
    EXPECT_EQ(commands.areAppsRunning({entry.string()}), Answer::resolve("true"));
    EXPECT_EQ(commands.areAppsRunning({(bundles / "Zoom.app").string()}), Answer::resolve("false"));
    running->setProcesses({});
    EXPECT_EQ(commands.areAppsRunning({entry.string(), (bundles / "Zoom.app").string()}),
              Answer::resolve("false"));
    // The icon command answers the theme's PNG as it is.
    const Answer answer = commands.icnsToPngBase64(icon.string());
    ASSERT_TRUE(answer.ok) << answer.json;
    EXPECT_EQ(test::fromBase64(nlohmann::json::parse(answer.json).get<std::string>()), png);
}

TEST(ServiceCommands, AnswersTheBuildNumberOrNull) {
    EXPECT_EQ(Commands().commands.getBuildNumber(), Answer::resolve("null"));
    EXPECT_EQ(Commands("42").commands.getBuildNumber(), Answer::resolve(R"("42")"));
}

TEST(ServiceCommands, OpensTheWebsiteAndAnswersNull) {
    Commands c;
    EXPECT_EQ(c.commands.openWebsite(), Answer::resolve("null"));
    EXPECT_EQ(c.web->opened(), std::vector<std::string>{"https://kelo.app"});
}

} // namespace
} // namespace kelo
