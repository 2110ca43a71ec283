#pragma once

#include "apps/running_applications.h"

#include <mutex>
#include <optional>

namespace kelo {

// A process as a test describes it.
struct SimulatedProcess {
    std::string executable;
    std::vector<std::string> commandLine;
    std::string workingFolder = "/";
    std::optional<std::string> flatpakId;
};

// A fixed list of running bundles and processes that tests change at will; counts the queries.
class SimulatedRunningApplications final : public RunningApplications {
public:
    explicit SimulatedRunningApplications(std::vector<std::string> locations = {});

    std::vector<std::string> bundleLocations() override;
    RunningSnapshot snapshot(std::span<const ProgramIdentity> programs) override;

    void setLocations(std::vector<std::string> locations);
    void setProcesses(std::vector<SimulatedProcess> processes);
    int queries() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> locations_;
    std::vector<SimulatedProcess> processes_;
    int queries_ = 0;
};

} // namespace kelo
