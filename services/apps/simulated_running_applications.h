#pragma once

#include "running_applications.h"

#include <mutex>

namespace kelo {

// A fixed list of running bundles that tests change at will; counts the queries.
class SimulatedRunningApplications final : public RunningApplications {
public:
    explicit SimulatedRunningApplications(std::vector<std::string> locations = {});

    std::vector<std::string> bundleLocations() override;

    void setLocations(std::vector<std::string> locations);
    int queries() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> locations_;
    int queries_ = 0;
};

} // namespace kelo
