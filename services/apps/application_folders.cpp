#include "apps/application_folders.h"

#include "common/utf8_lossy.h"

namespace kelo {

std::vector<std::filesystem::path> applicationFolders(const char* home) {
    std::filesystem::path homeFolder = "/";
    // A relative HOME would make the listed paths depend on the working folder, and an
    // application is identified by its full path everywhere.
    if (home != nullptr && isValidUtf8(home) && home[0] == '/')
        homeFolder = home;
    return {"/Applications", "/System/Applications", homeFolder / "Applications"};
}

} // namespace kelo
