#pragma once

#include <optional>

namespace kelo {

// The desktop's light/dark preference (the portal's org.freedesktop.appearance color-scheme).
enum class ColorScheme { NoPreference, Dark, Light };

// The portal's numeric value: 1 prefers dark, 2 prefers light, anything else no preference.
ColorScheme colorSchemeFromPortalValue(std::optional<unsigned> value);

// What the desktop last told us; NoPreference until then. Written by the appearance observer,
// read when the colours are built; both on the main thread.
ColorScheme desktopColorScheme();
void setDesktopColorScheme(ColorScheme scheme);

} // namespace kelo
