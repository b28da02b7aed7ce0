// A window paints its visual-effect view again at every step of a move or a fade. The painter
// that keeps the picture between paints shows what painting it anew would, through every change of
// the view, its appearance and its size.

#include <QImage>
#include <QPainter>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ui_world.h"
#include "ui/qt/painting.h"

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
              .backgroundColor = platform::RGBColor{1, 0, 0, 0.7},
              .cornerRadius = 16,
              .maskedCorners = static_cast<std::uint8_t>(corner::minXMinY | corner::maxXMaxY)},
        Layer{.frame = {100, 400, 200, 200},
              .backgroundColor = platform::RGBColor{0, 1, 0, 1},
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
             v.sublayers[0].backgroundColor = platform::RGBColor{0, 0, 1, 1};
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

}  // namespace
}  // namespace zoral::ui
