#pragma once

#include <string>
#include <vector>

namespace kelo::fuzz {

// Seed inputs of the host's fuzz targets: calls as the page makes them, and store files.
std::vector<std::string> commandDispatcherSeeds();
std::vector<std::string> facilityArgumentSeeds();
std::vector<std::string> storeContentSeeds();
std::vector<std::string> popoverLinkSeeds();

} // namespace kelo::fuzz
