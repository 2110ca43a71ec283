#include "appearance/palette_system_colors.h"
#include "appearance/theme_colors.h"

#include <QGuiApplication>
#include <QLinearGradient>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kelo {
namespace {

QPalette lightPalette() {
    QPalette palette(QColor(0xEE, 0xEE, 0xEE)); // button colour; Qt derives the rest
    palette.setColor(QPalette::Window, QColor(0xEC, 0xEC, 0xEC));
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0, 122, 255));
    return palette;
}

QPalette darkQtPalette() {
    QPalette palette = lightPalette();
    palette.setColor(QPalette::Window, QColor(0x28, 0x28, 0x28));
    palette.setColor(QPalette::WindowText, Qt::white);
    return palette;
}

nlohmann::json colorsOf(const QPalette& palette) {
    return nlohmann::json::parse(buildThemeColors(PaletteSystemColors(palette)));
}

TEST(PaletteSystemColors, EveryNameResolvesFromAPlainPalette) {
    const auto json = colorsOf(lightPalette());
    ASSERT_EQ(json.size(), 39u);
    for (const auto& [name, value] : json.items())
        EXPECT_TRUE(value.contains("hsla")) << name << " " << value.dump();
    EXPECT_EQ(json["windowBackgroundColor"]["hex"], "#ECECECFF");
    EXPECT_EQ(json["controlAccentColor"]["rgba"], "rgba(0, 122, 255, 255)");
    // Derived: window text at the label opacities.
    EXPECT_EQ(json["secondaryLabelColor"]["rgba"], "rgba(0, 0, 0, 140)");
}

TEST(PaletteSystemColors, APatternBrushFailsOnlyTheColoursThatUseIt) {
    QPalette palette = lightPalette();
    palette.setBrush(QPalette::AlternateBase, QBrush(QLinearGradient(0, 0, 1, 1)));
    const auto json = colorsOf(palette);
    ASSERT_EQ(json.size(), 39u);
    EXPECT_EQ(json["alternatingContentBackgroundColors1"],
              nlohmann::json({{"error", "Could not convert color to RGB"}}));
    EXPECT_TRUE(json["alternatingContentBackgroundColors0"].contains("hex"));
}

TEST(EffectivePalette, FollowsTheDesktopsDarkPreferenceWhenQtShowsLight) {
    const auto light = colorsOf(effectivePalette(lightPalette(), ColorScheme::NoPreference));
    const auto dark = colorsOf(effectivePalette(lightPalette(), ColorScheme::Dark));
    EXPECT_EQ(light["windowBackgroundColor"]["hex"], "#ECECECFF");
    EXPECT_EQ(dark["windowBackgroundColor"]["hex"], "#323232FF");
    EXPECT_EQ(dark["textColor"]["hex"], "#F0F0F0FF");
    // The accent stays the application's.
    EXPECT_EQ(dark["controlAccentColor"]["hex"], "#007AFFFF");
}

TEST(EffectivePalette, KeepsAPaletteThatIsAlreadyDarkOrAskedToBeLight) {
    EXPECT_EQ(effectivePalette(darkQtPalette(), ColorScheme::Dark), darkQtPalette());
    EXPECT_EQ(effectivePalette(darkQtPalette(), ColorScheme::Light), darkQtPalette());
    EXPECT_EQ(effectivePalette(lightPalette(), ColorScheme::Light), lightPalette());
}

} // namespace
} // namespace kelo
