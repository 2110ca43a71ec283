#pragma once

#include "apps/running_applications.h"

#include <filesystem>
#include <optional>
#include <string>

namespace kelo {

// Running programs read from /proc: a process whose executable lies inside a folder NAME.app
// gives that folder (the innermost one) as its bundle location, and desktop entry programs
// are matched by executable, by the script an interpreter runs, by Flatpak sandbox or by snap.
// Processes of other users whose executable cannot be read are left out.
class ProcRunningApplications final : public RunningApplications {
public:
    explicit ProcRunningApplications(std::filesystem::path procRoot = "/proc");
    std::vector<std::string> bundleLocations() override;
    RunningSnapshot snapshot(std::span<const ProgramIdentity> programs) override;

private:
    std::filesystem::path procRoot_;
};

// The innermost folder named like a bundle among the folders holding `executable`.
std::optional<std::string> bundleOfExecutable(const std::string& executable);

} // namespace kelo
