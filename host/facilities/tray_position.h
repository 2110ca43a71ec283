#pragma once

#include <optional>

namespace kelo {

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Where the popover goes: centred horizontally on the tray icon, its bottom edge on the icon's
// top edge, or hanging from the icon's top when that would leave the screen (a menu bar at the
// top). Then kept inside the screen that holds the icon, when it is known.
Point trayCenterPosition(const Rect& icon, int windowWidth, int windowHeight,
                         const std::optional<Rect>& screen = std::nullopt);

} // namespace kelo
