#include "appearance/theme_color.h"

#include "c_locale_test.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace kelo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct ConversionCase {
    const char* what;
    DeviceRgba color;
    ThemeColorTexts texts;
};

void PrintTo(const ConversionCase& c, std::ostream* os) {
    *os << '"' << c.what << '"';
}

void expectTexts(const ConversionCase& c) {
    const ThemeColorTexts texts = convertColor(c.color);
    EXPECT_EQ(texts.rgba, c.texts.rgba) << c.what;
    EXPECT_EQ(texts.hsla, c.texts.hsla) << c.what;
    EXPECT_EQ(texts.hex, c.texts.hex) << c.what;
}

// hex, hsla, rgba
const ConversionCase kConversionCases[] = {
    ConversionCase{"system blue",
                   {0, 122.0 / 255, 1, 1},
                   {"#007AFFFF", "hsla(211deg, 100%, 50%, 1.00)", "rgba(0, 122, 255, 255)"}},
    ConversionCase{"half grey: rgba rounds to 128, hex truncates to 7F",
                   {0.5, 0.5, 0.5, 0.5},
                   {"#7F7F7F7F", "hsla(0deg, 0%, 50%, 0.50)", "rgba(128, 128, 128, 128)"}},
    ConversionCase{
        "black", {0, 0, 0, 1}, {"#000000FF", "hsla(0deg, 0%, 0%, 1.00)", "rgba(0, 0, 0, 255)"}},
    ConversionCase{"white transparent",
                   {1, 1, 1, 0},
                   {"#FFFFFF00", "hsla(0deg, 0%, 100%, 0.00)", "rgba(255, 255, 255, 0)"}},
    // Red is the maximum and g < b: the remainder is negative, 360 is added once.
    ConversionCase{"magenta-ish red",
                   {1, 0, 0.5, 1},
                   {"#FF007FFF", "hsla(330deg, 100%, 50%, 1.00)", "rgba(255, 0, 128, 255)"}},
    ConversionCase{"green is the maximum",
                   {0.2, 0.6, 0.4, 1},
                   {"#339966FF", "hsla(150deg, 50%, 40%, 1.00)", "rgba(51, 153, 102, 255)"}},
    // A tie between red and green takes the red rule: (g - b) / d = 1, hue 60.
    ConversionCase{"red and green tie",
                   {1, 1, 0, 1},
                   {"#FFFF00FF", "hsla(60deg, 100%, 50%, 1.00)", "rgba(255, 255, 0, 255)"}},
    ConversionCase{"out of range components are clamped in rgba and hex",
                   {-0.2, 1.5, 0, 2},
                   {"#00FF00FF", "hsla(127deg, 243%, 65%, 2.00)", "rgba(0, 255, 0, 255)"}},
    ConversionCase{"a NaN component counts as 0 in rgba and hex; max and min skip it, the hue not",
                   {kNaN, 1, 0, 1},
                   {"#00FF00FF", "hsla(NaNdeg, 100%, 50%, 1.00)", "rgba(0, 255, 0, 255)"}},
    ConversionCase{
        "NaN alpha", {0, 0, 0, kNaN}, {"#00000000", "hsla(0deg, 0%, 0%, NaN)", "rgba(0, 0, 0, 0)"}},
    ConversionCase{"a label colour at 55% opacity",
                   {0.1, 0.1, 0.1, 0.55},
                   {"#1919198C", "hsla(0deg, 0%, 10%, 0.55)", "rgba(26, 26, 26, 140)"}},
};

class ConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionTest, BuildsTheThreeTexts) {
    expectTexts(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Colors, ConversionTest, ::testing::ValuesIn(kConversionCases));

// QApplication gives the C library the desktop's locale: the texts must not take its comma.
class ConversionInLocaleTest : public CLocaleTest {};

TEST_P(ConversionInLocaleTest, WritesTheSameTextsAsInTheCLocale) {
    for (const ConversionCase& c : kConversionCases)
        expectTexts(c);
}

INSTANTIATE_TEST_SUITE_P(DecimalComma, ConversionInLocaleTest,
                         ::testing::ValuesIn(kDecimalCommaLocales), localeTestName);

TEST(ConversionRounding, RgbaRoundsHalvesAwayFromZeroWhileHexTruncates) {
    // 0.5 * 255 = 127.5, 0.999 * 255 = 254.745, 0.002 * 255 = 0.51, 0.25 * 255 = 63.75
    const ThemeColorTexts texts = convertColor({0.5, 0.999, 0.002, 0.25});
    EXPECT_EQ(texts.rgba, "rgba(128, 255, 1, 64)");
    EXPECT_EQ(texts.hex, "#7FFE003F");
}

TEST(ThemeColorJson, FailedColourHasOnlyTheErrorText) {
    EXPECT_EQ(themeColorJson(std::nullopt).dump(), R"({"error":"Could not convert color to RGB"})");
    EXPECT_EQ(
        themeColorJson(DeviceRgba{0, 0, 0, 1}).dump(),
        R"j({"hex":"#000000FF","hsla":"hsla(0deg, 0%, 0%, 1.00)","rgba":"rgba(0, 0, 0, 255)"})j");
}

} // namespace
} // namespace kelo
