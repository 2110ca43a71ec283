#pragma once

#include "appearance/device_rgba.h"

#include <optional>
#include <string_view>

namespace kelo {

// Port to the system's named colours, resolved for the appearance the application shows now.
class SystemColors {
public:
    virtual ~SystemColors() = default;
    // Nothing when the colour cannot be expressed in device RGB (or is unknown).
    virtual std::optional<DeviceRgba> color(std::string_view name) const = 0;
};

} // namespace kelo
