#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelo {

// The descriptor given as "--link-fd N": a whole number from 3 up, given once. None otherwise.
std::optional<int> linkDescriptorArgument(const std::vector<std::string>& arguments);

// Runs the popover process; returns the exit code. Refuses to run without a link to kelo.
int runPopover(int argc, char** argv);

} // namespace kelo
