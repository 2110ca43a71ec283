#pragma once

#include "battery/battery_reading.h"

#include <cstdint>
#include <optional>

namespace kelo {

// What UPower said so far: its display device (a summary of all batteries) and whether the
// computer runs on battery. Missing values were not (yet) told.
struct UPowerFacts {
    bool serviceUp = false;
    std::optional<bool> isPresent;
    std::optional<std::uint32_t> type;
    std::optional<double> percentage;
    std::optional<bool> onBattery;
};

// UPower's device type for a battery.
inline constexpr std::uint32_t kUPowerBatteryType = 2;

// The reading for the UI: available only with UPower up and a present battery.
BatteryReading batteryReadingFrom(const UPowerFacts& facts);

} // namespace kelo
