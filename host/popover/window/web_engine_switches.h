#pragma once

#include <QByteArray>

namespace kelo {

// Chromium switches for what the popover is: one small, local, trusted page that lives as long
// as the process, hidden most of the time, whose scripts drive the tray menu and the timers:
//   --renderer-process-limit=1      the page never needs a second renderer
//   --disable-gpu                   software compositing is plenty for a 282-point popover and
//                                   spares loading the GL driver into the process
//   --disable-background-networking nothing may go to the network on the page's behalf
//   --disable-features=IntensiveWakeUpThrottling
//                                   after five minutes hidden Chromium would run the page's
//                                   timers once a minute: the countdown in the menu would
//                                   jump by minutes and the app watcher would answer late
//   --no-zygote                     only where the sandbox is already off (the zygote exists to
//                                   start sandboxed renderers); saves two processes
// Returns `userFlags` with those switches appended that the user has not given already, so a
// switch the user set keeps the user's value. A feature list the user gave is extended, not
// replaced, and a feature the user enabled stays enabled.
QByteArray withLightWebEngineSwitches(const QByteArray& userFlags, bool sandboxDisabled);

// Applies withLightWebEngineSwitches to QTWEBENGINE_CHROMIUM_FLAGS. Call before the web engine
// starts, after the sandbox decision.
void appendLightWebEngineSwitches();

} // namespace kelo
