#pragma once

#include "xdg/program_identity.h"

#include <span>
#include <string>
#include <vector>

namespace kelo {

// What one look at the running processes found.
struct RunningSnapshot {
    // As bundleLocations() gives them.
    std::vector<std::string> bundleLocations;
    // One flag per program asked about, in the order asked.
    std::vector<bool> programsRunning;
};

// The bundle locations of the applications running right now, as UTF-8 paths without a
// trailing separator, and which programs of desktop entries run. Programs without a bundle
// give no location.
class RunningApplications {
public:
    virtual ~RunningApplications() = default;
    virtual std::vector<std::string> bundleLocations() = 0;

    // Both answers from one look at the processes. A port that knows no programs reports
    // none of them running.
    virtual RunningSnapshot snapshot(std::span<const ProgramIdentity> programs) {
        return {bundleLocations(), std::vector<bool>(programs.size(), false)};
    }
};

} // namespace kelo
