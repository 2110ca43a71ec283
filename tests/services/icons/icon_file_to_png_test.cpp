#include "icons/icon_file_to_png.h"

#include "icons/icon_file_limits.h"
#include "support/icns_fixture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zlib.h>

namespace kelo {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::TempFolder;

// The pixel at (x, y) of a decoded picture as 0xRRGGBBAA.
std::uint32_t pixel(const test::DecodedPng& png, std::uint32_t x, std::uint32_t y) {
    const std::size_t at = (std::size_t{y} * png.width + x) * 4;
    return (std::uint32_t{png.rgba[at]} << 24) | (std::uint32_t{png.rgba[at + 1]} << 16) |
           (std::uint32_t{png.rgba[at + 2]} << 8) | png.rgba[at + 3];
}

test::DecodedPng converted(const fs::path& file) {
    const IconConversion answer = iconFileToPngBase64(file);
    EXPECT_TRUE(answer.ok) << answer.text;
    return answer.ok ? test::decodePng(test::fromBase64(answer.text)) : test::DecodedPng{};
}

std::string gzipped(const std::string& text) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A red bar twice as high as wide, with a blue square in its lower half.
const std::string kSvg = R"(<?xml version="1.0"?>
<!-- drawn by hand -->
<svg xmlns="http://www.w3.org/2000/svg" width="10" height="20" viewBox="0 0 10 20">
  <rect width="10" height="20" fill="#ff0000"/>
  <rect y="10" width="10" height="10" fill="#0000ff"/>
</svg>
)";

TEST(IconFileToPng, HandsAPngOverAsItIs) {
    TempFolder temp;
    const Bytes png = test::solidPng(48, 48, 7);
    const fs::path file = temp.file("app.png", test::toString(png));
    const IconConversion answer = iconFileToPngBase64(file);
    ASSERT_TRUE(answer.ok) << answer.text;
    EXPECT_EQ(test::fromBase64(answer.text), png);
    // Whatever the file is called.
    const fs::path named = temp.file("app.icns", test::toString(png));
    EXPECT_EQ(iconFileToPngBase64(named), answer);
}

TEST(IconFileToPng, DrawsSvgAt64PixelsKeepingItsProportions) {
    TempFolder temp;
    for (const auto& [name, content] :
         {std::pair{"app.svg", kSvg}, std::pair{"app.svgz", gzipped(kSvg)},
          std::pair{"no-extension", "\xEF\xBB\xBF" + kSvg}}) {
        SCOPED_TRACE(name);
        const test::DecodedPng png = converted(temp.file(name, content));
        ASSERT_EQ(png.width, 64u);
        ASSERT_EQ(png.height, 64u);
        // 32 pixels wide, centred: transparent at the sides.
        EXPECT_EQ(pixel(png, 2, 32) & 0xFF, 0u);
        EXPECT_EQ(pixel(png, 61, 32) & 0xFF, 0u);
        EXPECT_EQ(pixel(png, 32, 10), 0xFF0000FFu);
        EXPECT_EQ(pixel(png, 32, 50), 0x0000FFFFu);
    }
}

TEST(IconFileToPng, ConvertsXpm) {
    TempFolder temp;
    const fs::path file = temp.file("app.xpm", "/* XPM */\n"
                                               "static char * app_xpm[] = {\n"
                                               "\"2 2 2 1\",\n"
                                               "\"  c None\",\n"
                                               "\". c #00FF00\",\n"
                                               "\". \",\n"
                                               "\" .\"};\n");
    const test::DecodedPng png = converted(file);
    ASSERT_EQ(png.width, 2u);
    ASSERT_EQ(png.height, 2u);
    EXPECT_EQ(pixel(png, 0, 0), 0x00FF00FFu);
    EXPECT_EQ(pixel(png, 1, 0) & 0xFF, 0u);
    EXPECT_EQ(pixel(png, 1, 1), 0x00FF00FFu);
}

TEST(IconFileToPng, StillConvertsIcns) {
    TempFolder temp;
    const Bytes png = test::solidPng(64, 64, 3);
    const fs::path file =
        temp.file("AppIcon.icns", test::toString(test::IcnsBuilder().add("ic12", png).build()));
    const IconConversion answer = iconFileToPngBase64(file);
    ASSERT_TRUE(answer.ok) << answer.text;
    EXPECT_EQ(test::fromBase64(answer.text), png);
}

TEST(IconFileToPng, RefusesWhatIsNoUsableIcon) {
    TempFolder temp;
    const std::string iconFailed = kIconFailed;
    const std::string readFailed = kReadFailed;
    // Larger than the limit: a valid PNG followed by padding.
    std::string large = test::toString(test::solidPng(8, 8));
    large.resize(kMaxIconFileBytes + 1, '\0');
    const fs::path sparse = temp.path() / "huge.icns";
    test::writeFile(sparse, "icns");
    fs::resize_file(sparse, kMaxIcnsFileBytes + 1);
    std::string brokenPng = test::toString(test::solidPng(8, 8));
    brokenPng[12] = 'X'; // the IHDR type
    const fs::path fifo = temp.path() / "fifo.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    struct Case {
        const char* label;
        fs::path file;
        std::string errorStart;
    };
    const Case cases[] = {
        {"over the size limit", temp.file("large.png", large), kIconTooLarge},
        {"ICNS over its size limit", sparse, kIconTooLarge},
        {"a broken PNG header", temp.file("broken.png", brokenPng), iconFailed},
        {"SVG that does not parse", temp.file("broken.svg", "<svg><rect</svg"), iconFailed},
        {"gzip that is no SVG", temp.file("data.svgz", gzipped("just text")), readFailed},
        {"broken gzip", temp.file("cut.svgz", gzipped(kSvg).substr(0, 40)), readFailed},
        {"XPM claiming a huge picture",
         temp.file("bomb.xpm", "/* XPM */\nstatic char * x[] = {\n\"100000 100000 1 1\",\n"),
         iconFailed},
        {"XPM without values", temp.file("empty.xpm", "/* XPM */\n"), iconFailed},
        {"JPEG", temp.file("photo.jpg", "\xFF\xD8\xFF\xE0 JFIF"), readFailed},
        {"text", temp.file("notes.txt", "hello"), readFailed},
        {"empty", temp.file("empty.png", ""), readFailed},
        {"a folder", temp.folder("folder.png"), readFailed + "Is a directory"},
        {"a FIFO", fifo, std::string(kOpenFailed) + "not a regular file"},
        {"missing", temp.path() / "missing.png",
         std::string(kOpenFailed) + "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const IconConversion answer = iconFileToPngBase64(c.file);
        EXPECT_FALSE(answer.ok);
        EXPECT_TRUE(answer.text.starts_with(c.errorStart)) << answer.text;
    }
}

} // namespace
} // namespace kelo
