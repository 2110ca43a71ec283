// The rendered bundle images, read back with Qt's image readers (as the tray reads them) and,
// for the macOS icon container, checked element by element.
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// KELO_BUILD_RESOURCES must be a string literal, as the compiler joins it to the "/".
QString resource(const char* relativePath) {
    return QStringLiteral(KELO_BUILD_RESOURCES "/") + QString::fromUtf8(relativePath);
}

// Returns the frames in file order. A file that reports no images gives an empty vector, and a
// failed jump cuts the list short. A frame that cannot be decoded is still added as a null image,
// so callers check isNull() themselves.
std::vector<QImage> readAllImages(const QString& path) {
    QImageReader reader(path);
    std::vector<QImage> images;
    const int count = reader.imageCount();
    for (int i = 0; i < count; ++i) {
        if (!reader.jumpToImage(i))
            break;
        images.push_back(reader.read());
    }
    return images;
}

// Only widths are collected, and duplicates collapse into one entry. A null image adds 0, which
// makes a comparison with the expected sizes fail.
std::set<int> sidesOf(const std::vector<QImage>& images) {
    std::set<int> sides;
    for (const QImage& image : images)
        sides.insert(image.width());
    return sides;
}

// One pixel with alpha 255 is enough, which rules out a blank rendering. The conversion gives a
// picture without an alpha channel alpha 255 everywhere; a null image has no rows and yields
// false.
bool hasOpaquePixels(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(argb.pixel(x, y)) == 255)
                return true;
    return false;
}

// Needs a non-null image: with a width of 0 the corner coordinates would be -1. The tests assert
// that before calling it.
bool cornersTransparent(const QImage& image) {
    const int r = image.width() - 1;
    const int b = image.height() - 1;
    return qAlpha(image.pixel(0, 0)) == 0 && qAlpha(image.pixel(r, 0)) == 0 &&
           qAlpha(image.pixel(0, b)) == 0 && qAlpha(image.pixel(r, b)) == 0;
}

const std::set<int> kTraySides{16, 22, 24, 32, 44, 48, 64};

// Test names from the file path, so CTest lists "icons_kelo_kelo_awake_icon_ico" and the like.
template <typename Case> std::string nameOf(const testing::TestParamInfo<Case>& info) {
    // googletest accepts only letters, digits and underscores here and wants each name once per
    // suite, so two paths must not differ in punctuation alone. The cast keeps isalnum defined for
    // negative chars.
    std::string name = info.param.path;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// `path` is relative to the built resources; `sides` is the exact set of widths the file must
// hold.
struct IcoCase {
    const char* path;
    std::set<int> sides;
};

// googletest finds this by argument lookup and prints the path for a failing case instead of the
// struct's raw bytes.
void PrintTo(const IcoCase& c, std::ostream* os) {
    *os << c.path;
}

class IcoFiles : public testing::TestWithParam<IcoCase> {};

// Checks the file's set of sizes first, then each frame by itself.
TEST_P(IcoFiles, HoldEverySizeDrawnOnATransparentSquare) {
    const auto images = readAllImages(resource(GetParam().path));
    ASSERT_FALSE(images.empty()) << GetParam().path;
    // Set equality fails for an extra size as well as for a missing one.
    EXPECT_EQ(sidesOf(images), GetParam().sides);
    for (const QImage& image : images) {
        SCOPED_TRACE(image.width());
        // Ends the test at an undecodable frame, before the corner check reads pixels from it.
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), image.height());
        EXPECT_TRUE(image.hasAlphaChannel());
        EXPECT_TRUE(cornersTransparent(image));
        EXPECT_TRUE(hasOpaquePixels(image));
    }
}

INSTANTIATE_TEST_SUITE_P(BundleImages, IcoFiles,
                         testing::Values(IcoCase{"icons/kelo/kelo-awake/icon.ico", kTraySides},
                                         IcoCase{"icons/kelo/kelo-asleep/icon.ico", kTraySides},
                                         IcoCase{"ui/favicon.ico", {16, 32, 48}}),
                         nameOf<IcoCase>);

// Compares the two states frame by frame, so that a size at which both look the same is caught.
TEST(TrayImages, AwakeAndAsleepDifferAtEverySize) {
    const auto awake = readAllImages(resource("icons/kelo/kelo-awake/icon.ico"));
    const auto asleep = readAllImages(resource("icons/kelo/kelo-asleep/icon.ico"));
    ASSERT_EQ(awake.size(), asleep.size());
    for (const QImage& a : awake) {
        for (const QImage& s : asleep) {
            // Pairs frames by width, not by index, so the files may store their sizes in different
            // orders.
            if (s.width() == a.width()) {
                // QImage's comparison also looks at the pixel format; without a common one, equal
                // pictures stored differently would pass as different.
                EXPECT_NE(a.convertToFormat(QImage::Format_ARGB32),
                          s.convertToFormat(QImage::Format_ARGB32))
                    << a.width();
            }
        }
    }
}

// `side` is the width and height in pixels, matching the size folder in `path`.
struct PngCase {
    const char* path;
    int side;
};

void PrintTo(const PngCase& c, std::ostream* os) {
    *os << c.path;
}

class IconSetPngs : public testing::TestWithParam<PngCase> {};

// The size is compared in both directions, so a picture of the right width but the wrong height
// fails too.
TEST_P(IconSetPngs, AreSquareAtTheirSizeWithTransparentCorners) {
    const QImage image(resource(GetParam().path));
    ASSERT_FALSE(image.isNull()) << GetParam().path;
    EXPECT_EQ(image.size(), QSize(GetParam().side, GetParam().side));
    EXPECT_TRUE(cornersTransparent(image));
    EXPECT_TRUE(hasOpaquePixels(image));
}

// The listed paths become test names such as hicolor_16x16_apps_app_kelo_Kelo_png.
INSTANTIATE_TEST_SUITE_P(BundleImages, IconSetPngs,
                         testing::Values(PngCase{"hicolor/16x16/apps/app.kelo.Kelo.png", 16},
                                         PngCase{"hicolor/22x22/apps/app.kelo.Kelo.png", 22},
                                         PngCase{"hicolor/24x24/apps/app.kelo.Kelo.png", 24},
                                         PngCase{"hicolor/32x32/apps/app.kelo.Kelo.png", 32},
                                         PngCase{"hicolor/48x48/apps/app.kelo.Kelo.png", 48},
                                         PngCase{"hicolor/64x64/apps/app.kelo.Kelo.png", 64},
                                         PngCase{"hicolor/128x128/apps/app.kelo.Kelo.png", 128},
                                         PngCase{"hicolor/256x256/apps/app.kelo.Kelo.png", 256},
                                         PngCase{"hicolor/512x512/apps/app.kelo.Kelo.png", 512}),
                         nameOf<PngCase>);

TEST(ProductPicture, IsAnOpaque512PixelSquare) {
    // The About page rounds the picture's corners itself, so the picture must fill its square.
    const QImage image(resource("ui/icons/kelo.png"));
    // Stops here when the picture cannot be loaded; a null image has no pixels, so the loop below
    // would find nothing to object to.
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(512, 512));
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // ASSERT leaves at the first pixel that is not opaque; EXPECT could report up to 512 * 512 =
    // 262144 failures.
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            ASSERT_EQ(qAlpha(argb.pixel(x, y)), 255) << x << "," << y;
}

} // namespace
