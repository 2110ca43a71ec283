/*
 * Finds the name of the icon theme by trying the settings files of the running desktops, then
 * GTK's, then built-in defaults. Each step runs only while no theme is found, so the order of the
 * steps is the precedence. Within a step the folders are tried in the order of the
 * DesktopEnvironment, the user's before the system's, and a folder without a usable name passes
 * the search on to the next.
 */
#include "xdg/desktop_icon_theme.h"

#include "common/regular_file.h"
#include "xdg/key_file.h"

#include <algorithm>

namespace kelo {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kMaxSettingsBytes = 256 * 1024;

// The name must work as a single folder name, so separators and the dot names are refused. The
// view's length is given because the NUL in the literal would otherwise end it.
bool isThemeName(const std::string& name) {
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
}

std::optional<std::string> readText(const fs::path& file) {
    auto bytes = readSmallRegularFile(file, kMaxSettingsBytes);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->data(), bytes->size());
}

// The first of `folders` whose `file` names a theme under `group`/`key`.
std::optional<std::string> fromKeyFile(const std::vector<fs::path>& folders, const fs::path& file,
                                       std::string_view group, std::string_view key) {
    for (const fs::path& folder : folders) {
        const auto text = readText(folder / file);
        if (!text)
            continue;
        const KeyFile settings = KeyFile::parse(*text);
        const auto value = settings.value(group, key);
        if (value) {
            // Quotes are removed after unescaping, and the size check keeps a lone quote from
            // counting as both ends.
            std::string name = unescapeValue(*value);
            // Settings written for GTK 2 quote the name.
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
                name = name.substr(1, name.size() - 2);
            if (isThemeName(name))
                return name;
        }
    }
    return std::nullopt;
}

// Xfce: <property name="IconThemeName" type="string" value="NAME"/> in xsettings.xml.
std::optional<std::string> fromXfce(const DesktopEnvironment& desktop) {
    for (const fs::path& folder : desktop.configFolders) {
        const auto text = readText(folder / "xfce4/xfconf/xfce-perchannel-xml/xsettings.xml");
        if (!text)
            continue;
        const std::size_t property = text->find("name=\"IconThemeName\"");
        if (property == std::string::npos)
            continue;
        const std::size_t tagEnd = text->find('>', property);
        const std::size_t value = text->find("value=\"", property);
        // The value must lie before the tag's ">", or it would belong to a later property. Without
        // this check a property that has no value would take its neighbour's.
        if (value == std::string::npos || value > tagEnd)
            continue;
        // The 7 skips the characters of value=" so that start is at the first one of the name.
        const std::size_t start = value + 7;
        const std::size_t end = text->find('"', start);
        if (end == std::string::npos)
            continue;
        std::string name = text->substr(start, end - start);
        if (isThemeName(name))
            return name;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> desktopIconTheme(const DesktopEnvironment& desktop) {
    // XDG_CURRENT_DESKTOP may name several desktops, so more than one of the steps below can
    // apply. Names are compared exactly, case included.
    const auto on = [&](std::string_view name) {
        return std::any_of(desktop.currentDesktops.begin(), desktop.currentDesktops.end(),
                           [&](const std::string& d) { return d == name; });
    };
    std::optional<std::string> theme;
    const std::vector<fs::path>& config = desktop.configFolders;
    if (on("KDE"))
        theme = fromKeyFile(config, "kdeglobals", "Icons", "Theme");
    // LXQt keeps its defaults in DATA/lxqt/lxqt.conf, below the user's and the system's settings.
    if (!theme && on("LXQt"))
        theme = fromKeyFile(config, "lxqt/lxqt.conf", "General", "icon_theme");
    if (!theme && on("LXQt"))
        theme = fromKeyFile(desktop.dataFolders, "lxqt/lxqt.conf", "General", "icon_theme");
    if (!theme && on("XFCE"))
        theme = fromXfce(desktop);
    // GTK's settings are read on every desktop, also on KDE, LXQt or Xfce when their own files
    // name no theme. A gtk-3.0 file in any config folder comes before all gtk-4.0 ones.
    if (!theme)
        theme = fromKeyFile(config, "gtk-3.0/settings.ini", "Settings", "gtk-icon-theme-name");
    if (!theme)
        theme = fromKeyFile(config, "gtk-4.0/settings.ini", "Settings", "gtk-icon-theme-name");
    // The defaults come last, so that a theme set for GTK still wins over them.
    if (!theme && on("KDE"))
        theme = "breeze";
    if (!theme && on("GNOME"))
        theme = "Adwaita";
    return theme;
}

} // namespace kelo
