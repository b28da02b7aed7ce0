#include "ui/qt/painting.h"

#include <QImage>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "ui/qt/qt_image.h"
#include "ui/toolkit/image_assets.h"

namespace zoral::ui {

QColor toQColor(const platform::RGBColor& colour) {
    return QColor::fromRgbF(static_cast<float>(colour.red), static_cast<float>(colour.green),
                            static_cast<float>(colour.blue), static_cast<float>(colour.alpha));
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

void paintLayer(QPainter& painter, const Layer& layer, double containerHeight) {
    if (!layer.backgroundColor)
        return;
    const platform::CGRect& frame = layer.frame;
    const QRectF rect(frame.minX(), containerHeight - frame.maxY(), frame.width(), frame.height());
    if (rect.isEmpty())
        return;
    const QPainterPath path = roundedRectPath(rect, layer.cornerRadius, layer.maskedCorners);
    const QColor colour = toQColor(*layer.backgroundColor);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, layer.edgeAntialiasing || layer.cornerRadius > 0);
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

namespace {

// The material's fill shaped by the view's corner radius, then the layers. The target is
// transparent where the view lies, so the fill is copied rather than blended: the same pixels, and
// the toolkit fills whole runs of them at once instead of blending a translucent colour into each
// (the blend, over a preview's half a million pixels at every frame, was most of a gesture's cost).
void paintContent(QPainter& painter, const VisualEffectView& view, const platform::RGBColor& fill,
                  double width, double height) {
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    background.addRoundedRect(QRectF(0, 0, width, height), view.cornerRadius, view.cornerRadius);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillPath(background, toQColor(fill));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (view.wantsLayer) {
        for (const Layer& layer : view.sublayers)
            paintLayer(painter, layer, height);
    }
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
    const platform::RGBColor fill = materialFill(view.material, appearance);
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
