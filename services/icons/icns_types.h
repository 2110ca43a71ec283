#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelo {

// A four-character ICNS type code as its big-endian number ("ic12" is 0x69633132).
using IcnsTypeCode = std::uint32_t;

constexpr IcnsTypeCode icnsTypeCode(std::string_view fourChars) {
    IcnsTypeCode code = 0;
    for (char c : fourChars.substr(0, 4))
        code = (code << 8) | static_cast<std::uint8_t>(c);
    return code;
}

std::string icnsTypeName(IcnsTypeCode code);

enum class IcnsEncoding {
    Png,   // PNG data (JPEG 2000 in some old files)
    Rle24, // run-length encoded 24-bit colour, paired with an 8-bit mask
    Mask8, // 8-bit mask only
};

struct IcnsType {
    IcnsTypeCode code;
    IcnsEncoding encoding;
    std::uint32_t pixels; // width and height
    IcnsTypeCode mask;    // the mask a 24-bit colour picture needs; 0 otherwise
};

// The picture types worth reading; every other element (table of contents, version...) is ignored.
inline constexpr std::size_t kIcnsTypeCount = 19;
const std::array<IcnsType, kIcnsTypeCount>& icnsTypes();
std::optional<std::size_t> icnsTypeIndex(IcnsTypeCode code);

inline constexpr IcnsTypeCode kPreferredIcnsType = icnsTypeCode("ic12");

} // namespace kelo
