#include "appearance/theme_command.h"

#include "appearance/desktop_color_scheme.h"
#include "appearance/palette_system_colors.h"
#include "appearance/theme_colors.h"

#include <QGuiApplication>

namespace kelo {

std::string currentThemeColors() {
    const PaletteSystemColors colors(
        effectivePalette(QGuiApplication::palette(), desktopColorScheme()));
    return buildThemeColors(colors);
}

Answer themeAnswer() {
    return Answer::resolve(currentThemeColors());
}

} // namespace kelo

namespace kelo {

Answer themeAnswer(const SystemColors& colors) {
    return Answer::resolve(buildThemeColors(colors));
}

} // namespace kelo
