#include "ui/widgets/qt_painting.h"

#include <QImage>
#include <QPainterPath>
#include <QRegion>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>
#include <vector>

#include "ui/widgets/image_assets.h"
#include "ui/widgets/qt_image.h"

namespace zoral::ui {

QColor toQColor(const desktop_calls::RGBColor& colour) {
    return QColor::fromRgbF(static_cast<float>(colour.red), static_cast<float>(colour.green),
                            static_cast<float>(colour.blue), static_cast<float>(colour.alpha));
}

desktop_calls::RGBColor fromQColor(const QColor& colour) {
    return {colour.redF(), colour.greenF(), colour.blueF(), colour.alphaF()};
}

bool drawRoundedRectFill(QPainter& painter, const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, Qt::black);
    return true;
}

QPainterPath roundedRectPath(const QRectF& rect, double radius, std::uint8_t maskedCorners) {
    const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    // Top-left coordinates: the layer's maxY corners are the top ones.
    const double topLeft = (maskedCorners & corner::minXMaxY) ? r : 0;
    const double topRight = (maskedCorners & corner::maxXMaxY) ? r : 0;
    const double bottomRight = (maskedCorners & corner::maxXMinY) ? r : 0;
    const double bottomLeft = (maskedCorners & corner::minXMinY) ? r : 0;
    QPainterPath path;
    path.moveTo(rect.left() + topLeft, rect.top());
    path.lineTo(rect.right() - topRight, rect.top());
    if (topRight > 0)
        path.arcTo(rect.right() - 2 * topRight, rect.top(), 2 * topRight, 2 * topRight, 90, -90);
    path.lineTo(rect.right(), rect.bottom() - bottomRight);
    if (bottomRight > 0) {
        path.arcTo(rect.right() - 2 * bottomRight, rect.bottom() - 2 * bottomRight, 2 * bottomRight,
                   2 * bottomRight, 0, -90);
    }
    path.lineTo(rect.left() + bottomLeft, rect.bottom());
    if (bottomLeft > 0) {
        path.arcTo(rect.left(), rect.bottom() - 2 * bottomLeft, 2 * bottomLeft, 2 * bottomLeft, 270,
                   -90);
    }
    path.lineTo(rect.left(), rect.top() + topLeft);
    if (topLeft > 0)
        path.arcTo(rect.left(), rect.top(), 2 * topLeft, 2 * topLeft, 180, -90);
    path.closeSubpath();
    return path;
}

namespace {

// The asset scaled to cover the size with its proportions kept, centred, overflow cropped.
QImage aspectFilledMask(const std::string& name, const QSizeF& size) {
    const int width = std::max(1, static_cast<int>(std::ceil(size.width())));
    const int height = std::max(1, static_cast<int>(std::ceil(size.height())));
    QImage mask(width, height, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    if (!hasImageAsset(name))
        return mask;
    const int side = std::max(width, height);
    const QImage asset = toQImage(renderImageAsset(name, side, side));
    QPainter painter(&mask);
    painter.drawImage(QPointF((width - side) / 2.0, (height - side) / 2.0), asset);
    return mask;
}

}  // namespace

namespace {

// Pixels of the target that all hold one premultiplied colour, in the target's own pixels: where a
// translucent layer lies over them, every pixel of it gets the same blend.
struct UniformUnder {
    QRegion pixels;
    QRgb colour = 0;
};

// The image a painter draws straight onto, in whole device pixels (a scale by a whole number and a
// shift by whole pixels, no clip, nothing faded): the pixels a shape covers whole are known there,
// and can be written directly.
struct PixelTarget {
    QImage* image;
    QTransform transform;
};

std::optional<PixelTarget> pixelTarget(const QPainter& painter) {
    QPaintDevice* device = painter.device();
    if (device == nullptr || device->devType() != QInternal::Image || painter.hasClipping() ||
        painter.opacity() != 1 || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return std::nullopt;
    auto* image = static_cast<QImage*>(device);
    if (image->format() != QImage::Format_ARGB32_Premultiplied)
        return std::nullopt;
    const QTransform transform = painter.deviceTransform();
    const auto whole = [](double value) { return value == std::floor(value); };
    if (transform.type() > QTransform::TxScale || transform.m11() != transform.m22() ||
        transform.m11() < 1 || !whole(transform.m11()) || !whole(transform.dx()) ||
        !whole(transform.dy()))
        return std::nullopt;
    return PixelTarget{image, transform};
}

// The device pixels that a rectangle with rounded corners of the radius covers whole, less one
// pixel along every edge (where a rasteriser may leave a pixel a little short of covered): the
// rectangle without its corner squares, as a band across it and a band down it.
struct Cross {
    QRect across;
    QRect down;

    QRegion pixels() const { return QRegion(across) + QRegion(down); }
};

Cross coveredPixels(const QTransform& transform, const QRectF& rect, double radius) {
    const QRectF device = transform.mapRect(rect);
    const double corner = std::max(0.0, radius) * transform.m11();
    const auto inner = [](const QRectF& area) {
        const int left = static_cast<int>(std::ceil(area.left())) + 1;
        const int top = static_cast<int>(std::ceil(area.top())) + 1;
        const int right = static_cast<int>(std::floor(area.right())) - 1;
        const int bottom = static_cast<int>(std::floor(area.bottom())) - 1;
        return right > left && bottom > top ? QRect(left, top, right - left, bottom - top)
                                            : QRect();
    };
    return {inner(device.adjusted(0, corner, 0, -corner)),
            inner(device.adjusted(corner, 0, -corner, 0))};
}

// The pixel the toolkit makes of `over` blended onto a pixel of `under`: worked out on one pixel
// by the same blend.
QRgb blendedOnce(QRgb under, const QColor& over) {
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    reinterpret_cast<QRgb*>(pixel.scanLine(0))[0] = under;
    {
        QPainter painter(&pixel);
        painter.fillRect(QRectF(0, 0, 1, 1), over);
    }
    return reinterpret_cast<const QRgb*>(pixel.constScanLine(0))[0];
}

// What the toolkit paints in one pixel filled with the colour (copied, not blended).
QRgb filledOnce(const QColor& colour) {
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&pixel);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRectF(0, 0, 1, 1), colour);
    }
    return reinterpret_cast<const QRgb*>(pixel.constScanLine(0))[0];
}

// Row y of the image's pixels. (Its pixels are asked for once: asking for a row of an image that
// is painted on checks each time whether it is shared.)
QRgb* rowOf(uchar* bits, qsizetype stride, int y) {
    return reinterpret_cast<QRgb*>(bits + y * stride);
}

void fillPixels(QImage& image, const QRegion& pixels, QRgb colour) {
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (const QRect& run : pixels) {
        for (int y = run.top(); y <= run.bottom(); ++y) {
            QRgb* line = rowOf(bits, stride, y);
            std::fill(line + run.left(), line + run.right() + 1, colour);
        }
    }
}

// Fills the path as the painter would, but only within the pixels: each part is painted through
// an image that shares the target's pixels, shifted by whole pixels, so the rasteriser works over
// that part alone and gives each pixel the coverage it gives it in the whole. Parts are at most
// 64 rows high: the toolkit hands taller ones to its threads, which costs more than their fill.
void fillPathWithin(const PixelTarget& target, const QRegion& pixels, const QPainterPath& path,
                    const QColor& colour, bool antialiased, QPainter::CompositionMode mode) {
    constexpr int rowsAtOnce = 64;
    QImage& image = *target.image;
    const qsizetype stride = image.bytesPerLine();
    uchar* bits = image.bits();
    const QRegion within = pixels & image.rect();
    std::vector<QRect> parts;
    for (const QRect& area : within) {
        for (int top = area.top(); top <= area.bottom(); top += rowsAtOnce) {
            parts.emplace_back(area.left(), top, area.width(),
                               std::min(rowsAtOnce, area.bottom() + 1 - top));
        }
    }
    for (const QRect& part : parts) {
        QImage view(bits + part.y() * stride + part.x() * 4, part.width(), part.height(), stride,
                    QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&view);
        painter.setRenderHint(QPainter::Antialiasing, antialiased);
        painter.setCompositionMode(mode);
        painter.setWorldTransform(target.transform *
                                  QTransform::fromTranslate(-part.x(), -part.y()));
        painter.fillPath(path, colour);
    }
}

// Fills the path's pixels outside its cross (which the caller fills), as the painter would. Along
// a straight side every row (or column) of pixels gets the same coverage: where the pixels below
// are the same in every row too, one row is painted and copied to the others. The corners, and
// sides over pixels that differ, are painted whole.
void fillEdges(const PixelTarget& target, const QPainterPath& path, const Cross& cross,
               const QColor& colour, bool antialiased, QPainter::CompositionMode mode) {
    QImage& image = *target.image;
    const QRect bounds =
        target.transform.mapRect(path.boundingRect()).toAlignedRect().adjusted(-1, -1, 1, 1) &
        image.rect();
    const QRect& across = cross.across;
    const QRect& down = cross.down;
    if (across.isEmpty() || down.isEmpty() || !bounds.contains(across) || !bounds.contains(down)) {
        fillPathWithin(target, QRegion(bounds) - cross.pixels(), path, colour, antialiased, mode);
        return;
    }
    const auto paint = [&](const QRect& part) {
        if (!part.isEmpty())
            fillPathWithin(target, QRegion(part), path, colour, antialiased, mode);
    };
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const auto line = [&](int y) { return rowOf(bits, stride, y); };
    // Corners.
    paint(QRect(QPoint(bounds.left(), bounds.top()), QPoint(down.left() - 1, across.top() - 1)));
    paint(QRect(QPoint(down.right() + 1, bounds.top()), QPoint(bounds.right(), across.top() - 1)));
    paint(QRect(QPoint(bounds.left(), across.bottom() + 1),
                QPoint(down.left() - 1, bounds.bottom())));
    paint(QRect(QPoint(down.right() + 1, across.bottom() + 1),
                QPoint(bounds.right(), bounds.bottom())));
    // The left and right sides: rows alike.
    for (const QRect side :
         {QRect(QPoint(bounds.left(), across.top()), QPoint(across.left() - 1, across.bottom())),
          QRect(QPoint(across.right() + 1, across.top()),
                QPoint(bounds.right(), across.bottom()))}) {
        if (side.isEmpty())
            continue;
        const auto bytes = static_cast<std::size_t>(side.width()) * sizeof(QRgb);
        bool alike = true;
        for (int y = side.top() + 1; alike && y <= side.bottom(); ++y)
            alike = std::memcmp(line(y) + side.left(), line(side.top()) + side.left(), bytes) == 0;
        if (!alike) {
            paint(side);
            continue;
        }
        paint(QRect(side.left(), side.top(), side.width(), 1));
        for (int y = side.top() + 1; y <= side.bottom(); ++y)
            std::memcpy(line(y) + side.left(), line(side.top()) + side.left(), bytes);
    }
    // The top and bottom sides: each row of one colour.
    for (const QRect side :
         {QRect(QPoint(down.left(), bounds.top()), QPoint(down.right(), down.top() - 1)),
          QRect(QPoint(down.left(), down.bottom() + 1), QPoint(down.right(), bounds.bottom()))}) {
        if (side.isEmpty())
            continue;
        bool alike = true;
        for (int y = side.top(); alike && y <= side.bottom(); ++y) {
            const QRgb* row = line(y) + side.left();
            alike = std::all_of(row, row + side.width(), [&](QRgb pixel) { return pixel == *row; });
        }
        if (!alike) {
            paint(side);
            continue;
        }
        paint(QRect(side.left(), side.top(), 1, side.height()));
        for (int y = side.top(); y <= side.bottom(); ++y) {
            QRgb* row = line(y) + side.left();
            std::fill(row + 1, row + side.width(), *row);
        }
    }
}

// The layer's rectangle in the painter's top-left coordinates, in a container of the height.
QRectF layerRect(const Layer& layer, double containerHeight) {
    const platform::CGRect& frame = layer.frame;
    return {frame.minX(), containerHeight - frame.maxY(), frame.width(), frame.height()};
}

// The pixels of a layer of one colour that it covers whole and that lie on the uniform pixels:
// they all get the same blend. None for a layer drawn otherwise.
QRegion blendedAtOnce(const Layer& layer, double containerHeight, const QTransform& transform,
                      const QRegion& uniform) {
    const QRectF rect = layerRect(layer, containerHeight);
    if (!layer.backgroundColor || layer.maskImage || rect.isEmpty())
        return {};
    return coveredPixels(transform, rect, layer.cornerRadius).pixels() & uniform;
}

void paintLayer(QPainter& painter, const Layer& layer, double containerHeight,
                UniformUnder* uniform) {
    if (!layer.backgroundColor)
        return;
    const QRectF rect = layerRect(layer, containerHeight);
    if (rect.isEmpty())
        return;
    const QPainterPath path = roundedRectPath(rect, layer.cornerRadius, layer.maskedCorners);
    const QColor colour = toQColor(*layer.backgroundColor);
    const bool antialiased = layer.edgeAntialiasing || layer.cornerRadius > 0;
    const std::optional<PixelTarget> target =
        uniform != nullptr ? pixelTarget(painter) : std::nullopt;
    if (target) {
        // A colour over pixels of one colour: the pixels it covers whole all get the same blend,
        // so it is blended once and they are filled with it (blending each of them was most of a
        // preview's cost); its edge is blended as ever.
        const QRegion filled =
            blendedAtOnce(layer, containerHeight, target->transform, uniform->pixels);
        const QRect bounds =
            target->transform.mapRect(path.boundingRect()).toAlignedRect().adjusted(-1, -1, 1, 1);
        if (!filled.isEmpty()) {
            fillPixels(*target->image, filled, blendedOnce(uniform->colour, colour));
            const Cross cross = coveredPixels(target->transform, rect, layer.cornerRadius);
            if (filled == cross.pixels()) {
                fillEdges(*target, path, cross, colour, antialiased,
                          QPainter::CompositionMode_SourceOver);
            } else {
                fillPathWithin(*target, QRegion(bounds) - filled, path, colour, antialiased,
                               QPainter::CompositionMode_SourceOver);
            }
            uniform->pixels -= bounds;
            return;
        }
        uniform->pixels -= bounds;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    if (!layer.maskImage) {
        painter.fillPath(path, colour);
        painter.restore();
        return;
    }
    // The colour shows only through the mask's opaque parts.
    QImage tinted = aspectFilledMask(*layer.maskImage, rect.size());
    {
        QPainter tint(&tinted);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(tinted.rect(), colour);
    }
    painter.setClipPath(path, Qt::IntersectClip);
    painter.drawImage(rect.topLeft(), tinted);
    painter.restore();
}

}  // namespace

void paintLayer(QPainter& painter, const Layer& layer, double containerHeight) {
    paintLayer(painter, layer, containerHeight, nullptr);
}

namespace {

// The material's fill shaped by the view's corner radius, then the layers. The target is
// transparent where the view lies, so the fill is copied rather than blended: the same pixels, and
// the toolkit fills whole runs of them at once instead of blending a translucent colour into each
// (the blend, over a preview's half a million pixels at every frame, was most of a gesture's cost).
void paintContent(QPainter& painter, const VisualEffectView& view,
                  const desktop_calls::RGBColor& fill, double width, double height) {
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    background.addRoundedRect(QRectF(0, 0, width, height), view.cornerRadius, view.cornerRadius);
    const QColor colour = toQColor(fill);
    // What the layers lie on: the fill, where it covers whole pixels and no layer was drawn yet.
    UniformUnder uniform;
    if (const auto target = pixelTarget(painter)) {
        // Its pixels written directly, and its edge painted in parts: a large shape is filled on
        // the toolkit's threads, whose hand-overs cost more than the fill.
        const Cross cross =
            coveredPixels(target->transform, QRectF(0, 0, width, height), view.cornerRadius);
        uniform.pixels = cross.pixels();
        uniform.colour = filledOnce(colour);
        // Where the first layer fills its blend, the fill would only be written over.
        const QRegion covered =
            view.wantsLayer && !view.sublayers.empty()
                ? blendedAtOnce(view.sublayers.front(), height, target->transform, uniform.pixels)
                : QRegion();
        fillPixels(*target->image, uniform.pixels - covered, uniform.colour);
        fillEdges(*target, background, cross, colour, true, QPainter::CompositionMode_Source);
    } else {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillPath(background, colour);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (!view.wantsLayer)
        return;
    for (const Layer& layer : view.sublayers)
        paintLayer(painter, layer, height, &uniform);
}

}  // namespace

void paintVisualEffectView(QPainter& painter, const VisualEffectView& view,
                           AppearanceName appearance, double width, double height) {
    VisualEffectViewPainter().paint(painter, view, appearance, width, height);
}

void VisualEffectViewPainter::paint(QPainter& painter, const VisualEffectView& view,
                                    AppearanceName appearance, double width, double height) {
    const QRectF bounds(0, 0, width, height);
    if (bounds.isEmpty())
        return;
    const desktop_calls::RGBColor fill = materialFill(view.material, appearance);
    if (!view.maskImage) {
        // Nothing to cut out afterwards: drawn straight onto the target, as the picture would be
        // drawn over it.
        painter.save();
        paintContent(painter, view, fill, width, height);
        painter.restore();
        return;
    }
    Picture picture{view, fill, width, height};
    if (picture != painted_) {
        // Marked unknown first: an exception while painting leaves no half-made picture behind.
        painted_.reset();
        compose(picture);
        painted_ = std::move(picture);
    }
    painter.drawImage(0, 0, content_);
}

void VisualEffectViewPainter::compose(const Picture& picture) {
    const VisualEffectView& view = picture.view;
    const QRectF bounds(0, 0, picture.width, picture.height);
    const QSize size(static_cast<int>(std::ceil(picture.width)),
                     static_cast<int>(std::ceil(picture.height)));
    if (content_.size() != size)
        content_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    content_.fill(Qt::transparent);
    QPainter inner(&content_);
    paintContent(inner, view, picture.fill, picture.width, picture.height);
    if (view.maskImage) {
        // The mask image covers the view: drawn at its own size, its corners kept by the cap
        // insets when the view is larger.
        if (mask_.size() != size || maskRadius_ != view.maskImage->cornerRadius) {
            maskRadius_.reset();
            if (mask_.size() != size)
                mask_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
            mask_.fill(Qt::transparent);
            QPainter maskPainter(&mask_);
            maskPainter.setRenderHint(QPainter::Antialiasing);
            drawRoundedRectFill(maskPainter, bounds, view.maskImage->cornerRadius);
            maskPainter.end();
            maskRadius_ = view.maskImage->cornerRadius;
        }
        inner.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        inner.drawImage(0, 0, mask_);
    }
}

}  // namespace zoral::ui
