#include "simulated_running_applications.h"

namespace kelo {

SimulatedRunningApplications::SimulatedRunningApplications(std::vector<std::string> locations)
    : locations_(std::move(locations)) {}

std::vector<std::string> SimulatedRunningApplications::bundleLocations() {
    std::lock_guard lock(mutex_);
    ++queries_;
    return locations_;
}

void SimulatedRunningApplications::setLocations(std::vector<std::string> locations) {
    std::lock_guard lock(mutex_);
    locations_ = std::move(locations);
}

int SimulatedRunningApplications::queries() const {
    std::lock_guard lock(mutex_);
    return queries_;
}

} // namespace kelo
