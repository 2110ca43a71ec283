#include "facilities/tray_position.h"

#include <gtest/gtest.h>

namespace kelo {
namespace {

TEST(TrayCenterPosition, CentresOnTheIconAboveOrBelowIt) {
    struct Case {
        const char* name;
        Rect icon;
        int width, height;
        std::optional<Rect> screen;
        Point expected;
    };
    const Rect wide{0, 0, 3000, 2000};
    const Case cases[] = {
        {"icon 44 wide at 2000, window 600 wide", {2000, 1900, 44, 44}, 600, 400, std::nullopt, {1722, 1500}},
        {"menu bar at the top: hangs from the icon", {2000, 0, 44, 24}, 600, 400, std::nullopt, {1722, 0}},
        {"exactly fits above", {100, 400, 20, 20}, 200, 400, std::nullopt, {10, 0}},
        {"one pixel short of fitting", {100, 399, 20, 20}, 200, 400, std::nullopt, {10, 399}},
        {"odd sizes use integer halves", {11, 500, 5, 5}, 7, 100, std::nullopt, {10, 400}},
        {"kept inside the screen on the right", {2980, 1900, 20, 20}, 282, 400, wide, {2718, 1500}},
        {"kept inside the screen on the left", {0, 1900, 20, 20}, 282, 400, wide, {0, 1500}},
        {"below a top panel of the available area", {2000, 0, 24, 24}, 282, 400, Rect{0, 24, 3000, 1976}, {1871, 24}},
        {"on a second screen", {3100, 1900, 20, 20}, 282, 400, Rect{3000, 0, 1920, 2000}, {3000, 1500}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trayCenterPosition(c.icon, c.width, c.height, c.screen), c.expected) << c.name;
}

} // namespace
} // namespace kelo
