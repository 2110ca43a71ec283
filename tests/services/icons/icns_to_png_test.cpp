#include "icons/icns_to_png.h"

#include "support/allocation_probe.h"
#include "support/icns_fixture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <variant>

namespace kelo {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::IcnsBuilder;
using test::solidPng;
using test::TempFolder;

// The expected answer: these exact PNG bytes, a decoded RGBA picture, or an error text.
struct ExactPng {
    Bytes png;
};
struct RgbaPicture {
    std::uint32_t size;
    Bytes rgba;
};
struct ErrorStartingWith {
    std::string prefix;
};
struct ExactError {
    std::string text;
};
using Expected = std::variant<ExactPng, RgbaPicture, ErrorStartingWith, ExactError>;

Bytes rgbaFrom(std::uint32_t size) {
    const Bytes planar = test::samplePlanarColour(size);
    const Bytes mask = test::sampleMask(size);
    const std::size_t count = std::size_t{size} * size;
    Bytes rgba(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        rgba[4 * i] = planar[i];
        rgba[4 * i + 1] = planar[count + i];
        rgba[4 * i + 2] = planar[2 * count + i];
        rgba[4 * i + 3] = mask[i];
    }
    return rgba;
}

void expectAnswer(const IconConversion& answer, const Expected& expected) {
    if (const auto* png = std::get_if<ExactPng>(&expected)) {
        ASSERT_TRUE(answer.ok) << answer.text;
        EXPECT_EQ(test::fromBase64(answer.text), png->png);
    } else if (const auto* picture = std::get_if<RgbaPicture>(&expected)) {
        ASSERT_TRUE(answer.ok) << answer.text;
        const test::DecodedPng decoded = test::decodePng(test::fromBase64(answer.text));
        EXPECT_EQ(decoded.width, picture->size);
        EXPECT_EQ(decoded.height, picture->size);
        EXPECT_EQ(decoded.colourType, 6); // RGBA
        EXPECT_EQ(decoded.bitDepth, 8);
        EXPECT_TRUE(decoded.rgba == picture->rgba);
    } else if (const auto* prefix = std::get_if<ErrorStartingWith>(&expected)) {
        EXPECT_FALSE(answer.ok);
        EXPECT_TRUE(answer.text.starts_with(prefix->prefix)) << answer.text;
        EXPECT_GT(answer.text.size(), prefix->prefix.size()) << "no description after the prefix";
    } else {
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.text, std::get<ExactError>(expected).text);
    }
    if (answer.ok) {
        EXPECT_FALSE(answer.text.starts_with("data:"));
        EXPECT_EQ(answer.text.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(answer.text.size() % 4, 0u);
    }
}

TEST(IcnsToPng, ChoosesConvertsOrRefusesAsTheFileDemands) {
    const Bytes png16 = solidPng(16, 16, 1);
    const Bytes png32 = solidPng(32, 32, 2);
    const Bytes png64 = solidPng(64, 64, 3);
    const Bytes png64b = solidPng(64, 64, 4);
    const Bytes png128 = solidPng(128, 128, 5);
    const Bytes png256 = solidPng(256, 256, 6);
    const Bytes rle16 = test::packRle24(test::samplePlanarColour(16));
    const Bytes rle32 = test::packRle24(test::samplePlanarColour(32));
    Bytes rle128 = {0, 0, 0, 0}; // it32 data starts with four zero bytes
    const Bytes packed128 = test::packRle24(test::samplePlanarColour(128));
    rle128.insert(rle128.end(), packed128.begin(), packed128.end());
    const Bytes mask16 = test::sampleMask(16);
    const Bytes mask32 = test::sampleMask(32);
    const Bytes mask128 = test::sampleMask(128);
    const Bytes toc = {'i', 'c', '1', '2', 0, 0, 0, 16};

    const std::string getIcon = kIconFailed;
    const std::string readFailed = kReadFailed;
    struct Case {
        const char* label;
        Bytes file;
        Expected expected;
    };
    const Case cases[] = {
        {"ic12 preferred over earlier and bigger pictures",
         IcnsBuilder().add("ic07", png128).add("ic12", png64).add("ic13", png256).build(),
         ExactPng{png64}},
        {"fallback is the first in file order, not the nearest size",
         IcnsBuilder().add("ic08", png256).add("ic07", png128).build(), ExactPng{png256}},
        {"table of contents and version are ignored",
         IcnsBuilder().add("TOC ", toc).add("icnV", {0x42, 0, 0, 0}).add("icp5", png32).build(),
         ExactPng{png32}},
        {"the first of two ic12 elements",
         IcnsBuilder().add("ic12", png64).add("ic12", png64b).build(), ExactPng{png64}},
        {"is32 without its mask", IcnsBuilder().add("is32", rle16).build(), ExactError{kNoIcons}},
        {"is32 with s8mk", IcnsBuilder().add("is32", rle16).add("s8mk", mask16).build(),
         RgbaPicture{16, rgbaFrom(16)}},
        {"mask before its colour", IcnsBuilder().add("s8mk", mask16).add("is32", rle16).build(),
         RgbaPicture{16, rgbaFrom(16)}},
        {"colour without mask is skipped for a later picture",
         IcnsBuilder().add("il32", rle32).add("icp4", png16).build(), ExactPng{png16}},
        {"il32 with l8mk before a PNG",
         IcnsBuilder().add("il32", rle32).add("l8mk", mask32).add("ic07", png128).build(),
         RgbaPicture{32, rgbaFrom(32)}},
        {"it32 with its zero prefix",
         IcnsBuilder().add("t8mk", mask128).add("it32", rle128).build(),
         RgbaPicture{128, rgbaFrom(128)}},
        {"it32 without the zero prefix",
         IcnsBuilder().add("it32", packed128).add("t8mk", mask128).build(),
         RgbaPicture{128, rgbaFrom(128)}},
        {"only masks", IcnsBuilder().add("s8mk", mask16).add("l8mk", mask32).build(),
         ExactError{kNoIcons}},
        {"no elements", IcnsBuilder().build(), ExactError{kNoIcons}},
        {"total length below 8 means no elements",
         IcnsBuilder().add("ic12", png64).buildClaiming(3), ExactError{kNoIcons}},
        {"bytes after the total length are not read",
         [&] {
             Bytes file = IcnsBuilder().add("ic07", png128).add("ic12", png64).build();
             const auto claimed = static_cast<std::uint32_t>(8 + 8 + png128.size());
             file[4] = static_cast<std::uint8_t>(claimed >> 24);
             file[5] = static_cast<std::uint8_t>(claimed >> 16);
             file[6] = static_cast<std::uint8_t>(claimed >> 8);
             file[7] = static_cast<std::uint8_t>(claimed);
             file.push_back(0xEE); // and garbage past the elements does not matter either
             return file;
         }(),
         ExactPng{png128}},
        {"JPEG 2000 in ic12", IcnsBuilder().add("ic12", test::jpeg2000Data()).build(),
         ErrorStartingWith{getIcon}},
        {"128-pixel PNG in ic12", IcnsBuilder().add("ic12", png128).build(),
         ErrorStartingWith{getIcon}},
        {"a broken ic12 is not replaced by a good picture",
         IcnsBuilder().add("ic07", png128).add("ic12", png16).build(), ErrorStartingWith{getIcon}},
        {"a broken first picture is not replaced by a later one",
         IcnsBuilder().add("ic08", png128).add("ic07", png128).build(), ErrorStartingWith{getIcon}},
        {"empty PNG element", IcnsBuilder().add("ic12", {}).build(), ErrorStartingWith{getIcon}},
        {"PNG element holding colour data", IcnsBuilder().add("ic12", rle16).build(),
         ErrorStartingWith{getIcon}},
        {"mask of the wrong size", IcnsBuilder().add("is32", rle16).add("s8mk", mask32).build(),
         ErrorStartingWith{getIcon}},
        {"colour data cut short",
         IcnsBuilder()
             .add("is32", Bytes(rle16.begin(), rle16.begin() + 40))
             .add("s8mk", mask16)
             .build(),
         ErrorStartingWith{getIcon}},
        {"not an ICNS file", png64, ErrorStartingWith{readFailed}},
        {"empty file", {}, ErrorStartingWith{readFailed}},
        {"magic only", test::toBytes("icns"), ErrorStartingWith{readFailed}},
        {"header claims more than the file holds",
         IcnsBuilder().add("ic12", png64).buildClaiming(0xFFFFFFFF), ErrorStartingWith{readFailed}},
        {"element header cut short",
         [&] {
             Bytes file = IcnsBuilder().add("ic12", png64).build();
             file.resize(file.size() - png64.size() - 3);
             return file;
         }(),
         ErrorStartingWith{readFailed}},
        {"element longer than the file",
         IcnsBuilder().add("ic07", png128).addHeaderOnly("ic12", 0xFFFFFFFF).build(),
         ErrorStartingWith{readFailed}},
        {"element length below 8",
         IcnsBuilder().add("ic07", png128).addHeaderOnly("ic12", 7).build(),
         ErrorStartingWith{readFailed}},
        {"zero element length would loop for ever",
         IcnsBuilder().addHeaderOnly("icp4", 0).add("ic07", png128).build(),
         ErrorStartingWith{readFailed}},
    };
    TempFolder temp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path file = temp.file("icon.icns", test::toString(c.file));
        expectAnswer(icnsFileToPngBase64(file), c.expected);
        // The same answer for the bytes in memory.
        expectAnswer(icnsToPngBase64(MemoryByteSource(c.file)), c.expected);
    }
}

TEST(IcnsToPng, NeverAllocatesMoreThanTheFileHolds) {
    const Bytes png64 = solidPng(64, 64);
    const Bytes lying[] = {
        IcnsBuilder().add("ic12", png64).buildClaiming(0xFFFFFFF0),
        IcnsBuilder().addHeaderOnly("ic12", 0xFFFFFFF0).build(),
        IcnsBuilder().add("is32", {}).addHeaderOnly("s8mk", 0xFFFFFFF0).build(),
        IcnsBuilder().add("ic12", png64).build(),
    };
    TempFolder temp;
    for (const Bytes& file : lying) {
        const fs::path path = temp.file("lying.icns", test::toString(file));
        test::AllocationProbe probe;
        icnsFileToPngBase64(path);
        // The read buffer, the one chosen element and the answer text.
        EXPECT_LE(probe.largest(), 8 * 1024 + 2 * file.size());
    }
}

TEST(IcnsToPng, RefusesAnElementTooLargeForAnyPicture) {
    // The file really holds the gigabyte its element claims, as a sparse file costs nothing.
    constexpr std::uint32_t kGigabyte = 1u << 30;
    TempFolder temp;
    const fs::path path = temp.file(
        "huge.icns", test::toString(IcnsBuilder().addHeaderOnly("ic10", kGigabyte).build()));
    fs::resize_file(path, 8 + std::uintmax_t{kGigabyte});
    test::AllocationProbe probe;
    const IconConversion answer = icnsFileToPngBase64(path);
    EXPECT_EQ(answer.text,
              std::string(kIconFailed) + "element 'ic10' is too large (1073741816 bytes)");
    EXPECT_LE(probe.largest(), 64u * 1024);
}

TEST(IcnsToPng, ReportsFilesThatCannotBeOpenedOrRead) {
    TempFolder temp;
    const auto answer = [](const fs::path& path) { return icnsFileToPngBase64(path); };

    const IconConversion missing = answer(temp.path() / "missing.icns");
    EXPECT_EQ(missing.text, std::string(kOpenFailed) + "No such file or directory");

    const fs::path dangling = temp.path() / "dangling.icns";
    fs::create_symlink(temp.path() / "gone.icns", dangling);
    EXPECT_TRUE(answer(dangling).text.starts_with(kOpenFailed));

    // A NUL would cut the path short and name another, existing file.
    const fs::path real = temp.file("real.icns", test::toString(IcnsBuilder().build()));
    EXPECT_EQ(answer(real.string() + std::string("\0.png", 5)).text,
              std::string(kOpenFailed) + "the path contains a NUL character");

    // A FIFO without a writer answers at once instead of waiting for one.
    const fs::path fifo = temp.path() / "fifo.icns";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(answer(fifo).text, std::string(kOpenFailed) + "not a regular file");

    // A folder opens, but cannot be read.
    const fs::path folder = temp.folder("Folder.icns");
    EXPECT_EQ(answer(folder).text, std::string(kReadFailed) + "Is a directory");

    const fs::path pngNamedIcns = temp.file("Disguised.icns", test::toString(solidPng(64, 64)));
    const IconConversion disguised = answer(pngNamedIcns);
    EXPECT_FALSE(disguised.ok);
    EXPECT_TRUE(disguised.text.starts_with(kReadFailed)) << disguised.text;
}

} // namespace
} // namespace kelo
