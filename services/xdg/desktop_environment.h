#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelo {

// The user's desktop as freedesktop.org's conventions describe it, read from the environment.
struct DesktopEnvironment {
    std::filesystem::path home;
    // XDG_DATA_HOME first, then each of XDG_DATA_DIRS: where applications/ and icons/ lie.
    std::vector<std::filesystem::path> dataFolders;
    // XDG_CONFIG_HOME first, then each of XDG_CONFIG_DIRS.
    std::vector<std::filesystem::path> configFolders;
    // XDG_CURRENT_DESKTOP's names ("GNOME", "LXQt", ...).
    std::vector<std::string> currentDesktops;
    // PATH's folders.
    std::vector<std::filesystem::path> programPath;
    // The user's language as a BCP 47 tag, for localised names; empty for none.
    std::string languageTag;

    // The applications/ folder of each data folder, in the same order.
    std::vector<std::filesystem::path> applicationFolders() const;
};

// Reads one environment variable; nothing when it is unset.
using EnvironmentVariables = std::function<std::optional<std::string>(std::string_view name)>;

// The desktop from the variables, with freedesktop.org's base directory defaults. Relative
// folders are ignored, as those rules ask; a HOME that is unset or relative
// stands for "/".
DesktopEnvironment desktopEnvironment(const EnvironmentVariables& variables);

// The same from this process's environment.
DesktopEnvironment desktopEnvironment();

} // namespace kelo
