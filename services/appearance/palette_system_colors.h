#pragma once

#include "appearance/desktop_color_scheme.h"
#include "appearance/system_colors.h"

#include <QPalette>

namespace kelo {

// The 39 system colours read from a Qt palette through one mapping table.
class PaletteSystemColors final : public SystemColors {
public:
    explicit PaletteSystemColors(QPalette palette);
    std::optional<DeviceRgba> color(std::string_view name) const override;

private:
    QPalette palette_;
};

// The palette the colours come from: the application's, unless the desktop prefers dark and
// the application still shows a light palette (Qt before 6.5 does not follow the portal's
// preference), in which case a dark one that keeps the application's accent.
QPalette effectivePalette(const QPalette& application, ColorScheme desktop);

bool isDarkPalette(const QPalette& palette);

} // namespace kelo
