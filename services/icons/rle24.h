#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kelo {

// Decodes ICNS 24-bit colour data: the red values of all pixels, then green, then blue, packed
// as runs (a byte below 0x80 announces that many plus one literal bytes; a byte from 0x80 up
// repeats the next byte that many minus 125 times). Gives 3 * pixelCount planar values, or
// nothing and the reason in `error` when the data ends early or a run overshoots.
// Trailing bytes after the last value are ignored.
bool decodeRle24(std::span<const std::uint8_t> data, std::size_t pixelCount,
                 std::vector<std::uint8_t>& planar, std::string* error);

} // namespace kelo
