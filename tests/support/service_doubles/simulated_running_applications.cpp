/*
 * Answers queries about running programs from lists that tests replace. A snapshot feeds each
 * stored process to a matcher, then pairs the result with the stored locations. One mutex guards
 * both lists and the query count, so a query sees no half-replaced list.
 */
#include "simulated_running_applications.h"

#include "apps/program_matcher.h"

namespace kelo {

namespace {

class SimulatedFacts final : public ProcessFacts {
public:
    explicit SimulatedFacts(const SimulatedProcess& process) : process_(process) {}
    std::optional<std::string> executable() override { return process_.executable; }
    std::optional<std::vector<std::string>> commandLine() override { return process_.commandLine; }
    std::optional<std::string> workingFolder() override { return process_.workingFolder; }
    std::optional<std::string> flatpakId() override { return process_.flatpakId; }

private:
    // Held by reference, so the process must outlive this object; snapshot builds one per loop
    // pass while holding the mutex.
    const SimulatedProcess& process_;
};

} // namespace

SimulatedRunningApplications::SimulatedRunningApplications(std::vector<std::string> locations)
    : locations_(std::move(locations)) {}

std::vector<std::string> SimulatedRunningApplications::bundleLocations() {
    std::lock_guard lock(mutex_);
    ++queries_;
    return locations_;
}

RunningSnapshot SimulatedRunningApplications::snapshot(std::span<const ProgramIdentity> programs) {
    std::lock_guard lock(mutex_);
    // Shares its count with bundleLocations: one call to each gives 2, and replacing the lists
    // does not reset it.
    ++queries_;
    ProgramMatcher matcher(programs);
    for (const SimulatedProcess& process : processes_) {
        SimulatedFacts facts(process);
        matcher.consider(facts);
    }
    return {locations_, matcher.running()};
}

void SimulatedRunningApplications::setLocations(std::vector<std::string> locations) {
    std::lock_guard lock(mutex_);
    locations_ = std::move(locations);
}

void SimulatedRunningApplications::setProcesses(std::vector<SimulatedProcess> processes) {
    std::lock_guard lock(mutex_);
    processes_ = std::move(processes);
}

int SimulatedRunningApplications::queries() const {
    std::lock_guard lock(mutex_);
    return queries_;
}

} // namespace kelo
