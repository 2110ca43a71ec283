#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kelo {

// A PNG of 8-bit RGBA pixels (colour type 6), rows top to bottom, four bytes per pixel.
std::optional<std::vector<std::uint8_t>> encodeRgbaPng(std::uint32_t width, std::uint32_t height,
                                                       std::span<const std::uint8_t> rgba,
                                                       std::string* error);

} // namespace kelo
