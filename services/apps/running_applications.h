#pragma once

#include <string>
#include <vector>

namespace kelo {

// The bundle locations of the applications running right now, as UTF-8 paths without a
// trailing separator. Programs without a bundle give nothing.
class RunningApplications {
public:
    virtual ~RunningApplications() = default;
    virtual std::vector<std::string> bundleLocations() = 0;
};

} // namespace kelo
