#include "appearance/theme_colors.h"
#include "simulated_system_colors.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

namespace kelo {
namespace {

std::vector<std::string> memberNames(const nlohmann::ordered_json& json) {
    std::vector<std::string> names;
    for (const auto& item : json.items())
        names.push_back(item.key());
    return names;
}

TEST(ThemeColors, HasEveryNameOnceInAscendingByteOrder) {
    SimulatedSystemColors colors;
    const auto json = nlohmann::ordered_json::parse(buildThemeColors(colors));
    const std::vector<std::string> names = memberNames(json);
    ASSERT_EQ(names.size(), 39u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 39u);
    // Capitals sort before lower case: not an alphabetical, case-blind order.
    EXPECT_EQ(names.front(), "alternateSelectedControlTextColor");
    EXPECT_EQ(names.back(), "windowFrameTextColor");
    for (std::string_view name : kThemeColorNames)
        EXPECT_TRUE(json.contains(std::string(name))) << name;
}

TEST(ThemeColors, FailedColoursKeepAllThirtyNineMembers) {
    SimulatedSystemColors colors;
    colors.set("controlAccentColor", {0, 122.0 / 255, 1, 1});
    colors.fail("findHighlightColor");
    colors.fail("alternatingContentBackgroundColors1");
    const auto json = nlohmann::ordered_json::parse(buildThemeColors(colors));
    ASSERT_EQ(json.size(), 39u);
    EXPECT_EQ(json["findHighlightColor"].dump(), R"({"error":"Could not convert color to RGB"})");
    EXPECT_EQ(json["alternatingContentBackgroundColors1"].dump(),
              R"({"error":"Could not convert color to RGB"})");
    EXPECT_EQ(json["controlAccentColor"]["hex"], "#007AFFFF");
    EXPECT_EQ(memberNames(json["controlAccentColor"]),
              (std::vector<std::string>{"hex", "hsla", "rgba"}));
    EXPECT_EQ(json["alternatingContentBackgroundColors0"]["rgba"], "rgba(237, 237, 237, 255)");
}

} // namespace
} // namespace kelo
