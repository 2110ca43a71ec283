#pragma once

#include "common/byte_source.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace kelo {

// Base64 PNG text, or the error text the command answers with.
struct IconConversion {
    bool ok = false;
    std::string text;

    friend bool operator==(const IconConversion&, const IconConversion&) = default;
};

inline constexpr const char* kOpenFailed = "Failed to open file: ";
inline constexpr const char* kReadFailed = "Failed to read ICNS file: ";
inline constexpr const char* kIconFailed = "Failed to get icon: ";
inline constexpr const char* kNoIcons = "No icons found in ICNS file";

// One picture of an ICNS file as base64 PNG (no "data:" prefix, no line breaks).
IconConversion icnsFileToPngBase64(const std::filesystem::path& icnsFile);

// The same for ICNS data already at hand.
IconConversion icnsToPngBase64(const ByteSource& icns);

} // namespace kelo
