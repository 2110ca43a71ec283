#pragma once

#include "calls/call_table.h"
#include "core/event_sink.h"
#include "shortcut/global_shortcut.h"

namespace kelo {

// `shortcut.set {sequence}` registers the portable text ("" for none) and `shortcut.status`
// tells what became of it ({sequence, state, reason, means, suspended, revision}: "pending"
// until the desktop answers); the host events `shortcut-status` (each outcome) and
// `shortcut-pressed`. `shortcut.suspend {suspended}` lets the keys go while the person enters
// new ones, so that they reach the page, and takes them again; meanwhile the record still tells
// of them, nothing is pressed, and a `shortcut.set` ends the suspension with the keys it names.
void addShortcutCalls(CallTable& calls, GlobalShortcut& shortcut, EventSink& events);

} // namespace kelo
