#pragma once

#include "calls/call_table.h"

namespace kelo {

class WindowFacility;

// The page's window calls: window.isVisible, window.show, window.hide, window.setFocus,
// window.scaleFactor, window.innerSize, window.setSize {width, height} and
// positioner.moveToTrayCenter.
void addWindowOperations(CallTable& calls, WindowFacility& window);

} // namespace kelo
