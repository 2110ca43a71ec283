#include "gtk_theme.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelo {
namespace {

TEST(GtkTheme, DarkComesFromTheDarkVariantsNameOrThePreferDarkSetting) {
    struct Case {
        GtkThemeSettings settings;
        ColorScheme scheme;
    };
    const std::vector<Case> cases{
        {{"Adwaita-dark", std::nullopt}, ColorScheme::Dark},
        {{"Arc-Dark", std::nullopt}, ColorScheme::Dark},
        {{"Adwaita:dark", std::nullopt}, ColorScheme::Dark},
        {{" Greybird-dark ", std::nullopt}, ColorScheme::Dark},
        {{"Adwaita", true}, ColorScheme::Dark},
        {{std::nullopt, true}, ColorScheme::Dark},
        {{"Adwaita", false}, ColorScheme::NoPreference},
        {{"Adwaita", std::nullopt}, ColorScheme::NoPreference},
        // A word inside the name is no variant.
        {{"Darkness", std::nullopt}, ColorScheme::NoPreference},
        {{"dark-blue", std::nullopt}, ColorScheme::NoPreference},
        {{}, ColorScheme::NoPreference},
    };
    for (const Case& c : cases)
        EXPECT_EQ(colorSchemeOfGtkTheme(c.settings), c.scheme)
            << c.settings.themeName.value_or("(no name)");
}

TEST(GtkTheme, ReadsTheSettingsGroupOfSettingsIni) {
    EXPECT_EQ(gtkSettingsIni("[Settings]\n"
                             "gtk-icon-theme-name=breeze\n"
                             "gtk-theme-name = Adwaita-dark\r\n"
                             "gtk-application-prefer-dark-theme=1\n"),
              (GtkThemeSettings{"Adwaita-dark", true}));
    EXPECT_EQ(gtkSettingsIni("# written by lxqt-config-appearance\n"
                             "[Settings]\n"
                             "gtk-application-prefer-dark-theme=false\n"
                             "[Other]\n"
                             "gtk-theme-name=Elsewhere-dark\n"),
              (GtkThemeSettings{std::nullopt, false}));
    // Neither a key outside the group nor a line without "=" counts; an unreadable value is none.
    EXPECT_EQ(gtkSettingsIni("gtk-theme-name=Top-dark\n[Settings]\nbroken line\n"
                             "gtk-application-prefer-dark-theme=maybe"),
              (GtkThemeSettings{}));
    EXPECT_EQ(gtkSettingsIni(""), GtkThemeSettings{});
}

TEST(GtkTheme, ThePortalDecidesWhenItStatesAScheme) {
    EXPECT_EQ(combinedColorScheme(ColorScheme::NoPreference, ColorScheme::Dark), ColorScheme::Dark);
    EXPECT_EQ(combinedColorScheme(ColorScheme::Light, ColorScheme::Dark), ColorScheme::Light);
    EXPECT_EQ(combinedColorScheme(ColorScheme::Dark, ColorScheme::NoPreference), ColorScheme::Dark);
    EXPECT_EQ(combinedColorScheme(ColorScheme::NoPreference, ColorScheme::NoPreference),
              ColorScheme::NoPreference);
    EXPECT_EQ(gtkThemeVariable("Adwaita:dark"), (GtkThemeSettings{"Adwaita:dark", std::nullopt}));
    EXPECT_EQ(gtkThemeVariable(""), GtkThemeSettings{});
}

} // namespace
} // namespace kelo
