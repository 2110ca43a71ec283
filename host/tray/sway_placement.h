#pragma once

#include "tray/sway_ipc.h"
#include "tray/tray_position.h"

#include <QPoint>
#include <QSize>

#include <functional>
#include <optional>
#include <string>

class QObject;

namespace kelo {

// Where a window of `size` opens by the tray on sway, as on X11 desktops (popoverRect): from
// sway's own layout, since a Wayland client knows neither the bars' place nor the pointer's.
// Nothing where the application is no Wayland client of sway. `fallbackIcon` stands in when no
// bar takes room.
std::optional<QPoint> swayPlaceByTray(const QSize& size, const Rect& fallbackIcon);

// Asks sway to float this process's windows whose title matches `titlePattern` and move them to
// `place`; until a window matched (it is mapped a moment after it is shown), again every 50 ms
// for a second, while `stillWanted` says so. Runs on `context`'s thread.
void placeOnSway(QObject* context, const std::string& titlePattern, QPoint place,
                 std::function<bool()> stillWanted);

} // namespace kelo
