#pragma once

// Colours as the program's views use them: a fixed colour, one of the system's catalogue colours
// (which take their shade from the appearance), or a named colour of the program's assets. A
// colour is resolved to components only when it is drawn.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "desktop_calls/system_colors.h"
#include "ui/toolkit/appearance.h"

namespace zoral::ui {

enum class SystemColor : std::uint8_t {
    label,
    secondaryLabel,
    // The text of a part that is turned off.
    tertiaryLabel,
    separator,
    windowBackground,
    controlBackground,
    // The face of a push button.
    control,
    link,
    systemBlue,
    systemGreen,
    systemRed,
    systemYellow,
    systemGray,
    // The user's accent colour; system blue on systems that have none.
    controlAccent,
    clear,
};

class Color {
public:
    // Black.
    Color() = default;
    Color(desktop_calls::RGBColor rgb) : value_(rgb) {}  // NOLINT: a colour is its components
    Color(SystemColor system) : value_(system) {}        // NOLINT: as the catalogue names it

    // The program's named colour; none when the assets hold no colour of that name.
    static std::optional<Color> named(std::string_view name);

    // The same colour with another alpha (multiplied into the resolved colour's).
    Color withAlpha(double alpha) const;

    desktop_calls::RGBColor resolved(AppearanceName appearance) const;

    friend bool operator==(const Color&, const Color&) = default;

private:
    struct Named {
        std::string name;
        friend bool operator==(const Named&, const Named&) = default;
    };

    std::variant<desktop_calls::RGBColor, SystemColor, Named> value_;
    double alpha_ = 1;
};

// How far two opaque colours stand apart for a reader, as the accessibility guidelines measure it:
// from 1 (the same) to 21 (black and white). Text wants 4.5, a control's edges 3.
double contrastRatio(const desktop_calls::RGBColor& a, const desktop_calls::RGBColor& b);

}  // namespace zoral::ui
