#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kelo {

// RFC 4648 base64: standard alphabet, "=" padding, no line breaks.
std::string base64Encode(std::span<const std::uint8_t> bytes);

} // namespace kelo
