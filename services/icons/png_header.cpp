#include "icons/png_header.h"

#include <zlib.h>

#include <array>
#include <cstring>

namespace kelo {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kIhdrDataLength = 13;
// Signature, chunk length and type, IHDR fields, CRC.
constexpr std::size_t kHeaderBytes = 8 + 8 + kIhdrDataLength + 4;

std::uint32_t bigEndian32(const std::uint8_t* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

bool validDepthForColourType(std::uint8_t depth, std::uint8_t colourType) {
    switch (colourType) {
    case 0:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

std::optional<PngSize> fail(std::string* error, const char* reason) {
    if (error)
        *error = reason;
    return std::nullopt;
}

} // namespace

std::optional<PngSize> readPngHeader(std::span<const std::uint8_t> png, std::string* error) {
    if (png.size() < kSignature.size() ||
        std::memcmp(png.data(), kSignature.data(), kSignature.size()) != 0)
        return fail(error, "the picture is not PNG data (no PNG signature)");
    if (png.size() < kHeaderBytes)
        return fail(error, "the PNG data ends inside its header");
    const std::uint8_t* chunk = png.data() + kSignature.size();
    if (bigEndian32(chunk) != kIhdrDataLength || std::memcmp(chunk + 4, "IHDR", 4) != 0)
        return fail(error, "the PNG data does not start with an IHDR chunk");
    const std::uint8_t* fields = chunk + 8;
    const auto computed = static_cast<std::uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), chunk + 4, static_cast<uInt>(4 + kIhdrDataLength)));
    if (computed != bigEndian32(fields + kIhdrDataLength))
        return fail(error, "the PNG header is damaged (CRC mismatch)");
    const PngSize size{bigEndian32(fields), bigEndian32(fields + 4)};
    if (size.width == 0 || size.height == 0 || size.width > 0x7FFFFFFFu ||
        size.height > 0x7FFFFFFFu)
        return fail(error, "the PNG header gives an invalid size");
    if (!validDepthForColourType(fields[8], fields[9]) || fields[10] != 0 || fields[11] != 0 ||
        fields[12] > 1)
        return fail(error, "the PNG header gives an invalid pixel format");
    return size;
}

} // namespace kelo
