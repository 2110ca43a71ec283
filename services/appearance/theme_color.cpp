#include "appearance/theme_color.h"

#include <charconv>
#include <cmath>

namespace kelo {
namespace {

// Scales a component to 0-255; NaN and negative values give 0, large ones 255.
int toByte(double component, bool round) {
    const double scaled = component * 255.0;
    if (std::isnan(scaled) || scaled <= 0)
        return 0;
    if (scaled >= 255.0)
        return 255;
    return static_cast<int>(round ? std::round(scaled) : std::trunc(scaled));
}

// Fixed-point text with a decimal point whatever the C locale says (CSS reads no other);
// -0 prints as 0, and the non-finite values get readable names.
std::string fixed(double value, int decimals) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    char text[400]; // room for the largest double in fixed notation
    const auto end =
        std::to_chars(std::begin(text), std::end(text), value, std::chars_format::fixed, decimals);
    std::string result(std::begin(text), end.ptr);
    if (result.starts_with('-') && result.find_first_not_of("-0.") == std::string::npos)
        result.erase(0, 1);
    return result;
}

struct Hsl {
    double h = 0;
    double s = 0;
    double l = 0;
};

Hsl toHsl(double r, double g, double b) {
    // fmax/fmin skip a NaN operand when the other is a number.
    const double max = std::fmax(std::fmax(r, g), b);
    const double min = std::fmin(std::fmin(r, g), b);
    const double l = (max + min) / 2;
    const double d = max - min;
    if (d == 0)
        return {0, 0, l};
    const double s = d / (1 - std::fabs(2 * l - 1));
    double sixths = 0;
    if (max == r)
        sixths = std::fmod((g - b) / d, 6.0);
    else if (max == g)
        sixths = (b - r) / d + 2;
    else
        sixths = (r - g) / d + 4;
    double h = sixths * 60;
    if (h < 0)
        h += 360;
    return {h, s, l};
}

std::string hexByte(int value) {
    constexpr const char* kDigits = "0123456789ABCDEF";
    return {kDigits[(value >> 4) & 0xF], kDigits[value & 0xF]};
}

} // namespace

ThemeColorTexts convertColor(const DeviceRgba& c) {
    const Hsl hsl = toHsl(c.r, c.g, c.b);
    ThemeColorTexts texts;
    texts.rgba = "rgba(" + std::to_string(toByte(c.r, true)) + ", " +
                 std::to_string(toByte(c.g, true)) + ", " + std::to_string(toByte(c.b, true)) +
                 ", " + std::to_string(toByte(c.a, true)) + ")";
    texts.hsla = "hsla(" + fixed(hsl.h, 0) + "deg, " + fixed(hsl.s * 100, 0) + "%, " +
                 fixed(hsl.l * 100, 0) + "%, " + fixed(c.a, 2) + ")";
    // Built by appending: GCC 12 warns falsely about "#" + string at -O3 (-Wrestrict).
    texts.hex = "#";
    for (const double component : {c.r, c.g, c.b, c.a})
        texts.hex += hexByte(toByte(component, false));
    return texts;
}

nlohmann::ordered_json themeColorJson(const std::optional<DeviceRgba>& color) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    if (!color) {
        json["error"] = kColorConversionError;
        return json;
    }
    ThemeColorTexts texts = convertColor(*color);
    json["hex"] = std::move(texts.hex);
    json["hsla"] = std::move(texts.hsla);
    json["rgba"] = std::move(texts.rgba);
    return json;
}

} // namespace kelo
