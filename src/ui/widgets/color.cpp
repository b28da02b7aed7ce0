#include "ui/widgets/color.h"

#include <algorithm>
#include <cmath>

#include "ui/widgets/named_colors.h"

namespace zoral::ui {

namespace {

desktop_calls::RGBColor systemShade(SystemColor colour, bool dark) {
    using desktop_calls::RGBColor;
    switch (colour) {
        case SystemColor::label:
            return dark ? RGBColor{1, 1, 1, 0.85} : RGBColor{0, 0, 0, 0.85};
        // Strong enough for small text to stand 4.5:1 against the window's background.
        case SystemColor::secondaryLabel:
            return dark ? RGBColor{1, 1, 1, 0.6} : RGBColor{0, 0, 0, 0.6};
        case SystemColor::tertiaryLabel:
            return dark ? RGBColor{1, 1, 1, 0.25} : RGBColor{0, 0, 0, 0.26};
        case SystemColor::separator:
            return dark ? RGBColor{1, 1, 1, 0.1} : RGBColor{0, 0, 0, 0.1};
        case SystemColor::windowBackground:
            return dark ? RGBColor{0.196, 0.196, 0.196, 1} : RGBColor{0.925, 0.925, 0.925, 1};
        case SystemColor::controlBackground:
            return dark ? RGBColor{0.118, 0.118, 0.118, 1} : RGBColor{1, 1, 1, 1};
        case SystemColor::control:
            return dark ? RGBColor{0.2, 0.2, 0.21, 1} : RGBColor{1, 1, 1, 1};
        case SystemColor::link:
            return dark ? RGBColor{0.255, 0.612, 1, 1} : RGBColor{0, 0.408, 0.855, 1};
        case SystemColor::systemBlue:
            return desktop_calls::systemBlueColor();
        case SystemColor::systemGreen:
            return dark ? RGBColor{0.196, 0.843, 0.294, 1} : RGBColor{0.157, 0.804, 0.255, 1};
        case SystemColor::systemRed:
            return dark ? RGBColor{1, 0.271, 0.227, 1} : RGBColor{1, 0.231, 0.188, 1};
        case SystemColor::systemYellow:
            return dark ? RGBColor{1, 0.839, 0.039, 1} : RGBColor{1, 0.8, 0, 1};
        case SystemColor::systemGray:
            return desktop_calls::systemGrayColor();
        case SystemColor::controlAccent:
            return desktop_calls::controlAccentColor().value_or(desktop_calls::systemBlueColor());
        case SystemColor::clear:
            return {0, 0, 0, 0};
    }
    return {0, 0, 0, 1};
}

// The relative luminance of the colour's light.
double luminance(const desktop_calls::RGBColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) +
           0.0722 * linear(colour.blue);
}

}  // namespace

std::optional<Color> Color::named(std::string_view name) {
    if (!namedColor(name, AppearanceName::aqua))
        return std::nullopt;
    Color colour;
    colour.value_ = Named{std::string(name)};
    return colour;
}

Color Color::withAlpha(double alpha) const {
    Color copy = *this;
    copy.alpha_ = alpha;
    return copy;
}

desktop_calls::RGBColor Color::resolved(AppearanceName appearance) const {
    desktop_calls::RGBColor rgb;
    if (const auto* fixed = std::get_if<desktop_calls::RGBColor>(&value_))
        rgb = *fixed;
    else if (const auto* system = std::get_if<SystemColor>(&value_))
        rgb = systemShade(*system, isDark(appearance));
    else
        rgb = namedColor(std::get<Named>(value_).name, appearance)
                  .value_or(desktop_calls::RGBColor{});
    rgb.alpha *= alpha_;
    return rgb;
}

double contrastRatio(const desktop_calls::RGBColor& a, const desktop_calls::RGBColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace zoral::ui
