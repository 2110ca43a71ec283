#pragma once

#include "appearance/system_colors.h"

#include <map>
#include <string>

namespace kelo {

// Fixed colours for tests and the simulated host: every name reads as a light grey unless
// told otherwise; a name can be made to fail.
class SimulatedSystemColors final : public SystemColors {
public:
    std::optional<DeviceRgba> color(std::string_view name) const override;

    void set(std::string_view name, DeviceRgba value);
    void fail(std::string_view name);

private:
    std::map<std::string, std::optional<DeviceRgba>, std::less<>> overrides_;
};

} // namespace kelo
