/*
 * Plain integer geometry for opening a window beside a tray icon. trayEdge picks the screen edge
 * the icon belongs to, popoverRect puts the window on the inner side of the icon from there, and a
 * final clamp keeps it in the available area. All rectangles must share one coordinate system.
 */
#include "tray/tray_position.h"

#include <algorithm>

namespace kelo {

namespace {
// A 300 wide window starting at 1800 in an area from 0 to 1920 moves back to 1620.
int clampInto(int start, int length, int areaStart, int areaLength) {
    // A window larger than the area sticks to the area's start.
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

// An icon at 1000, 24 wide, and a 300 wide window give 1000 + 12 - 150 = 862.
int centredOn(int start, int length, int windowLength) {
    return start + length / 2 - windowLength / 2;
}
} // namespace

TrayEdge trayEdge(const Rect& icon, const Rect& screen, const Rect& available) {
    // The order decides for a corner: an icon above the area and also left of it counts as Top.
    if (icon.bottom() <= available.top)
        return TrayEdge::Top;
    if (icon.top >= available.bottom())
        return TrayEdge::Bottom;
    if (icon.right() <= available.left)
        return TrayEdge::Left;
    if (icon.left >= available.right())
        return TrayEdge::Right;
    const int toTop = icon.top - screen.top;
    const int toBottom = screen.bottom() - icon.bottom();
    const int toLeft = icon.left - screen.left;
    const int toRight = screen.right() - icon.right();
    // A 1x1 pointer at (1900, 1060) on a 1920x1080 screen is 19 from both the bottom and the
    // right; the tie goes to the horizontal edges, and 1060 against 19 makes it Bottom.
    if (std::min(toTop, toBottom) <= std::min(toLeft, toRight))
        return toTop <= toBottom ? TrayEdge::Top : TrayEdge::Bottom;
    return toLeft <= toRight ? TrayEdge::Left : TrayEdge::Right;
}

Rect popoverRect(const Rect& icon, int windowWidth, int windowHeight, const Rect& screen,
                 const Rect& available) {
    Rect window{0, 0, windowWidth, windowHeight};
    switch (trayEdge(icon, screen, available)) {
    case TrayEdge::Top:
        window.left = centredOn(icon.left, icon.width, windowWidth);
        window.top = icon.bottom();
        break;
    case TrayEdge::Bottom:
        window.left = centredOn(icon.left, icon.width, windowWidth);
        window.top = icon.top - windowHeight;
        break;
    case TrayEdge::Left:
        window.left = icon.right();
        window.top = centredOn(icon.top, icon.height, windowHeight);
        break;
    case TrayEdge::Right:
        window.left = icon.left - windowWidth;
        window.top = centredOn(icon.top, icon.height, windowHeight);
        break;
    }
    // Comes last because centring on an icon near a corner can push the window past the area's
    // end.
    window.left = clampInto(window.left, windowWidth, available.left, available.width);
    window.top = clampInto(window.top, windowHeight, available.top, available.height);
    return window;
}

} // namespace kelo
