#include "ui/widgets/image_view.h"

#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "desktop_calls/screens.h"
#include "ui/widgets/image_assets.h"
#include "ui/widgets/qt_image.h"
#include "ui/widgets/qt_view.h"

namespace zoral::ui {

namespace {

std::uint32_t channel(double value) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

// Source-atop with an opaque colour: every pixel takes the colour and keeps its own alpha.
void paintAtop(Image& image, const desktop_calls::RGBColor& colour) {
    for (std::uint32_t& pixel : image.data()) {
        const double alpha = static_cast<double>(pixel >> 24) / 255.0;
        pixel = (channel(alpha) << 24) | (channel(colour.red * alpha) << 16) |
                (channel(colour.green * alpha) << 8) | channel(colour.blue * alpha);
    }
}

// A symbol's drawing size for its configuration: the point size, larger or smaller by the scale.
int symbolSide(const SymbolConfiguration& configuration) {
    const double factor = configuration.scale == SymbolScale::small   ? 1.0
                          : configuration.scale == SymbolScale::large ? 1.6
                                                                      : 1.3;
    return std::max(1, static_cast<int>(std::lround(configuration.pointSize * factor)));
}

class ImageWidget final : public ForwardingWidget<QWidget> {
public:
    explicit ImageWidget(View& owner) : ForwardingWidget<QWidget>(owner) {}

    QSize sizeHint() const override { return hint; }
    // An image is not squeezed below its size.
    QSize minimumSizeHint() const override { return hint; }

    QSize hint{0, 0};

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& view = dynamic_cast<const ImageView&>(owner());
        const Image shown = view.render();
        if (shown.isEmpty())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Drawn in the middle of the view, scaled to fit it with its proportions kept.
        const QImage image = toQImage(shown);
        const QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        const QRectF target(
            QPointF((width() - fitted.width()) / 2.0, (height() - fitted.height()) / 2.0), fitted);
        painter.drawImage(target, image);
    }
};

ImageWidget& widgetOf(const View& view) {
    auto* widget = dynamic_cast<ImageWidget*>(qtWidget(view));
    // An image view is always made with its image widget.
    if (widget == nullptr)
        std::abort();
    return *widget;
}

}  // namespace

ImageView::ImageView()
    : View(std::make_unique<ImageWidget>(*this)), width_(0), height_(0), fixedSize_(false) {}

ImageView::ImageView(int width, int height)
    : View(std::make_unique<ImageWidget>(*this)), width_(width), height_(height), fixedSize_(true) {
    ImageWidget& widget = widgetOf(*this);
    widget.hint = QSize(width, height);
    widget.resize(width, height);
}

void ImageView::setImage(const std::string& assetName) {
    name_ = assetName;
    symbol_ = false;
    if (!fixedSize_) {
        const platform::CGSize size = imageAssetSize(assetName);
        resizeTo(static_cast<int>(size.width), static_cast<int>(size.height));
    }
    reload();
}

void ImageView::setSymbol(const std::string& symbolName, SymbolConfiguration configuration) {
    name_ = symbolName;
    symbol_ = true;
    configuration_ = configuration;
    if (!fixedSize_) {
        const int side = symbolSide(configuration);
        resizeTo(side, side);
    }
    reload();
}

void ImageView::resizeTo(int width, int height) {
    width_ = width;
    height_ = height;
    ImageWidget& widget = widgetOf(*this);
    widget.hint = QSize(width, height);
    widget.updateGeometry();
    widget.resize(width, height);
}

void ImageView::reload() {
    const bool exists = symbol_ ? hasSymbol(name_) : hasImageAsset(name_);
    paintedColour_.reset();
    if (!exists) {
        image_.reset();
        isTemplate_ = false;
    } else {
        image_ = symbol_ ? renderSymbol(name_, width_, height_)
                         : renderImageAsset(name_, width_, height_);
        isTemplate_ = symbol_ || isTemplateImageAsset(name_);
    }
    qtWidget(*this)->update();
}

void ImageView::setContentTintColor(std::optional<desktop_calls::RGBColor> colour) {
    tint_.reset();
    contentTint_ = std::move(colour);
    qtWidget(*this)->update();
}

void ImageView::setTintColor(const Color& colour) {
    const desktop_calls::RGBColor rgb = colour.resolved(systemAppearanceName());
    if (desktop_calls::isOperatingSystemAtLeast({10, 14, 0})) {
        setContentTintColor(rgb);
        tint_ = colour;
        return;
    }
    tint_ = colour;
    if (!image_)
        return;
    isTemplate_ = false;
    paintedColour_ = rgb;
    paintAtop(*image_, rgb);
    qtWidget(*this)->update();
}

void ImageView::setImageScaling(ImageScaling scaling) {
    scaling_ = scaling;
    qtWidget(*this)->update();
}

Image ImageView::render() const {
    if (!image_)
        return Image(width_, height_);
    Image shown = *image_;
    if (isTemplate_) {
        paintAtop(shown, contentTint_.value_or(
                             Color(SystemColor::label).resolved(systemAppearanceName())));
    }
    return shown;
}

void ImageView::viewDidChangeEffectiveAppearance() {
    // A copy: setting the tint replaces the one kept.
    if (const std::optional<Color> tint = tint_)
        setTintColor(*tint);
}

}  // namespace zoral::ui
