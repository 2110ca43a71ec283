#include "battery/upower_facts.h"

#include <algorithm>
#include <cmath>

namespace kelo {

BatteryReading batteryReadingFrom(const UPowerFacts& facts) {
    BatteryReading reading;
    if (!facts.serviceUp || !facts.isPresent.value_or(false) ||
        facts.type.value_or(0) != kUPowerBatteryType || !facts.percentage ||
        !std::isfinite(*facts.percentage))
        return reading;
    reading.available = true;
    reading.onBattery = facts.onBattery.value_or(false);
    reading.percentage = static_cast<int>(std::lround(std::clamp(*facts.percentage, 0.0, 100.0)));
    return reading;
}

} // namespace kelo
