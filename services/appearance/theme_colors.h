#pragma once

#include "appearance/system_colors.h"

#include <array>
#include <string>
#include <string_view>

namespace kelo {

// The 39 colour names of a ThemeColors map, in the order they are read from the system.
inline constexpr std::array<std::string_view, 39> kThemeColorNames = {
    "windowBackgroundColor",
    "controlBackgroundColor",
    "unemphasizedSelectedContentBackgroundColor",
    "selectedContentBackgroundColor",
    "selectedControlTextColor",
    "textColor",
    "controlAccentColor",
    "controlTextColor",
    "labelColor",
    "secondaryLabelColor",
    "tertiaryLabelColor",
    "quaternaryLabelColor",
    "placeholderTextColor",
    "linkColor",
    "separatorColor",
    "gridColor",
    "headerTextColor",
    "alternateSelectedControlTextColor",
    "selectedMenuItemTextColor",
    "keyboardFocusIndicatorColor",
    "controlColor",
    "disabledControlTextColor",
    "selectedTextBackgroundColor",
    "textBackgroundColor",
    "windowFrameTextColor",
    "underPageBackgroundColor",
    "findHighlightColor",
    "unemphasizedSelectedTextBackgroundColor",
    "systemFillColor",
    "secondarySystemFillColor",
    "tertiarySystemFillColor",
    "quaternarySystemFillColor",
    "selectedTextColor",
    "unemphasizedSelectedTextColor",
    "highlightColor",
    "shadowColor",
    "selectedControlColor",
    "alternatingContentBackgroundColors0",
    "alternatingContentBackgroundColors1",
};

// The ThemeColors JSON text: every name once, members in ascending byte order; a colour the
// source cannot give takes the failed shape and the others are unaffected.
std::string buildThemeColors(const SystemColors& colors);

} // namespace kelo
