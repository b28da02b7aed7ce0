#pragma once

// Whether a control wears the focus ring in a rendered window: what changed around the control's
// edges between a picture without the ring and one with it.

#include <QRect>
#include <algorithm>
#include <functional>

#include "support/contrast.h"
#include "ui/widgets/image.h"

namespace zoral::ui::testing {

// For each side of the control, the share of its length (corners left out) along which some pixel
// within a few of the edge, inside or out, changed from the first picture to the second by 3:1.
inline double ringCoverage(const Image& before, const Image& after, const QRect& control) {
    constexpr int reach = 4;
    constexpr int corner = 6;
    const auto changed = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < after.width() && y < after.height() &&
               contrastRatio(before.pixel(x, y), after.pixel(x, y)) >= 3;
    };
    const auto along = [&](int from, int to, const std::function<bool(int, int)>& hit) {
        int covered = 0;
        for (int i = from; i <= to; ++i) {
            for (int d = -reach; d <= reach; ++d) {
                if (hit(i, d)) {
                    ++covered;
                    break;
                }
            }
        }
        return static_cast<double>(covered) / (to - from + 1);
    };
    const QRect r = control;
    return std::min({
        along(r.left() + corner, r.right() - corner,
              [&](int x, int d) { return changed(x, r.top() + d); }),
        along(r.left() + corner, r.right() - corner,
              [&](int x, int d) { return changed(x, r.bottom() + d); }),
        along(r.top() + corner, r.bottom() - corner,
              [&](int y, int d) { return changed(r.left() + d, y); }),
        along(r.top() + corner, r.bottom() - corner,
              [&](int y, int d) { return changed(r.right() + d, y); }),
    });
}

}  // namespace zoral::ui::testing
