#include "engine/tooltips/live_tooltip_window.h"

#include "desktop_calls/program_windows.h"
#include "desktop_calls/screens.h"
#include "engine/model/engine_settings.h"

namespace zoral::engine {

namespace {

// Where the screen cannot blend, the preview is a frame this wide.
constexpr double outlineWidthWithoutBlending = 4;

ui::WindowConfiguration liveConfiguration() {
    using Configuration = ui::WindowConfiguration;
    Configuration made;
    made.contentRect = {0, 0, 100, 100};
    made.styleMask = Configuration::titled | Configuration::fullSizeContentView;
    made.titlebarAppearsTransparent = true;
    made.ignoresMouseEvents = true;
    made.movableByWindowBackground = true;
    made.animationBehavior = Configuration::animationBehaviorNone;
    made.level = desktop_calls::windowLevelForKey(desktop_calls::CGWindowLevelKey::floatingWindow);
    made.collectionBehavior = Configuration::canJoinAllSpaces | Configuration::fullScreenAuxiliary;
    return made;
}

}  // namespace

LiveTooltipWindow::LiveTooltipWindow()
    : ui::Window(liveConfiguration()),
      resizeAnimationTime_(processEngineSettings()->tooltipAnimationTime()) {
    contentView().state = ui::VisualEffectView::State::active;
    contentView().blendingMode = ui::VisualEffectView::BlendingMode::behindWindow;
    // Half a display of opaque fill would hide the very window it previews.
    setOutlineWidthWithoutBlending(outlineWidthWithoutBlending);
    show();
}

void LiveTooltipWindow::show() {
    if (desktop_calls::isOperatingSystemAtLeast({10, 14, 0})) {
        contentView().material = effectiveAppearance() == ui::AppearanceName::darkAqua
                                     ? ui::Material::hudWindow
                                     : ui::Material::light;
    }
    isFading_ = false;
    setAlphaValue(1.0);
    setNeedsDisplay();
}

void LiveTooltipWindow::fadeOut(double duration) {
    isFading_ = true;
    animateAlphaValue(0.0, duration, ui::TimingFunction::standard(), [this] {
        if (!isFading_)
            return;
        isShowing_ = false;
        isFading_ = false;
        orderOut();
    });
}

double LiveTooltipWindow::animationResizeTime(platform::CGRect) const {
    return resizeAnimationTime_;
}

}  // namespace zoral::engine
