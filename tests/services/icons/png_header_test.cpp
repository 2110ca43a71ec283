#include "icons/png_header.h"

#include "support/icns_fixture.h"

#include <gtest/gtest.h>

namespace kelo {
namespace {

using test::Bytes;

TEST(PngHeader, ReadsTheSizeAndRefusesDamagedHeaders) {
    const Bytes good = test::solidPng(64, 32);
    const auto changed = [&](std::size_t at, std::uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    struct Case {
        const char* label;
        Bytes png;
        bool ok;
    };
    const Case cases[] = {
        {"libpng output", good, true},
        {"header only, no image data", Bytes(good.begin(), good.begin() + 33), true},
        {"empty", {}, false},
        {"signature only", Bytes(good.begin(), good.begin() + 8), false},
        {"cut inside IHDR", Bytes(good.begin(), good.begin() + 30), false},
        {"bad signature", changed(1, 'Q'), false},
        {"first chunk not IHDR", changed(12, 'X'), false},
        {"width changed, CRC not", changed(19, 65), false},
        {"CRC damaged", changed(30, static_cast<std::uint8_t>(good[30] ^ 1)), false},
        {"JPEG data", test::toBytes("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string error;
        const auto size = readPngHeader(c.png, &error);
        EXPECT_EQ(size.has_value(), c.ok) << error;
        if (size) {
            EXPECT_EQ(size->width, 64u);
            EXPECT_EQ(size->height, 32u);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

} // namespace
} // namespace kelo
