#pragma once

#include "calls/call_table.h"
#include "core/event_sink.h"
#include "shortcut/global_shortcut.h"

namespace kelo {

// `shortcut.set {sequence}` registers the portable text ("" for none) and `shortcut.status`
// tells what became of it ({sequence, state, reason, means, revision}: "pending" until the
// desktop answers); the host events `shortcut-status` (each outcome) and `shortcut-pressed`.
void addShortcutCalls(CallTable& calls, GlobalShortcut& shortcut, EventSink& events);

} // namespace kelo
