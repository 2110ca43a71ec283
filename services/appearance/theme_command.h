#pragma once

#include "appearance/system_colors.h"
#include "core/answer.h"

#include <string>

namespace kelo {

// ThemeColors as the application shows them now (application palette, desktop preference).
// Main thread only: it reads the application's palette.
std::string currentThemeColors();

// The theme command: resolves with currentThemeColors(); it has no error of its own.
Answer themeAnswer();

// The same from another colour source (the simulated one, for example).
Answer themeAnswer(const SystemColors& colors);

} // namespace kelo
