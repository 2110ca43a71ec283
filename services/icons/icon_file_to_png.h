#pragma once

#include "icons/icns_to_png.h"

#include <filesystem>

namespace kelo {

inline constexpr const char* kIconTooLarge = "Icon file too large: ";

// SVG icons are drawn this size.
inline constexpr int kSvgIconPixels = 64;

// An application icon file as base64 PNG, whatever kind it is: ICNS as icnsFileToPngBase64
// gives it, PNG as it is, SVG (also gzip-compressed) drawn at 64 pixels, XPM converted. Files
// of another kind fail as a bad ICNS file does, as do files over the size limits.
IconConversion iconFileToPngBase64(const std::filesystem::path& file);

} // namespace kelo
