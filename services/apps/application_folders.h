#pragma once

#include <filesystem>
#include <vector>

namespace kelo {

// The folders scanned for applications, in order: /Applications, /System/Applications and
// HOME/Applications. `home` is the value of HOME or null when it is unset; a value that is not
// valid UTF-8 or not an absolute path stands for "/".
std::vector<std::filesystem::path> applicationFolders(const char* home);

} // namespace kelo
