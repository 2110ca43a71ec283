#pragma once

#include "appearance/device_rgba.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace kelo {

inline constexpr const char* kColorConversionError = "Could not convert color to RGB";

// The three CSS texts of one colour.
struct ThemeColorTexts {
    std::string hex;  // "#RRGGBBAA", components truncated
    std::string hsla; // "hsla(Hdeg, S%, L%, A)", alpha with two decimals
    std::string rgba; // "rgba(R, G, B, A)", components rounded, alpha on the 0-255 scale

    friend bool operator==(const ThemeColorTexts&, const ThemeColorTexts&) = default;
};

ThemeColorTexts convertColor(const DeviceRgba& color);

// A ThemeColor: {"hex","hsla","rgba"} for a colour, {"error"} when it could not be read.
nlohmann::ordered_json themeColorJson(const std::optional<DeviceRgba>& color);

} // namespace kelo
