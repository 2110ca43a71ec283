#pragma once

#include <optional>
#include <string>

namespace kelo::product {

inline constexpr const char* kName = "kelo";
inline constexpr const char* kDisplayName = "Kelo";
inline constexpr const char* kApplicationId = "app.kelo.Kelo";
inline constexpr const char* kWebsite = "https://kelo.app";
inline constexpr const char* kTrayId = "main-tray";
inline constexpr const char* kWindowLabel = "main";

const char* version();
// Fixed when the program is built; none unless the build sets one.
std::optional<std::string> buildNumber();

} // namespace kelo::product
