#include "icons/icns_types.h"

namespace kelo {

namespace {
constexpr IcnsType rle(std::string_view code, std::uint32_t pixels, std::string_view mask) {
    return {icnsTypeCode(code), IcnsEncoding::Rle24, pixels, icnsTypeCode(mask)};
}
constexpr IcnsType mask(std::string_view code, std::uint32_t pixels) {
    return {icnsTypeCode(code), IcnsEncoding::Mask8, pixels, 0};
}
constexpr IcnsType png(std::string_view code, std::uint32_t pixels) {
    return {icnsTypeCode(code), IcnsEncoding::Png, pixels, 0};
}

// Pixel sizes are of the stored picture: ic11 is 32 pixels shown at 16 on double density.
constexpr std::array<IcnsType, kIcnsTypeCount> kTypes{
    rle("is32", 16, "s8mk"), mask("s8mk", 16), rle("il32", 32, "l8mk"),  mask("l8mk", 32),
    rle("ih32", 48, "h8mk"), mask("h8mk", 48), rle("it32", 128, "t8mk"), mask("t8mk", 128),
    png("icp4", 16),         png("ic11", 32),  png("icp5", 32),          png("ic12", 64),
    png("icp6", 64),         png("ic07", 128), png("ic13", 256),         png("ic08", 256),
    png("ic14", 512),        png("ic09", 512), png("ic10", 1024),
};
} // namespace

std::string icnsTypeName(IcnsTypeCode code) {
    std::string name(4, ' ');
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<char>((code >> (8 * (3 - i))) & 0xFF);
        name[static_cast<std::size_t>(i)] = (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return name;
}

const std::array<IcnsType, kIcnsTypeCount>& icnsTypes() {
    return kTypes;
}

std::optional<std::size_t> icnsTypeIndex(IcnsTypeCode code) {
    for (std::size_t i = 0; i < kTypes.size(); ++i)
        if (kTypes[i].code == code)
            return i;
    return std::nullopt;
}

} // namespace kelo
