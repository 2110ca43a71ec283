#pragma once

namespace kelo {

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int right() const { return left + width; }
    int bottom() const { return top + height; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The screen edge the tray holding an icon sits at.
enum class TrayEdge { Top, Bottom, Left, Right };

// A panel that reserves its space lies outside the screen's available area, so an icon there
// names its edge. An icon inside the area (a tray that reserves nothing, or the pointer standing
// in for the icon) belongs to the screen edge it is nearest to; top and bottom win ties, as most
// panels lie along them.
TrayEdge trayEdge(const Rect& icon, const Rect& screen, const Rect& available);

// Where the popover goes on the screen that holds the icon: below an icon on the top edge, above
// one on the bottom edge, centred horizontally on it; beside one on a side edge, centred
// vertically. Then moved fully inside the available area, which keeps it off reserved panels.
// Only a window larger than the room beside the icon covers part of it.
Rect popoverRect(const Rect& icon, int windowWidth, int windowHeight, const Rect& screen,
                 const Rect& available);

} // namespace kelo
