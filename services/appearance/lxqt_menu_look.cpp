#include "appearance/lxqt_menu_look.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kelo {

namespace {

// Settings and style sheets are small; anything larger is not one.
constexpr std::uintmax_t kLargestFile = 1 << 20;

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// QSettings writes values with commas in double quotes.
std::string unquoted(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return std::string(value.substr(1, value.size() - 2));
    return std::string(value);
}

std::string withoutComments(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "/*") == 0) {
            const auto end = text.find("*/", i + 2);
            if (end == std::string_view::npos)
                break;
            i = end + 2;
            continue;
        }
        out.push_back(text[i++]);
    }
    return out;
}

bool onlyMenuSelectors(std::string_view selectors) {
    bool any = false;
    while (!selectors.empty()) {
        const auto comma = selectors.find(',');
        const std::string_view one = trimmed(selectors.substr(0, comma));
        // "QMenu", "QMenu::item:selected", "QMenu QToolButton"; not "QMenuBar".
        const bool menu =
            one.starts_with("QMenu") && (one.size() == 5 || one[5] == ':' || one[5] == ' ' ||
                                         one[5] == '#' || one[5] == '[' || one[5] == '.');
        if (!menu)
            return false;
        any = true;
        if (comma == std::string_view::npos)
            break;
        selectors.remove_prefix(comma + 1);
    }
    return any;
}

// LXQt puts the style sheet's folder before whatever each url( holds.
std::string absoluteUrls(std::string_view body, std::string_view folder) {
    std::string out;
    std::size_t at = 0;
    while (true) {
        const auto url = body.find("url(", at);
        if (url == std::string_view::npos)
            break;
        std::size_t start = url + 4;
        while (start < body.size() && (body[start] == ' ' || body[start] == '\t'))
            ++start;
        out.append(body.substr(at, url - at)).append("url(").append(folder).append("/");
        at = start;
    }
    out.append(body.substr(at));
    return out;
}

std::optional<std::string> readRegularFile(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    if (std::filesystem::file_size(path, error) > kLargestFile || error)
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> splitFolders(const char* value, const char* fallback) {
    const std::string list = value && *value ? value : fallback;
    std::vector<std::string> folders;
    std::size_t at = 0;
    while (at <= list.size()) {
        const auto colon = list.find(':', at);
        const std::string folder = list.substr(at, colon == std::string::npos ? colon : colon - at);
        // Relative entries are invalid in these lists.
        if (!folder.empty() && folder.front() == '/')
            folders.push_back(folder);
        if (colon == std::string::npos)
            break;
        at = colon + 1;
    }
    return folders;
}

} // namespace

void overlayLxqtConf(LxqtSettings& settings, std::string_view text) {
    std::string_view section;
    while (!text.empty()) {
        const auto newline = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, newline));
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (line.starts_with('[') && line.ends_with(']')) {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string value = unquoted(trimmed(line.substr(equals + 1)));
        if (section == "General" && key == "theme" && !value.empty())
            settings.theme = value;
        else if (section == "Qt" && key == "font" && !value.empty())
            settings.font = value;
    }
}

std::string menuRulesOf(std::string_view styleSheet, std::string_view folder) {
    const std::string text = withoutComments(styleSheet);
    std::string_view rest = text;
    std::string rules;
    while (true) {
        const auto open = rest.find('{');
        if (open == std::string_view::npos)
            break;
        const auto close = rest.find('}', open);
        if (close == std::string_view::npos)
            break;
        const std::string_view selectors = trimmed(rest.substr(0, open));
        if (onlyMenuSelectors(selectors))
            rules.append(selectors)
                .append(" {")
                .append(absoluteUrls(rest.substr(open + 1, close - open - 1), folder))
                .append("}\n");
        rest.remove_prefix(close + 1);
    }
    return rules;
}

LxqtMenuLook lxqtMenuLook(const LxqtPlaces& places) {
    LxqtSettings settings;
    for (const std::string& file : places.confFiles)
        if (const auto text = places.readFile(file))
            overlayLxqtConf(settings, *text);
    LxqtMenuLook look;
    look.font = settings.font.value_or("");
    // A theme name is one folder's name, never a path.
    const std::string theme = settings.theme.value_or("");
    if (theme.empty() || theme.find('/') != std::string::npos || theme == "." || theme == "..")
        return look;
    for (const std::string& data : places.dataFolders) {
        const std::string folder = data + "/lxqt/themes/" + theme;
        if (const auto qss = places.readFile(folder + "/lxqt-panel.qss")) {
            look.styleSheet = menuRulesOf(*qss, folder);
            break;
        }
    }
    return look;
}

LxqtPlaces lxqtPlacesFromEnvironment() {
    const char* home = std::getenv("HOME");
    const std::string homeFolder = home ? home : "";
    const auto userFolder = [&](const char* variable, const char* below) {
        const char* value = std::getenv(variable);
        if (value && *value == '/')
            return std::string(value);
        return homeFolder.empty() ? std::string() : homeFolder + below;
    };
    LxqtPlaces places;
    std::vector<std::string> configFolders =
        splitFolders(std::getenv("XDG_CONFIG_DIRS"), "/etc/xdg");
    // The first folder of the list weighs most: read it last.
    for (auto folder = configFolders.rbegin(); folder != configFolders.rend(); ++folder)
        places.confFiles.push_back(*folder + "/lxqt/lxqt.conf");
    if (const std::string config = userFolder("XDG_CONFIG_HOME", "/.config"); !config.empty())
        places.confFiles.push_back(config + "/lxqt/lxqt.conf");
    if (const std::string data = userFolder("XDG_DATA_HOME", "/.local/share"); !data.empty())
        places.dataFolders.push_back(data);
    for (const std::string& folder :
         splitFolders(std::getenv("XDG_DATA_DIRS"), "/usr/local/share:/usr/share"))
        places.dataFolders.push_back(folder);
    places.readFile = readRegularFile;
    return places;
}

bool isLxqtDesktop(std::string_view currentDesktop) {
    while (!currentDesktop.empty()) {
        const auto colon = currentDesktop.find(':');
        std::string_view name = currentDesktop.substr(0, colon);
        if (name.size() == 4) {
            std::string lower(name);
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (lower == "lxqt")
                return true;
        }
        if (colon == std::string_view::npos)
            break;
        currentDesktop.remove_prefix(colon + 1);
    }
    return false;
}

} // namespace kelo
