#include "gtk_theme.h"

#include <algorithm>
#include <cctype>

namespace kelo {

namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

// GTK reads booleans in settings.ini as "true"/"false", "yes"/"no" or "1"/"0".
std::optional<bool> boolean(std::string_view text) {
    const std::string value = lowered(trimmed(text));
    if (value == "true" || value == "yes" || value == "1")
        return true;
    if (value == "false" || value == "no" || value == "0")
        return false;
    return std::nullopt;
}

} // namespace

ColorScheme colorSchemeOfGtkTheme(const GtkThemeSettings& settings) {
    if (settings.preferDark == true)
        return ColorScheme::Dark;
    if (settings.themeName) {
        const std::string name = lowered(trimmed(*settings.themeName));
        if (name.ends_with("-dark") || name.ends_with(":dark"))
            return ColorScheme::Dark;
    }
    return ColorScheme::NoPreference;
}

GtkThemeSettings gtkSettingsIni(std::string_view text) {
    GtkThemeSettings settings;
    bool inSettings = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;
        if (line.front() == '[') {
            inSettings = line == "[Settings]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inSettings || equals == std::string_view::npos)
            continue;
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string_view value = trimmed(line.substr(equals + 1));
        if (key == "gtk-theme-name")
            settings.themeName = std::string(value);
        else if (key == "gtk-application-prefer-dark-theme")
            settings.preferDark = boolean(value);
    }
    return settings;
}

GtkThemeSettings gtkThemeVariable(std::string_view value) {
    value = trimmed(value);
    if (value.empty())
        return {};
    return {std::string(value), std::nullopt};
}

ColorScheme combinedColorScheme(ColorScheme portal, ColorScheme gtkTheme) {
    return portal != ColorScheme::NoPreference ? portal : gtkTheme;
}

} // namespace kelo
