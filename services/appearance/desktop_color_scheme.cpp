#include "appearance/desktop_color_scheme.h"

#include <atomic>

namespace kelo {
namespace {
std::atomic<ColorScheme> currentScheme{ColorScheme::NoPreference};
} // namespace

ColorScheme colorSchemeFromPortalValue(std::optional<unsigned> value) {
    if (value == 1u)
        return ColorScheme::Dark;
    if (value == 2u)
        return ColorScheme::Light;
    return ColorScheme::NoPreference;
}

ColorScheme desktopColorScheme() {
    return currentScheme.load();
}

void setDesktopColorScheme(ColorScheme scheme) {
    currentScheme.store(scheme);
}

} // namespace kelo
