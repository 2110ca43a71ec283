/*
 * Builds a DesktopEnvironment from a function that reads variables, so the same rules work on the
 * process's environment or on any other source. HOME is settled first because the user's data and
 * config folders fall back to paths below it. Each XDG list then starts with the user's folder and
 * goes on with the system's ones, and that order is the precedence for whoever searches them.
 */
#include "xdg/desktop_environment.h"

#include "common/utf8_lossy.h"

#include <cstdlib>

namespace kelo {

namespace fs = std::filesystem;

namespace {

// Empty parts are dropped, so "a::b:" gives "a" and "b", and callers may use front() on each part.
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    while (true) {
        const std::size_t at = text.find(separator);
        if (!text.substr(0, at).empty())
            parts.emplace_back(text.substr(0, at));
        if (at == std::string_view::npos)
            break;
        text.remove_prefix(at + 1);
    }
    return parts;
}

// Written without ".", ".." or a trailing "/": paths below it are compared as text.
fs::path normalFolder(const std::string& folder) {
    fs::path normal = fs::path(folder).lexically_normal();
    // A trailing "/" survives lexically_normal() as a path without a filename: "/usr/share/"
    // becomes "/usr/share" through parent_path(). The root has no relative path and stays "/".
    if (!normal.has_filename() && normal.has_relative_path())
        normal = normal.parent_path();
    return normal;
}

std::vector<fs::path> absoluteFolders(const std::vector<std::string>& list) {
    std::vector<fs::path> folders;
    for (const std::string& item : list)
        if (item.front() == '/' && isValidUtf8(item))
            folders.push_back(normalFolder(item));
    return folders;
}

} // namespace

std::vector<fs::path> DesktopEnvironment::applicationFolders() const {
    std::vector<fs::path> folders;
    folders.reserve(dataFolders.size());
    for (const fs::path& data : dataFolders)
        folders.push_back(data / "applications");
    return folders;
}

DesktopEnvironment desktopEnvironment(const EnvironmentVariables& variables) {
    // An unset variable and one set to nothing both read as empty here, so both lead to the
    // defaults.
    const auto value = [&](std::string_view name) {
        return variables(name).value_or(std::string());
    };
    DesktopEnvironment desktop;
    const std::string home = value("HOME");
    // Paths are compared and shown as UTF-8 everywhere.
    desktop.home = !home.empty() && home.front() == '/' && isValidUtf8(home) ? normalFolder(home)
                                                                             : fs::path("/");
    const auto userFolder = [&](std::string_view name, const char* fallback) {
        const std::string set = value(name);
        return !set.empty() && set.front() == '/' && isValidUtf8(set) ? normalFolder(set)
                                                                      : desktop.home / fallback;
    };
    // The fallback replaces the list only when no usable folder is left in it: "share:/opt/share"
    // gives just /opt/share, while "share" alone gives the defaults.
    const auto systemFolders = [&](std::string_view name, const char* fallback) {
        std::vector<fs::path> folders = absoluteFolders(split(value(name), ':'));
        return folders.empty() ? absoluteFolders(split(fallback, ':')) : folders;
    };

    desktop.dataFolders.push_back(userFolder("XDG_DATA_HOME", ".local/share"));
    for (fs::path& folder : systemFolders("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        desktop.dataFolders.push_back(std::move(folder));
    desktop.configFolders.push_back(userFolder("XDG_CONFIG_HOME", ".config"));
    for (fs::path& folder : systemFolders("XDG_CONFIG_DIRS", "/etc/xdg"))
        desktop.configFolders.push_back(std::move(folder));
    desktop.currentDesktops = split(value("XDG_CURRENT_DESKTOP"), ':');
    for (const std::string& folder : split(value("PATH"), ':'))
        desktop.programPath.emplace_back(folder);
    return desktop;
}

DesktopEnvironment desktopEnvironment() {
    return desktopEnvironment([](std::string_view name) -> std::optional<std::string> {
        // getenv needs a terminated string, which a string_view does not promise, hence the copy.
        // Null must be caught before a std::string is made from it.
        const char* value = std::getenv(std::string(name).c_str());
        if (value == nullptr)
            return std::nullopt;
        return std::string(value);
    });
}

} // namespace kelo
