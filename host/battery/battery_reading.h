#pragma once

#include <functional>

namespace kelo {

// The computer's battery as the UI sees it. Without a battery (or without anyone to ask),
// available is false, onBattery false and percentage 0.
struct BatteryReading {
    bool available = false;
    bool onBattery = false;
    int percentage = 0; // 0..100

    bool operator==(const BatteryReading&) const = default;
};

// Where battery readings come from.
class BatterySource {
public:
    using Listener = std::function<void(const BatteryReading&)>;
    virtual ~BatterySource() = default;
    virtual BatteryReading reading() const = 0;
    // Called on the owning thread whenever the reading changes.
    virtual void setListener(Listener listener) = 0;
};

} // namespace kelo
