#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace kelo {

// A desktop file with its desktop file ID: the path below its applications folder with "/"
// made "-" ("kde4/konsole.desktop" is kde4-konsole.desktop).
struct DesktopFile {
    std::string id;
    std::filesystem::path path;
};

// Bounds of the walk: folders nested deeper and files beyond the count are not listed.
inline constexpr int kMaxApplicationFolderDepth = 8;
inline constexpr std::size_t kMaxDesktopFiles = 20000;

// The .desktop files below the folders, one per ID: the first folder that has an ID wins, as a
// user's entry hides the system's one. Folder links are followed once each, so a loop ends;
// entries whose name is not valid UTF-8 are left out. Whether a file is a regular one is not
// checked here.
std::vector<DesktopFile> listDesktopFiles(const std::vector<std::filesystem::path>& folders);

} // namespace kelo
