#include "icons/rle24.h"

#include "support/icns_fixture.h"

#include <gtest/gtest.h>

namespace kelo {
namespace {

using test::Bytes;

TEST(Rle24, DecodesLiteralsAndRunsIntoPlanarColour) {
    struct Case {
        const char* label;
        Bytes data;
        std::size_t pixels;
        std::optional<Bytes> planar; // nullopt: must fail
    };
    const Case cases[] = {
        {"literals per channel", {0x01, 1, 2, 0x01, 3, 4, 0x01, 5, 6}, 2, Bytes{1, 2, 3, 4, 5, 6}},
        {"shortest run is three", {0x80, 9, 0x80, 8, 0x80, 7}, 3, Bytes{9, 9, 9, 8, 8, 8, 7, 7, 7}},
        {"a run may span channels", {0x83, 5}, 2, Bytes{5, 5, 5, 5, 5, 5}},
        {"trailing bytes are ignored", {0x83, 5, 0xFF, 0xFF}, 2, Bytes{5, 5, 5, 5, 5, 5}},
        {"empty data", {}, 1, std::nullopt},
        {"literal cut short", {0x02, 1, 2}, 1, std::nullopt},
        {"run without its value", {0x80}, 1, std::nullopt},
        {"too few values", {0x80, 1}, 2, std::nullopt},
        {"run past the picture", {0x84, 1}, 2, std::nullopt},
        {"literal past the picture", {0x03, 1, 2, 3, 4}, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Bytes planar;
        std::string error;
        const bool ok = decodeRle24(c.data, c.pixels, planar, &error);
        EXPECT_EQ(ok, c.planar.has_value());
        if (c.planar) {
            EXPECT_EQ(planar, *c.planar);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(Rle24, RoundTripsWhatAnIconEditorWrites) {
    for (const std::uint32_t size : {16u, 32u, 48u, 128u}) {
        SCOPED_TRACE(size);
        const Bytes planar = test::samplePlanarColour(size);
        Bytes decoded;
        ASSERT_TRUE(
            decodeRle24(test::packRle24(planar), std::size_t{size} * size, decoded, nullptr));
        EXPECT_EQ(decoded, planar);
    }
}

} // namespace
} // namespace kelo
