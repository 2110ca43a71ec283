#pragma once

#include "desktop_color_scheme.h"

#include <optional>
#include <string>
#include <string_view>

namespace kelo {

// What the desktop's GTK settings say about dark: the theme's name and GTK's "prefer dark"
// setting, each absent where the desktop does not set it.
struct GtkThemeSettings {
    std::optional<std::string> themeName;
    std::optional<bool> preferDark;

    friend bool operator==(const GtkThemeSettings&, const GtkThemeSettings&) = default;
};

// Dark when GTK is told to prefer dark, or the theme is a dark variant: a name ending in "-dark"
// ("Adwaita-dark", "Arc-Dark") or GTK_THEME's "name:dark". Otherwise no preference: a light
// theme's name says nothing a light default does not.
ColorScheme colorSchemeOfGtkTheme(const GtkThemeSettings& settings);

// GTK's settings.ini (the [Settings] group's gtk-theme-name and
// gtk-application-prefer-dark-theme), which LXQt and others write for GTK programs.
GtkThemeSettings gtkSettingsIni(std::string_view text);

// The GTK_THEME environment variable ("Adwaita:dark"), which overrides every other setting.
GtkThemeSettings gtkThemeVariable(std::string_view value);

// The desktop's colour scheme: the portal's, when it states one; otherwise the GTK theme's.
ColorScheme combinedColorScheme(ColorScheme portal, ColorScheme gtkTheme);

} // namespace kelo
