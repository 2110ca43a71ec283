#include "appearance/palette_system_colors.h"

#include "appearance/theme_colors.h"

#include <QColor>

#include <algorithm>
#include <array>
#include <string_view>

namespace kelo {
namespace {

enum class Kind {
    Role,     // the role's colour
    Alpha,    // the role's colour with the given opacity
    Blend,    // `role` mixed towards `other` by `amount`
    Disabled, // the role's colour in the disabled group
    Fixed,    // a constant colour (argb)
};

struct Rule {
    std::string_view name;
    Kind kind;
    QPalette::ColorRole role = QPalette::Window;
    QPalette::ColorRole other = QPalette::Window;
    double amount = 0;
    QRgb fixed = 0;
};

constexpr Rule role(std::string_view name, QPalette::ColorRole r) {
    return {name, Kind::Role, r};
}
constexpr Rule alpha(std::string_view name, QPalette::ColorRole r, double a) {
    return {name, Kind::Alpha, r, r, a};
}
constexpr Rule blend(std::string_view name, QPalette::ColorRole from, QPalette::ColorRole to,
                     double amount) {
    return {name, Kind::Blend, from, to, amount};
}
constexpr Rule disabled(std::string_view name, QPalette::ColorRole r) {
    return {name, Kind::Disabled, r};
}
constexpr Rule fixed(std::string_view name, QRgb argb) {
    return {name, Kind::Fixed, QPalette::Window, QPalette::Window, 0, argb};
}

// Where each macOS colour name comes from in a Qt palette. Label and fill colours are the
// window text at the opacities macOS uses, so they suit light and dark alike.
constexpr std::array kRules = {
    role("windowBackgroundColor", QPalette::Window),
    role("controlBackgroundColor", QPalette::Base),
    blend("unemphasizedSelectedContentBackgroundColor", QPalette::Window, QPalette::WindowText,
          0.12),
    role("selectedContentBackgroundColor", QPalette::Highlight),
    role("selectedControlTextColor", QPalette::HighlightedText),
    role("textColor", QPalette::Text),
    role("controlAccentColor", QPalette::Highlight),
    role("controlTextColor", QPalette::ButtonText),
    role("labelColor", QPalette::WindowText),
    alpha("secondaryLabelColor", QPalette::WindowText, 0.55),
    alpha("tertiaryLabelColor", QPalette::WindowText, 0.26),
    alpha("quaternaryLabelColor", QPalette::WindowText, 0.1),
    role("placeholderTextColor", QPalette::PlaceholderText),
    role("linkColor", QPalette::Link),
    alpha("separatorColor", QPalette::WindowText, 0.1),
    blend("gridColor", QPalette::Window, QPalette::WindowText, 0.08),
    role("headerTextColor", QPalette::Text),
    role("alternateSelectedControlTextColor", QPalette::HighlightedText),
    role("selectedMenuItemTextColor", QPalette::HighlightedText),
    alpha("keyboardFocusIndicatorColor", QPalette::Highlight, 0.5),
    role("controlColor", QPalette::Button),
    disabled("disabledControlTextColor", QPalette::ButtonText),
    role("selectedTextBackgroundColor", QPalette::Highlight),
    role("textBackgroundColor", QPalette::Base),
    role("windowFrameTextColor", QPalette::WindowText),
    blend("underPageBackgroundColor", QPalette::Window, QPalette::WindowText, 0.2),
    fixed("findHighlightColor", 0xFFFFFF00),
    blend("unemphasizedSelectedTextBackgroundColor", QPalette::Base, QPalette::Text, 0.12),
    alpha("systemFillColor", QPalette::WindowText, 0.1),
    alpha("secondarySystemFillColor", QPalette::WindowText, 0.08),
    alpha("tertiarySystemFillColor", QPalette::WindowText, 0.05),
    alpha("quaternarySystemFillColor", QPalette::WindowText, 0.03),
    role("selectedTextColor", QPalette::HighlightedText),
    role("unemphasizedSelectedTextColor", QPalette::Text),
    role("highlightColor", QPalette::Light),
    role("shadowColor", QPalette::Shadow),
    role("selectedControlColor", QPalette::Highlight),
    role("alternatingContentBackgroundColors0", QPalette::Base),
    role("alternatingContentBackgroundColors1", QPalette::AlternateBase),
};

static_assert(kRules.size() == kThemeColorNames.size(), "one rule per colour name");

// A brush that paints a texture or gradient has no single colour: like a pattern colour.
std::optional<QColor> plainColor(const QPalette& palette, QPalette::ColorGroup group,
                                 QPalette::ColorRole role) {
    const QBrush& brush = palette.brush(group, role);
    if (brush.style() != Qt::SolidPattern || !brush.color().isValid())
        return std::nullopt;
    return brush.color().toRgb();
}

std::optional<QColor> resolve(const Rule& rule, const QPalette& palette) {
    const auto group = QPalette::Active;
    switch (rule.kind) {
    case Kind::Role:
        return plainColor(palette, group, rule.role);
    case Kind::Disabled:
        return plainColor(palette, QPalette::Disabled, rule.role);
    case Kind::Alpha: {
        auto color = plainColor(palette, group, rule.role);
        if (color)
            color->setAlphaF(static_cast<float>(color->alphaF() * rule.amount));
        return color;
    }
    case Kind::Blend: {
        auto from = plainColor(palette, group, rule.role);
        auto to = plainColor(palette, group, rule.other);
        if (!from || !to)
            return std::nullopt;
        const auto mix = [t = rule.amount](float a, float b) {
            return static_cast<float>(a + (b - a) * t);
        };
        return QColor::fromRgbF(mix(from->redF(), to->redF()), mix(from->greenF(), to->greenF()),
                                mix(from->blueF(), to->blueF()), mix(from->alphaF(), to->alphaF()));
    }
    case Kind::Fixed:
        return QColor::fromRgba(rule.fixed);
    }
    return std::nullopt;
}

// A dark palette in the spirit of Fusion's, used when the desktop is dark but Qt is not.
QPalette darkPalette(const QPalette& application) {
    const QColor window(0x32, 0x32, 0x32);
    const QColor text(0xF0, 0xF0, 0xF0);
    const QColor disabledText(0x80, 0x80, 0x80);
    QPalette dark;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool off = group == QPalette::Disabled;
        dark.setColor(group, QPalette::Window, window);
        dark.setColor(group, QPalette::WindowText, off ? disabledText : text);
        dark.setColor(group, QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
        dark.setColor(group, QPalette::AlternateBase, QColor(0x2A, 0x2A, 0x2A));
        dark.setColor(group, QPalette::Text, off ? disabledText : text);
        dark.setColor(group, QPalette::Button, QColor(0x3C, 0x3C, 0x3C));
        dark.setColor(group, QPalette::ButtonText, off ? disabledText : text);
        dark.setColor(group, QPalette::BrightText, Qt::white);
        dark.setColor(group, QPalette::Light, QColor(0x5A, 0x5A, 0x5A));
        dark.setColor(group, QPalette::Midlight, QColor(0x46, 0x46, 0x46));
        dark.setColor(group, QPalette::Mid, QColor(0x28, 0x28, 0x28));
        dark.setColor(group, QPalette::Dark, QColor(0x1A, 0x1A, 0x1A));
        dark.setColor(group, QPalette::Shadow, QColor(0x0A, 0x0A, 0x0A));
        dark.setColor(group, QPalette::ToolTipBase, window);
        dark.setColor(group, QPalette::ToolTipText, text);
        dark.setColor(group, QPalette::PlaceholderText, QColor(0xF0, 0xF0, 0xF0, 0x80));
        dark.setColor(group, QPalette::Link, QColor(0x5A, 0xA9, 0xFF));
        dark.setColor(group, QPalette::LinkVisited, QColor(0xB4, 0x8E, 0xFF));
        dark.setBrush(group, QPalette::Highlight, application.brush(group, QPalette::Highlight));
        dark.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    return dark;
}

} // namespace

PaletteSystemColors::PaletteSystemColors(QPalette palette) : palette_(std::move(palette)) {}

std::optional<DeviceRgba> PaletteSystemColors::color(std::string_view name) const {
    const auto rule = std::find_if(kRules.begin(), kRules.end(),
                                   [name](const Rule& r) { return r.name == name; });
    if (rule == kRules.end())
        return std::nullopt;
    const auto color = resolve(*rule, palette_);
    if (!color)
        return std::nullopt;
    float r = 0, g = 0, b = 0, a = 0;
    color->getRgbF(&r, &g, &b, &a);
    return DeviceRgba{r, g, b, a};
}

bool isDarkPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightnessF() <
           palette.color(QPalette::WindowText).lightnessF();
}

QPalette effectivePalette(const QPalette& application, ColorScheme desktop) {
    if (desktop == ColorScheme::Dark && !isDarkPalette(application))
        return darkPalette(application);
    return application;
}

} // namespace kelo
