#include "icons/icns_picture.h"

#include "icons/png_encoder.h"
#include "icons/png_header.h"
#include "icons/rle24.h"

#include <algorithm>
#include <array>

namespace kelo {

namespace {

constexpr std::array<std::uint8_t, 12> kJpeg2000Signature{0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50,
                                                          0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
const IcnsTypeCode kIt32 = icnsTypeCode("it32");

std::optional<std::vector<std::uint8_t>> fail(std::string* error, std::string reason) {
    if (error)
        *error = std::move(reason);
    return std::nullopt;
}

// Far above any real picture (a 1024-pixel PNG is a few MiB): the data is read whole, so a
// file that claims more would cost that much memory.
constexpr std::uint64_t kMaxElementBytes = 32 * 1024 * 1024;

// The element's data; the index has checked that it lies within the source.
std::optional<std::vector<std::uint8_t>> readData(const ByteSource& source,
                                                  const IcnsElement& element, std::string* error) {
    if (element.dataLength > kMaxElementBytes)
        return fail(error, "element '" + icnsTypeName(element.type) + "' is too large (" +
                               std::to_string(element.dataLength) + " bytes)");
    std::vector<std::uint8_t> data(element.dataLength);
    const auto got = source.readAt(element.dataOffset, data, error);
    if (!got)
        return std::nullopt;
    if (*got != data.size())
        return fail(error,
                    "unexpected end of file in element '" + icnsTypeName(element.type) + "'");
    return data;
}

std::optional<std::vector<std::uint8_t>> checkedPng(std::vector<std::uint8_t> data,
                                                    const IcnsType& type, std::string* error) {
    if (data.size() >= kJpeg2000Signature.size() &&
        std::equal(kJpeg2000Signature.begin(), kJpeg2000Signature.end(), data.begin()))
        return fail(error, "element '" + icnsTypeName(type.code) +
                               "' holds JPEG 2000 data, which is not supported");
    std::string reason;
    const auto size = readPngHeader(data, &reason);
    if (!size)
        return fail(error, "element '" + icnsTypeName(type.code) + "': " + reason);
    if (size->width != type.pixels || size->height != type.pixels)
        return fail(error, "element '" + icnsTypeName(type.code) + "' holds a " +
                               std::to_string(size->width) + "x" + std::to_string(size->height) +
                               " PNG instead of " + std::to_string(type.pixels) + "x" +
                               std::to_string(type.pixels));
    return data;
}

std::optional<std::vector<std::uint8_t>> decodedRgbaPng(const std::vector<std::uint8_t>& colour,
                                                        const std::vector<std::uint8_t>& mask,
                                                        const IcnsType& type, std::string* error) {
    const std::size_t pixelCount = std::size_t{type.pixels} * type.pixels;
    std::span<const std::uint8_t> packed = colour;
    // 128-pixel colour data starts with four zero bytes before the runs.
    if (type.code == kIt32 && packed.size() >= 4 &&
        std::all_of(packed.begin(), packed.begin() + 4, [](std::uint8_t b) { return b == 0; }))
        packed = packed.subspan(4);
    std::vector<std::uint8_t> planar;
    std::string reason;
    if (!decodeRle24(packed, pixelCount, planar, &reason))
        return fail(error, "element '" + icnsTypeName(type.code) + "': " + reason);
    if (mask.size() != pixelCount)
        return fail(error, "mask '" + icnsTypeName(type.mask) + "' holds " +
                               std::to_string(mask.size()) + " values instead of " +
                               std::to_string(pixelCount));
    std::vector<std::uint8_t> rgba(pixelCount * 4);
    for (std::size_t i = 0; i < pixelCount; ++i) {
        rgba[4 * i] = planar[i];
        rgba[4 * i + 1] = planar[pixelCount + i];
        rgba[4 * i + 2] = planar[2 * pixelCount + i];
        rgba[4 * i + 3] = mask[i];
    }
    return encodeRgbaPng(type.pixels, type.pixels, rgba, error);
}

} // namespace

std::optional<std::vector<std::uint8_t>> icnsPictureAsPng(const ByteSource& source,
                                                          const IcnsIndex& index,
                                                          const IcnsElement& picture,
                                                          std::string* error) {
    const auto typeIndex = icnsTypeIndex(picture.type);
    if (!typeIndex)
        return fail(error, "element '" + icnsTypeName(picture.type) + "' is not a picture");
    const IcnsType& type = icnsTypes()[*typeIndex];
    auto data = readData(source, picture, error);
    if (!data)
        return std::nullopt;
    switch (type.encoding) {
    case IcnsEncoding::Png:
        return checkedPng(std::move(*data), type, error);
    case IcnsEncoding::Rle24: {
        const auto& maskElement = index.element(type.mask);
        if (!maskElement)
            return fail(error, "element '" + icnsTypeName(type.code) + "' has no mask");
        const auto mask = readData(source, *maskElement, error);
        if (!mask)
            return std::nullopt;
        return decodedRgbaPng(*data, *mask, type, error);
    }
    case IcnsEncoding::Mask8:
        break;
    }
    return fail(error, "element '" + icnsTypeName(type.code) + "' is a mask, not a picture");
}

} // namespace kelo
