#pragma once

class QWidget;

namespace kelo {

// Asks an X11 window manager to show the popover on every workspace and to keep it out of the
// taskbar and pager. Does nothing on other platforms. Call after the window is shown.
void applyPopoverWindowHints(QWidget& window);

} // namespace kelo
