#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelo::test {

using Bytes = std::vector<std::uint8_t>;

// Assembles an ICNS file: "icns", the total length, then each element with its header.
class IcnsBuilder {
public:
    IcnsBuilder& add(std::string_view type, const Bytes& data);
    // A raw element header claiming `length` (header included) without data behind it.
    IcnsBuilder& addHeaderOnly(std::string_view type, std::uint32_t length);
    Bytes build() const;
    // The same, but with the file header's length field set to `totalLength`.
    Bytes buildClaiming(std::uint32_t totalLength) const;

private:
    Bytes elements_;
};

// A PNG of width x height pixels, every pixel the same RGBA value (encoded with libpng).
Bytes solidPng(std::uint32_t width, std::uint32_t height, std::uint8_t seed = 0);

// The twelve-byte JPEG 2000 signature followed by some bytes.
Bytes jpeg2000Data();

// Packs planar 24-bit colour (all red, then green, then blue) the way icon editors do:
// each channel on its own, runs of three or more as runs, the rest as literals.
Bytes packRle24(const Bytes& planar);

// A picture whose channels vary (so runs and literals both occur), as planar colour and as mask.
Bytes samplePlanarColour(std::uint32_t pixels);
Bytes sampleMask(std::uint32_t pixels);

struct DecodedPng {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int colourType = -1; // from IHDR
    int bitDepth = -1;
    Bytes rgba;
};
// Decodes with libpng, independent of the code under test.
DecodedPng decodePng(const Bytes& png);

Bytes fromBase64(std::string_view text);
Bytes toBytes(std::string_view text);
std::string toString(const Bytes& bytes);

} // namespace kelo::test
