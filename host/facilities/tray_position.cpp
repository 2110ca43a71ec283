#include "tray_position.h"

#include <algorithm>

namespace kelo {

namespace {
int clampInto(int start, int length, int areaStart, int areaLength) {
    // A window larger than the area sticks to the area's start.
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}
} // namespace

Point trayCenterPosition(const Rect& icon, int windowWidth, int windowHeight,
                         const std::optional<Rect>& screen) {
    Point at;
    at.x = icon.left + icon.width / 2 - windowWidth / 2;
    at.y = icon.top - windowHeight >= 0 ? icon.top - windowHeight : icon.top;
    if (screen) {
        at.x = clampInto(at.x, windowWidth, screen->left, screen->width);
        at.y = clampInto(at.y, windowHeight, screen->top, screen->height);
    }
    return at;
}

} // namespace kelo
