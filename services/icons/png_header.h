#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kelo {

struct PngSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The size from a PNG's signature and IHDR chunk (length, type, CRC and fields checked), or
// nullopt with the reason in `error`. Nothing past the header is looked at.
std::optional<PngSize> readPngHeader(std::span<const std::uint8_t> png, std::string* error);

} // namespace kelo
