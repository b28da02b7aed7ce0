// A window paints its visual-effect view again at every step of a move or a fade. The painter
// that keeps the picture between paints shows what painting it anew would, through every change of
// the view, its appearance and its size.

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ui_world.h"
#include "ui/widgets/qt_painting.h"

namespace zoral::ui {
namespace {

class VisualEffectPaintingTest : public testing::UiWorldTest {};

// The picture painted onto a transparent target a little larger than the view.
template <class Paint>
QImage painted(double width, double height, const Paint& paint) {
    QImage target(static_cast<int>(width) + 2, static_cast<int>(height) + 2,
                  QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    paint(painter);
    return target;
}

TEST_F(VisualEffectPaintingTest, TheKeptPictureIsThePicturePaintedAnew) {
    VisualEffectView view;
    view.cornerRadius = 10;
    view.maskImage = MaskImage{.size = {40, 40}, .cornerRadius = 12, .capInsets = 14};
    view.sublayers = {
        Layer{.frame = {20, 30, 300, 200},
              .backgroundColor = desktop_calls::RGBColor{1, 0, 0, 0.7},
              .cornerRadius = 16,
              .maskedCorners = static_cast<std::uint8_t>(corner::minXMinY | corner::maxXMaxY)},
        Layer{.frame = {100, 400, 200, 200},
              .backgroundColor = desktop_calls::RGBColor{0, 1, 0, 1},
              .maskImage = "TooltipMinus"}};

    struct Step {
        std::string change;
        std::function<void(VisualEffectView&)> apply;
        AppearanceName appearance;
        double width;
        double height;
    };
    const auto same = [](VisualEffectView&) {};
    const std::vector<Step> steps = {
        {"first paint", same, AppearanceName::aqua, 720, 875},
        {"painted again", same, AppearanceName::aqua, 720, 875},
        {"dark", same, AppearanceName::darkAqua, 720, 875},
        {"a layer's colour",
         [](VisualEffectView& v) {
             v.sublayers[0].backgroundColor = desktop_calls::RGBColor{0, 0, 1, 1};
         },
         AppearanceName::darkAqua, 720, 875},
        {"the material", [](VisualEffectView& v) { v.material = Material::hudWindow; },
         AppearanceName::darkAqua, 720, 875},
        {"the mask's radius", [](VisualEffectView& v) { v.maskImage->cornerRadius = 30; },
         AppearanceName::darkAqua, 720, 875},
        {"smaller", same, AppearanceName::darkAqua, 333.3, 401.7},
        {"light again", same, AppearanceName::aqua, 333.3, 401.7},
        {"no mask", [](VisualEffectView& v) { v.maskImage.reset(); }, AppearanceName::aqua, 333.3,
         401.7},
        {"no layer", [](VisualEffectView& v) { v.wantsLayer = false; }, AppearanceName::vibrantDark,
         100.5, 60.25},
        {"a mask once more",
         [](VisualEffectView& v) {
             v.maskImage = MaskImage{.size = {10, 10}, .cornerRadius = 25};
         },
         AppearanceName::vibrantDark, 100.5, 60.25},
    };
    VisualEffectViewPainter kept;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        step.apply(view);
        const QImage anew = painted(step.width, step.height, [&](QPainter& painter) {
            paintVisualEffectView(painter, view, step.appearance, step.width, step.height);
        });
        const QImage fromKept = painted(step.width, step.height, [&](QPainter& painter) {
            kept.paint(painter, view, step.appearance, step.width, step.height);
        });
        EXPECT_TRUE(fromKept == anew);
    }
}

// Translucent layers over the fill are not blended pixel by pixel where the pixels below are all
// the fill: the picture is the one that blending every pixel gives, to the last bit, at every
// scale.
TEST_F(VisualEffectPaintingTest, TheLayersArePaintedAsBlendingEveryPixelPaintsThem) {
    const desktop_calls::RGBColor tint{0.2, 0.5, 1, 0.25};
    struct Case {
        std::string name;
        double scale;
        double width;
        double height;
        double cornerRadius;
        std::vector<Layer> layers;
    };
    const std::vector<Case> cases = {
        {"a preview's layer",
         1,
         720,
         875,
         10,
         {Layer{.frame = {8, 8, 704, 859}, .backgroundColor = tint, .cornerRadius = 6}}},
        {"at scale 2",
         2,
         720,
         875,
         10,
         {Layer{.frame = {8, 8, 704, 859}, .backgroundColor = tint, .cornerRadius = 6}}},
        {"at a fractional size and place",
         2,
         333.3,
         401.7,
         10,
         {Layer{.frame = {7.25, 9.5, 300.4, 350.6}, .backgroundColor = tint, .cornerRadius = 6.5}}},
        {"at scale 3",
         3,
         100,
         80,
         5,
         {Layer{.frame = {10, 10, 80, 60}, .backgroundColor = tint, .cornerRadius = 4}}},
        {"at scale 1.5 (no whole pixels)",
         1.5,
         100,
         80,
         5,
         {Layer{.frame = {10, 10, 80, 60}, .backgroundColor = tint, .cornerRadius = 4}}},
        {"a layer over the rounded corners and past the edge",
         1,
         200,
         150,
         30,
         {Layer{.frame = {-10, -10, 220, 170}, .backgroundColor = tint, .cornerRadius = 0}}},
        {"square edges without antialiasing",
         1,
         200,
         150,
         0,
         {Layer{.frame = {20, 20, 100, 50}, .backgroundColor = tint}}},
        {"some corners rounded",
         2,
         200,
         150,
         8,
         {Layer{.frame = {0, 75, 100, 75},
                .backgroundColor = tint,
                .cornerRadius = 10,
                .maskedCorners = corner::maxXMinY,
                .edgeAntialiasing = true}}},
        {"overlapping layers",
         1,
         300,
         200,
         10,
         {Layer{.frame = {10, 10, 200, 150}, .backgroundColor = tint, .cornerRadius = 6},
          Layer{.frame = {100, 50, 180, 140},
                .backgroundColor = desktop_calls::RGBColor{1, 0, 0, 0.5},
                .cornerRadius = 12},
          Layer{.frame = {220, 20, 60, 40},
                .backgroundColor = desktop_calls::RGBColor{0, 1, 0, 0.6}}}},
        {"an opaque layer and a clear one",
         1,
         300,
         200,
         10,
         {Layer{.frame = {10, 10, 100, 100},
                .backgroundColor = desktop_calls::RGBColor{0, 0, 1, 1}},
          Layer{.frame = {150, 10, 100, 100},
                .backgroundColor = desktop_calls::RGBColor{0, 0, 1, 0}}}},
    };
    for (const Case& c : cases) {
        for (const AppearanceName appearance : {AppearanceName::aqua, AppearanceName::darkAqua}) {
            SCOPED_TRACE(c.name + (appearance == AppearanceName::aqua ? ", light" : ", dark"));
            VisualEffectView view;
            view.material = Material::hudWindow;
            view.cornerRadius = c.cornerRadius;
            view.sublayers = c.layers;
            const auto target = [&] {
                QImage image(static_cast<int>(std::ceil(c.width * c.scale)),
                             static_cast<int>(std::ceil(c.height * c.scale)),
                             QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(c.scale);
                image.fill(Qt::transparent);
                return image;
            };
            QImage painted = target();
            {
                QPainter painter(&painted);
                paintVisualEffectView(painter, view, appearance, c.width, c.height);
            }
            // Every pixel blended: the fill copied in, each layer blended over it.
            QImage blended = target();
            {
                QPainter painter(&blended);
                painter.setRenderHint(QPainter::Antialiasing);
                QPainterPath background;
                background.addRoundedRect(QRectF(0, 0, c.width, c.height), c.cornerRadius,
                                          c.cornerRadius);
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.fillPath(background, toQColor(materialFill(view.material, appearance)));
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
                for (const Layer& layer : c.layers) {
                    painter.setRenderHint(QPainter::Antialiasing,
                                          layer.edgeAntialiasing || layer.cornerRadius > 0);
                    const QRectF rect(layer.frame.minX(), c.height - layer.frame.maxY(),
                                      layer.frame.width(), layer.frame.height());
                    painter.fillPath(roundedRectPath(rect, layer.cornerRadius, layer.maskedCorners),
                                     toQColor(*layer.backgroundColor));
                }
            }
            EXPECT_TRUE(painted == blended);
        }
    }
}

}  // namespace
}  // namespace zoral::ui
