#include "apps/app_order.h"

#include <gtest/gtest.h>

namespace kelo {
namespace {

InstalledApp app(std::string name, bool running = false) {
    InstalledApp a;
    a.path = "/Applications/" + name + ".app";
    a.name = std::move(name);
    a.running = running;
    return a;
}

std::vector<std::string> names(const std::vector<InstalledApp>& apps) {
    std::vector<std::string> out;
    for (const auto& a : apps)
        out.push_back(a.name);
    return out;
}

TEST(AppOrder, RunningFirstThenLowerCasedNameAsBytes) {
    using Names = std::vector<std::string>;
    struct Case {
        const char* label;
        std::vector<InstalledApp> apps;
        Names expected;
    };
    const Case cases[] = {
        {"running first, case ignored",
         {app("beta"), app("Alpha"), app("zoom", true)},
         {"zoom", "Alpha", "beta"}},
        // "é" is 0xC3 0xA9: above every ASCII letter.
        {"accented capital after z",
         {app("\xC3\x89tude"), app("zebra"), app("apple")},
         {"apple", "zebra", "\xC3\x89tude"}},
        {"proper prefix first",
         {app("Notes Pro"), app("Notes"), app("notes ")},
         {"Notes", "notes ", "Notes Pro"}},
        // Lower-cased first: "a" (0x61) comes after "_" (0x5F), though "A" (0x41) would not.
        {"digits and punctuation by byte",
         {app("b"), app("A"), app("_x"), app("1Password")},
         {"1Password", "_x", "A", "b"}},
        {"all running sorted among themselves",
         {app("Mail", true), app("calendar", true), app("Zed")},
         {"calendar", "Mail", "Zed"}},
        {"single", {app("Only")}, {"Only"}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<InstalledApp> apps = c.apps;
        sortInstalledApps(apps);
        EXPECT_EQ(names(apps), c.expected);
    }
}

TEST(AppOrder, KeepsTheScanOrderOfEqualNames) {
    // The same bundle reached through two folders, and names equal once lower-cased.
    std::vector<InstalledApp> apps = {app("Safari"), app("safari"), app("SAFARI"), app("Safari")};
    apps[0].path = "/Applications/Safari.app";
    apps[3].path = "/Users/ada/Applications/Safari.app";
    const std::vector<InstalledApp> scanned = apps;
    sortInstalledApps(apps);
    EXPECT_EQ(apps, scanned);
}

TEST(AppOrder, LowerCasesWithTheFullUnicodeMapping) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"ZOOM", "zoom"},
        {"\xC3\x89"
         "COLE",
         "\xC3\xA9"
         "cole"},                                // ÉCOLE
        {"\xC4\xB0stanbul", "i\xCC\x87stanbul"}, // İ becomes i and a combining dot
        {"Stra\xC3\x9F"
         "e",
         "stra\xC3\x9F"
         "e"},                            // ß stays
        {"\xCE\xA9mega", "\xCF\x89mega"}, // Ω
        {"\xEF\xBF\xBD"
         "X",
         "\xEF\xBF\xBD"
         "x"}, // replacement character kept
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(lowerCaseUtf8(c.in), c.out);
    }
}

} // namespace
} // namespace kelo
