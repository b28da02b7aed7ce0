// What a gliding preview costs to paint: at every frame of a glide the window's buffer has a new
// size, is cleared by the toolkit and painted by the preview's painter. The preview is the live
// tooltip's view (a translucent material, rounded, with a tinted layer inside) growing from a
// quarter of a display to half of one, as a snap's preview does.

#include <QImage>
#include <QPainter>
#include <cmath>

#include <benchmark/benchmark.h>

#include "ui/toolkit/visual_effect_view.h"
#include "ui/widgets/application.h"
#include "ui/widgets/qt_painting.h"

namespace {

using namespace zoral;

ui::VisualEffectView previewView() {
    ui::VisualEffectView view;
    view.material = ui::Material::hudWindow;
    view.cornerRadius = 10;
    view.sublayers = {ui::Layer{.frame = {8, 8, 704, 859},
                                .backgroundColor = desktop_calls::RGBColor{0.2, 0.5, 1, 0.25},
                                .cornerRadius = 6}};
    return view;
}

void BM_PreviewGlideFrame(benchmark::State& state) {
    ui::ensureApplication();
    const ui::VisualEffectView view = previewView();
    ui::VisualEffectViewPainter painter;
    constexpr int frames = 24;
    int frame = 0;
    for (auto _ : state) {
        const double progress = static_cast<double>(frame % frames + 1) / frames;
        const double width = std::round(360 + 360 * progress);
        const double height = std::round(437 + 438 * progress);
        QImage buffer(static_cast<int>(width), static_cast<int>(height),
                      QImage::Format_ARGB32_Premultiplied);
        buffer.fill(Qt::transparent);
        QPainter target(&buffer);
        painter.paint(target, view, ui::AppearanceName::darkAqua, width, height);
        target.end();
        benchmark::DoNotOptimize(buffer.constBits());
        ++frame;
    }
    state.SetItemsProcessed(state.iterations());
}
// The toolkit may fill on threads of its own: the cost counted is the whole process's.
BENCHMARK(BM_PreviewGlideFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace
