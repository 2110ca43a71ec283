#include "icns_fixture.h"

#include <png.h>

#include <cstring>
#include <stdexcept>

namespace kelo::test {

namespace {

void appendBigEndian32(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 24));
    out.push_back(static_cast<std::uint8_t>(value >> 16));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void appendType(Bytes& out, std::string_view type) {
    for (char c : type)
        out.push_back(static_cast<std::uint8_t>(c));
}

} // namespace

IcnsBuilder& IcnsBuilder::add(std::string_view type, const Bytes& data) {
    appendType(elements_, type);
    appendBigEndian32(elements_, static_cast<std::uint32_t>(data.size() + 8));
    elements_.insert(elements_.end(), data.begin(), data.end());
    return *this;
}

IcnsBuilder& IcnsBuilder::addHeaderOnly(std::string_view type, std::uint32_t length) {
    appendType(elements_, type);
    appendBigEndian32(elements_, length);
    return *this;
}

Bytes IcnsBuilder::build() const {
    return buildClaiming(static_cast<std::uint32_t>(elements_.size() + 8));
}

Bytes IcnsBuilder::buildClaiming(std::uint32_t totalLength) const {
    Bytes file;
    appendType(file, "icns");
    appendBigEndian32(file, totalLength);
    file.insert(file.end(), elements_.begin(), elements_.end());
    return file;
}

Bytes solidPng(std::uint32_t width, std::uint32_t height, std::uint8_t seed) {
    Bytes rgba(std::size_t{width} * height * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = seed;
        rgba[i + 1] = static_cast<std::uint8_t>(seed + 40);
        rgba[i + 2] = static_cast<std::uint8_t>(seed + 80);
        rgba[i + 3] = 255;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    Bytes png(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr))
        throw std::runtime_error("fixture PNG does not encode");
    png.resize(size);
    return png;
}

Bytes jpeg2000Data() {
    Bytes data{0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
    for (int i = 0; i < 64; ++i)
        data.push_back(static_cast<std::uint8_t>(i));
    return data;
}

Bytes packRle24(const Bytes& planar) {
    Bytes out;
    const std::size_t channelLength = planar.size() / 3;
    for (std::size_t channel = 0; channel < 3; ++channel) {
        const std::uint8_t* values = planar.data() + channel * channelLength;
        std::size_t i = 0;
        while (i < channelLength) {
            std::size_t run = 1;
            while (i + run < channelLength && run < 130 && values[i + run] == values[i])
                ++run;
            if (run >= 3) {
                out.push_back(static_cast<std::uint8_t>(run + 125));
                out.push_back(values[i]);
                i += run;
                continue;
            }
            std::size_t literal = 0;
            while (i + literal < channelLength && literal < 128) {
                const std::size_t at = i + literal;
                if (at + 2 < channelLength && values[at] == values[at + 1] &&
                    values[at] == values[at + 2])
                    break;
                ++literal;
            }
            out.push_back(static_cast<std::uint8_t>(literal - 1));
            out.insert(out.end(), values + i, values + i + literal);
            i += literal;
        }
    }
    return out;
}

Bytes samplePlanarColour(std::uint32_t pixels) {
    const std::size_t count = std::size_t{pixels} * pixels;
    Bytes planar(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t x = i % pixels;
        const std::size_t y = i / pixels;
        planar[i] = static_cast<std::uint8_t>(x < pixels / 2 ? 200 : x * 7); // red: a long run
        planar[count + i] = static_cast<std::uint8_t>(y * 13);               // green: rows
        planar[2 * count + i] = static_cast<std::uint8_t>((x * 31 + y * 17) & 0xFF); // blue: noise
    }
    return planar;
}

Bytes sampleMask(std::uint32_t pixels) {
    const std::size_t count = std::size_t{pixels} * pixels;
    Bytes mask(count);
    for (std::size_t i = 0; i < count; ++i)
        mask[i] = static_cast<std::uint8_t>(i % 3 == 0 ? 0 : 255 - (i & 0x7F));
    return mask;
}

DecodedPng decodePng(const Bytes& png) {
    DecodedPng decoded;
    if (png.size() >= 26) {
        decoded.bitDepth = png[24];
        decoded.colourType = png[25];
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        throw std::runtime_error(std::string("not a PNG: ") + image.message);
    image.format = PNG_FORMAT_RGBA;
    decoded.width = image.width;
    decoded.height = image.height;
    decoded.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr))
        throw std::runtime_error(std::string("PNG does not decode: ") + image.message);
    return decoded;
}

Bytes fromBase64(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    };
    if (text.size() % 4 != 0)
        throw std::runtime_error("base64 length is not a multiple of 4");
    Bytes out;
    std::uint32_t group = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=')
            break;
        const int v = value(c);
        if (v < 0)
            throw std::runtime_error("not a base64 character");
        group = (group << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>((group >> bits) & 0xFF));
        }
    }
    return out;
}

Bytes toBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

std::string toString(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

} // namespace kelo::test
