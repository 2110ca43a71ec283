#include "tray/tray_position.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kelo {

std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << '{' << r.left << ", " << r.top << ", " << r.width << 'x' << r.height << '}';
}

namespace {

bool overlaps(const Rect& a, const Rect& b) {
    return a.left < b.right() && b.left < a.right() && a.top < b.bottom() && b.top < a.bottom();
}

bool inside(const Rect& inner, const Rect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right() <= outer.right() &&
           inner.bottom() <= outer.bottom();
}

constexpr int kWidth = 282;
constexpr int kHeight = 400;
const Rect kScreen{0, 0, 1280, 800};

struct Case {
    const char* name;
    Rect icon;
    Rect available;
    Rect expected;
    Rect screen = kScreen;
};

TEST(PopoverRect, BesideTheIconInsideTheAvailableArea) {
    // clang-format off
    const Case cases[] = {
        {"X11 tray at the top right reserving nothing: below the icon",
         {1256, 0, 24, 24}, kScreen, {998, 24, kWidth, kHeight}},
        {"top panel reserving its 24 px: below the icon, centred",
         {1000, 0, 24, 24}, {0, 24, 1280, 776}, {871, 24, kWidth, kHeight}},
        {"bottom panel reserving 32 px: the bottom edge on the panel",
         {600, 768, 32, 32}, {0, 0, 1280, 768}, {475, 368, kWidth, kHeight}},
        {"bottom tray reserving nothing: just above the icon",
         {1256, 776, 24, 24}, kScreen, {998, 376, kWidth, kHeight}},
        {"left panel reserving 40 px: beside it, centred on the icon",
         {4, 300, 32, 32}, {40, 0, 1240, 800}, {40, 116, kWidth, kHeight}},
        {"right tray reserving nothing: left of the icon",
         {1256, 390, 24, 24}, kScreen, {974, 202, kWidth, kHeight}},
        {"bottom-left corner of a bottom panel: kept on screen",
         {0, 776, 24, 24}, {0, 0, 1280, 776}, {0, 376, kWidth, kHeight}},
        {"top-left corner where a top and a left panel meet",
         {0, 0, 24, 24}, {40, 24, 1240, 776}, {40, 24, kWidth, kHeight}},
        {"bottom-right corner reserving nothing: above, not beside",
         {1256, 776, 24, 24}, kScreen, {998, 376, kWidth, kHeight}},
        {"pointer in a reserved bottom panel: on the panel, not at the pointer",
         {700, 785, 1, 1}, {0, 0, 1280, 768}, {559, 368, kWidth, kHeight}},
        {"pointer in a reserved top panel",
         {700, 10, 1, 1}, {0, 24, 1280, 776}, {559, 24, kWidth, kHeight}},
        {"pointer in a reserved right panel",
         {1270, 500, 1, 1}, {0, 0, 1250, 800}, {968, 300, kWidth, kHeight}},
        {"pointer near the right edge, nothing reserved",
         {1270, 500, 1, 1}, kScreen, {988, 300, kWidth, kHeight}},
        {"pointer near the bottom edge, nothing reserved",
         {640, 795, 1, 1}, kScreen, {499, 395, kWidth, kHeight}},
        {"second screen with a bottom panel",
         {1290, 1045, 30, 30}, {1280, 0, 1920, 1040}, {1280, 640, kWidth, kHeight},
         {1280, 0, 1920, 1080}},
    };
    // clang-format on
    for (const Case& c : cases) {
        const Rect placed = popoverRect(c.icon, kWidth, kHeight, c.screen, c.available);
        EXPECT_EQ(placed, c.expected) << c.name;
        EXPECT_TRUE(inside(placed, c.available)) << c.name << ": " << placed;
        EXPECT_FALSE(overlaps(placed, c.icon)) << c.name << ": " << placed;
    }
}

TEST(PopoverRect, CentresWithIntegerHalves) {
    EXPECT_EQ(popoverRect({501, 780, 5, 5}, 7, 100, kScreen, kScreen), (Rect{500, 680, 7, 100}));
    EXPECT_EQ(popoverRect({1275, 11, 5, 5}, 100, 7, kScreen, kScreen), (Rect{1175, 10, 100, 7}));
}

TEST(PopoverRect, StaysInsideTheAreaWhenTooTallForTheRoomBesideTheIcon) {
    // 790 px do not fit below a 24 px tray on an 800 px screen: the screen wins over the icon.
    EXPECT_EQ(popoverRect({1256, 0, 24, 24}, kWidth, 790, kScreen, kScreen),
              (Rect{998, 10, kWidth, 790}));
    // Larger than the whole area: its top-left corner stays on screen.
    EXPECT_EQ(popoverRect({600, 768, 32, 32}, 1400, 900, kScreen, {0, 0, 1280, 768}),
              (Rect{0, 0, 1400, 900}));
}

TEST(TrayEdge, TiesGoToTheHorizontalEdges) {
    EXPECT_EQ(trayEdge({0, 0, 1, 1}, kScreen, kScreen), TrayEdge::Top);
    EXPECT_EQ(trayEdge({1279, 799, 1, 1}, kScreen, kScreen), TrayEdge::Bottom);
    EXPECT_EQ(trayEdge({0, 399, 1, 1}, kScreen, kScreen), TrayEdge::Left);
}

} // namespace
} // namespace kelo
