#pragma once

#include "calls/call_table.h"

#include <QRect>

#include <functional>
#include <optional>

namespace kelo {

class PopoverProcess;
class PopoverRelay;

// Where the tray icon was last seen, if anywhere (TrayFacility::iconRect).
using IconRectSource = std::function<std::optional<QRect>()>;

// The controller's calls for the popover: popover.show {route}, popover.hide {},
// popover.state {state} and popover.reply {id, ok, value}.
void addPopoverOperations(CallTable& calls, PopoverProcess& popover, PopoverRelay& relay,
                          IconRectSource iconRect);

} // namespace kelo
