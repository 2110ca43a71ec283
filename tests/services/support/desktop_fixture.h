#pragma once

#include "temp_folder.h"
#include "xdg/desktop_environment.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kelo::test {

// A private desktop: a home with its data folder, one system data folder, a program folder
// first in PATH (before the system's), and icon themes built on request.
struct DesktopFixture {
    TempFolder temp;
    std::filesystem::path home = temp.folder("home");
    std::filesystem::path dataHome = temp.folder("home/.local/share");
    std::filesystem::path system = temp.folder("usr/share");
    std::filesystem::path bin = temp.folder("bin");
    std::vector<std::string> currentDesktops;
    std::string languageTag;

    DesktopEnvironment environment() const;

    // Writes DATA/applications/RELATIVE.
    std::filesystem::path entry(const std::filesystem::path& dataFolder,
                                const std::string& relative, const std::string& content) const;
    // A copy of /bin/sleep as bin/NAME (or at an absolute path), executable.
    std::filesystem::path program(const std::filesystem::path& nameOrPath) const;
    // DATA/icons/THEME/index.theme with the directories given as "NAME:Size:Type".
    void theme(const std::filesystem::path& dataFolder, const std::string& name,
               const std::vector<std::string>& directories, const std::string& inherits = "") const;
    // An icon file inside a theme folder ("hicolor/48x48/apps/app.png").
    std::filesystem::path icon(const std::filesystem::path& dataFolder,
                               const std::string& relative) const;
};

// A minimal application entry.
std::string applicationEntry(const std::string& name, const std::string& exec,
                             const std::string& more = "");

} // namespace kelo::test
