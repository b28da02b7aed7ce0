#pragma once

// What a reader meets in a rendered window: the colour behind a view's text and how far its text
// stands from it, measured in the pixels as the contrast ratio of the accessibility guidelines
// (1:1 for equal colours up to 21:1 for black on white).

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>

#include "desktop_calls/system_colors.h"
#include "ui/widgets/image.h"

namespace zoral::ui::testing {

// The relative luminance of an opaque colour.
inline double luminance(const desktop_calls::RGBColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) +
           0.0722 * linear(colour.blue);
}

inline double contrastRatio(const desktop_calls::RGBColor& a, const desktop_calls::RGBColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Legibility {
    // The commonest opaque colour at the area's edge, where text seldom reaches: what the text
    // stands on (along the top and bottom edges a vertical gradient counts as one colour).
    desktop_calls::RGBColor background{0, 0, 0, 0};
    // The pixel that stands farthest from the background: the text's own colour where a stroke
    // covers a whole pixel.
    desktop_calls::RGBColor text{0, 0, 0, 0};
    double contrast = 1;
};

inline std::ostream& operator<<(std::ostream& out, const Legibility& measured) {
    const auto rgb = [&](const desktop_calls::RGBColor& c) {
        out << "(" << std::lround(c.red * 255) << "," << std::lround(c.green * 255) << ","
            << std::lround(c.blue * 255) << ")";
    };
    out << "text ";
    rgb(measured.text);
    out << " on ";
    rgb(measured.background);
    return out << ": " << measured.contrast << ":1";
}

inline desktop_calls::RGBColor colourOf(std::uint32_t pixel) {
    return {static_cast<double>((pixel >> 16) & 0xFF) / 255,
            static_cast<double>((pixel >> 8) & 0xFF) / 255, static_cast<double>(pixel & 0xFF) / 255,
            1};
}

// The commonest opaque colour of the area, or of its edge alone; transparent when it has none.
inline desktop_calls::RGBColor commonestColour(const Image& image, QRect area,
                                               bool edgeOnly = false) {
    area = area.intersected(QRect(0, 0, image.width(), image.height()));
    std::map<std::uint32_t, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const bool onEdge =
                y == area.top() || y == area.bottom() || x == area.left() || x == area.right();
            const std::uint32_t pixel =
                image.data()[static_cast<std::size_t>(y * image.width() + x)];
            if ((pixel >> 24) == 0xFF && (onEdge || !edgeOnly))
                ++counts[pixel];
        }
    }
    if (counts.empty())
        return {0, 0, 0, 0};
    return colourOf(std::ranges::max_element(counts, [](const auto& a, const auto& b) {
                        return a.second < b.second;
                    })->first);
}

// Measures the area of the image (clipped to it); translucent pixels are left out.
inline Legibility measureLegibility(const Image& image, QRect area) {
    area = area.intersected(QRect(0, 0, image.width(), image.height()));
    Legibility measured;
    measured.background = commonestColour(image, area, true);
    if (measured.background.alpha == 0)
        return measured;
    measured.text = measured.background;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const std::uint32_t pixel =
                image.data()[static_cast<std::size_t>(y * image.width() + x)];
            if ((pixel >> 24) != 0xFF)
                continue;
            const double contrast = contrastRatio(colourOf(pixel), measured.background);
            if (contrast > measured.contrast) {
                measured.contrast = contrast;
                measured.text = colourOf(pixel);
            }
        }
    }
    return measured;
}

// Measures the part of the widget that is not scrolled or clipped out of sight, where it stands
// in its rendered top-level widget, inset by the margin.
inline Legibility measureLegibility(const Image& rendered, const QWidget& widget, int margin = 0) {
    const QRect visible = widget.visibleRegion().boundingRect();
    const QRect area(widget.mapTo(widget.window(), visible.topLeft()), visible.size());
    return measureLegibility(rendered, area.adjusted(margin, margin, -margin, -margin));
}

}  // namespace zoral::ui::testing
