#pragma once

#include "battery/battery_reading.h"
#include "calls/call_table.h"
#include "control/caller_holds.h"
#include "control/control_relay.h"
#include "core/event_sink.h"

#include <nlohmann/json.hpp>

namespace kelo {

// The controller's side of scripting and of the battery: facilities "control.reply",
// "control.status" and "battery.get", and the host event "battery" on every change.
void addControlOperations(CallTable& calls, ControlRelay& relay, BatterySource& battery,
                          EventSink& events);

// The commands that keep the computer awake: the facility "control.commands" {commands: [name]}
// and the host event "command-holds" with the same object on every change.
void addCommandHoldOperations(CallTable& calls, CallerHolds& holds, EventSink& events);

// {"available", "onBattery", "percentage"}
nlohmann::json batteryJson(const BatteryReading& reading);

} // namespace kelo
