#pragma once

// Painting the content model with the toolkit's painter; for the drawing code of ui/ only.

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <optional>

#include "ui/toolkit/appearance.h"
#include "ui/toolkit/layer.h"
#include "ui/toolkit/visual_effect_view.h"

namespace zoral::ui {

QColor toQColor(const desktop_calls::RGBColor& colour);
desktop_calls::RGBColor fromQColor(const QColor& colour);

// Fills the rectangle with a rounded rectangle of the radius (on both axes) in black; an image
// drawing handler, so it reports success.
bool drawRoundedRectFill(QPainter& painter, const QRectF& rect, double radius);

// A rectangle with only the corners in the mask rounded, in the painter's top-left coordinates
// (the mask's minY corners are the bottom ones).
QPainterPath roundedRectPath(const QRectF& rect, double radius, std::uint8_t maskedCorners);

// Paints the layer into a container of the height (layer frames have their origin at the bottom).
void paintLayer(QPainter& painter, const Layer& layer, double containerHeight);

// Paints the view filling a width x height area: the material's fill, then the layers, all shaped
// by the view's corner radius and its mask image. The target is transparent under the area, as a
// translucent window's buffer is when the toolkit asks for a paint.
void paintVisualEffectView(QPainter& painter, const VisualEffectView& view,
                           AppearanceName appearance, double width, double height);

// Paints a view as paintVisualEffectView does, for a window that paints it again and again, at
// every step of a move, a resize or a fade: making a picture of the window's size each time
// (allocating, clearing, filling and drawing megabytes) was most of a gesture's cost. A view
// without a mask image is drawn straight onto the target, which is transparent under a window.
// A masked view needs a picture of its own, to cut it out of: the picture is kept while the view,
// its fill and its size stay the same, and its buffers while the size does.
class VisualEffectViewPainter {
public:
    void paint(QPainter& painter, const VisualEffectView& view, AppearanceName appearance,
               double width, double height);

private:
    // What the picture shows: the fill stands for the appearance, so that the picture follows
    // the colours whatever they depend on.
    struct Picture {
        VisualEffectView view;
        desktop_calls::RGBColor fill;
        double width = 0;
        double height = 0;

        friend bool operator==(const Picture&, const Picture&) = default;
    };

    void compose(const Picture& picture);

    std::optional<Picture> painted_;
    QImage content_;
    // The mask image at the content's size, of this corner radius.
    QImage mask_;
    std::optional<double> maskRadius_;
};

}  // namespace zoral::ui
