#include "apps/app_scanner.h"

#include "simulated_running_applications.h"
#include "support/bundle_fixture.h"
#include "support/info_plist.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace kelo {
namespace {

namespace fs = std::filesystem;
using test::binaryInfoPlist;
using test::makeBundle;
using test::TempFolder;
using test::xmlInfoPlist;

struct Row {
    std::optional<std::string> icon;
    std::string name;
    std::string path;
    bool running;
    friend bool operator==(const Row&, const Row&) = default;
};

std::vector<std::string> paths(const std::vector<InstalledApp>& apps) {
    std::vector<std::string> out;
    for (const auto& a : apps)
        out.push_back(a.path);
    return out;
}

const InstalledApp* find(const std::vector<InstalledApp>& apps, const std::string& path) {
    for (const auto& a : apps)
        if (a.path == path)
            return &a;
    return nullptr;
}

// A stand-in for /Applications, /System/Applications and HOME/Applications.
struct Machine {
    TempFolder temp;
    fs::path applications = temp.folder("Applications");
    fs::path system = temp.folder("System/Applications");
    fs::path home = temp.folder("home/ada/Applications");
    std::vector<fs::path> folders() const { return {applications, system, home}; }
};

TEST(AppScanner, ListsDirectEntriesWithTheAppExtensionOnly) {
    Machine m;
    makeBundle(m.applications, "Safari.app", xmlInfoPlist("compass"));
    makeBundle(m.applications, "Foo.APP", xmlInfoPlist("foo"));
    makeBundle(m.applications, ".Hidden.app", binaryInfoPlist("hidden"));
    makeBundle(m.applications, ".app", xmlInfoPlist("bare"));
    makeBundle(m.applications, "Archive.app.zip");
    test::writeFile(m.applications / "readme.app", "not a bundle");
    fs::create_directory_symlink(m.applications / "Safari.app", m.applications / "Browser.app");
    fs::create_symlink(m.temp.path() / "gone", m.applications / "Dangling.app");
    // Utilities folders are never entered.
    makeBundle(m.temp.folder("Applications/Utilities"), "Terminal.app", xmlInfoPlist("Terminal"));
    makeBundle(m.temp.folder("System/Applications/Utilities"), "Console.app");
    makeBundle(m.system, "Calculator.app", binaryInfoPlist("AppIcon"));
    makeBundle(m.home, "Notes.app", xmlInfoPlist(std::nullopt));

    SimulatedRunningApplications running;
    const auto apps = scanInstalledApps(m.folders(), running);

    const std::string a = m.applications.string();
    const std::string s = m.system.string();
    const std::string h = m.home.string();
    std::vector<Row> rows;
    for (const auto& app : apps)
        rows.push_back({app.icon, app.name, app.path, app.running});
    const std::vector<Row> expected = {
        {a + "/.Hidden.app/Contents/Resources/hidden.icns", ".Hidden", a + "/.Hidden.app", false},
        {a + "/Browser.app/Contents/Resources/compass.icns", "Browser", a + "/Browser.app", false},
        {s + "/Calculator.app/Contents/Resources/AppIcon.icns", "Calculator", s + "/Calculator.app",
         false},
        {std::nullopt, "Dangling", a + "/Dangling.app", false},
        {std::nullopt, "Notes", h + "/Notes.app", false},
        {std::nullopt, "readme", a + "/readme.app", false},
        {a + "/Safari.app/Contents/Resources/compass.icns", "Safari", a + "/Safari.app", false},
    };
    EXPECT_EQ(rows, expected);
}

TEST(AppScanner, ListsAFolderGivenTwiceTwice) {
    // HOME unset makes the third folder /Applications again.
    Machine m;
    makeBundle(m.applications, "Mail.app", xmlInfoPlist("Mail"));
    makeBundle(m.applications, "Maps.app");
    makeBundle(m.system, "Books.app");
    SimulatedRunningApplications running;
    const auto apps = scanInstalledApps({m.applications, m.system, m.applications}, running);
    const std::string a = m.applications.string();
    EXPECT_EQ(paths(apps),
              (std::vector<std::string>{m.system.string() + "/Books.app", a + "/Mail.app",
                                        a + "/Mail.app", a + "/Maps.app", a + "/Maps.app"}));
}

TEST(AppScanner, SkipsFoldersThatCannotBeListed) {
    Machine m;
    makeBundle(m.home, "Notes.app");
    const fs::path notAFolder = m.temp.file("plain-file", "x");
    SimulatedRunningApplications running;
    const auto apps = scanInstalledApps(
        {m.temp.path() / "missing", notAFolder, m.home, m.temp.path() / "dangling"}, running);
    EXPECT_EQ(paths(apps), std::vector<std::string>{m.home.string() + "/Notes.app"});
    EXPECT_TRUE(scanInstalledApps({}, running).empty());
}

TEST(AppScanner, MarksRunningBundlesFromOneSnapshotAndSortsThemFirst) {
    Machine m;
    makeBundle(m.applications, "zoom.app");
    makeBundle(m.applications, "Alpha.app");
    makeBundle(m.applications, "beta.app");
    const std::string zoom = m.applications.string() + "/zoom.app";
    SimulatedRunningApplications running({zoom, m.applications.string() + "/beta.app/",
                                          m.applications.string() + "/ALPHA.app", "/elsewhere"});
    const auto apps = scanInstalledApps(m.folders(), running);
    ASSERT_EQ(apps.size(), 3u);
    EXPECT_EQ(apps[0].name, "zoom");
    EXPECT_TRUE(apps[0].running);
    EXPECT_EQ(apps[1].name, "Alpha");
    EXPECT_FALSE(apps[1].running);
    EXPECT_EQ(apps[2].name, "beta");
    EXPECT_FALSE(apps[2].running); // a trailing "/" never matches
    EXPECT_EQ(running.queries(), 1);
}

TEST(AppScanner, ReplacesInvalidUtf8InNamesPathsAndIcons) {
    Machine m;
    const std::string latin1Name = "Caf\xE9.app";
    const fs::path bundle = makeBundle(m.applications, latin1Name);
    test::writeFile(bundle / "Contents/Info.plist", xmlInfoPlist("Ic\xC3\xB4ne"));
    SimulatedRunningApplications running({m.applications.string() + "/Caf\xEF\xBF\xBD.app"});
    const auto apps = scanInstalledApps(m.folders(), running);
    ASSERT_EQ(apps.size(), 1u);
    const std::string path = m.applications.string() + "/Caf\xEF\xBF\xBD.app";
    EXPECT_EQ(apps[0].name, "Caf\xEF\xBF\xBD");
    EXPECT_EQ(apps[0].path, path);
    // The Info.plist is read through the real (non-UTF-8) name.
    EXPECT_EQ(apps[0].icon, path + "/Contents/Resources/Ic\xC3\xB4ne.icns");
    EXPECT_TRUE(apps[0].running);
}

TEST(AppScanner, ReadsIconsOfMixedPlistFormats) {
    Machine m;
    makeBundle(m.applications, "Xml.app", xmlInfoPlist("X"));
    makeBundle(m.applications, "Bin.app", binaryInfoPlist("B.icns"));
    makeBundle(m.applications, "Broken.app", "<plist><dict><key>CFBundleIconFile</key>");
    SimulatedRunningApplications running;
    const auto apps = scanInstalledApps(m.folders(), running);
    const std::string a = m.applications.string();
    ASSERT_EQ(apps.size(), 3u);
    EXPECT_EQ(find(apps, a + "/Xml.app")->icon, a + "/Xml.app/Contents/Resources/X.icns");
    EXPECT_EQ(find(apps, a + "/Bin.app")->icon, a + "/Bin.app/Contents/Resources/B.icns");
    EXPECT_EQ(find(apps, a + "/Broken.app")->icon, std::nullopt);
}

} // namespace
} // namespace kelo
