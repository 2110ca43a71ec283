/*
 * Looks names up in a table of overrides and falls back to light grey.
 */
#include "simulated_system_colors.h"

namespace kelo {

std::optional<DeviceRgba> SimulatedSystemColors::color(std::string_view name) const {
    if (auto it = overrides_.find(name); it != overrides_.end())
        return it->second;
    return DeviceRgba{0.93, 0.93, 0.93, 1.0};
}

void SimulatedSystemColors::set(std::string_view name, DeviceRgba value) {
    overrides_.insert_or_assign(std::string(name), value);
}

void SimulatedSystemColors::fail(std::string_view name) {
    // The empty optional is stored, not erased, so color finds it and returns no value instead of
    // the grey.
    overrides_.insert_or_assign(std::string(name), std::nullopt);
}

} // namespace kelo
