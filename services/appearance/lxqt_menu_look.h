#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelo {

// How LXQt draws menus: the font of its Qt settings and the menu rules of its theme's panel
// style sheet. LXQt 1.2's panel sends Activate for a left click whatever the item says, so Kelo
// draws that menu itself; drawn with these, it matches the panel's own rendering of the right
// click's menu. LXQt's own Qt plugin is built for Qt 5 and cannot style a Qt 6 program.
struct LxqtMenuLook {
    // Qt's font description ("Sans,11,-1,5,50,0,0,0,0,0"); empty when LXQt sets none.
    std::string font;
    // The theme's QMenu rules, their url() paths made absolute; empty when the theme has none.
    std::string styleSheet;

    friend bool operator==(const LxqtMenuLook&, const LxqtMenuLook&) = default;
};

// What lxqt.conf files set, the later overlaying the earlier: [General] theme and [Qt] font.
struct LxqtSettings {
    std::optional<std::string> theme;
    std::optional<std::string> font;

    friend bool operator==(const LxqtSettings&, const LxqtSettings&) = default;
};
void overlayLxqtConf(LxqtSettings& settings, std::string_view text);

// The rules of a style sheet whose every selector is a QMenu one, with LXQt's reading of
// url(…): relative to the style sheet's folder `folder`.
std::string menuRulesOf(std::string_view styleSheet, std::string_view folder);

// Where the files are: `readFile` gives a file's text, or nothing when it cannot be read.
struct LxqtPlaces {
    // lxqt.conf candidates, lowest priority first (the system's, then the user's).
    std::vector<std::string> confFiles;
    // Folders that hold lxqt/themes/NAME, highest priority first.
    std::vector<std::string> dataFolders;
    std::function<std::optional<std::string>(const std::string& path)> readFile;
};
LxqtMenuLook lxqtMenuLook(const LxqtPlaces& places);

// The places by the XDG variables of this process (XDG_CONFIG_HOME, XDG_CONFIG_DIRS,
// XDG_DATA_HOME, XDG_DATA_DIRS, HOME), reading regular files only.
LxqtPlaces lxqtPlacesFromEnvironment();

// Whether this desktop is LXQt, by XDG_CURRENT_DESKTOP ("LXQt", or a list naming it).
bool isLxqtDesktop(std::string_view currentDesktop);

} // namespace kelo
