// Which of the simulated desktop's components receive the input that nobody took before them,
// and in what order. The Dock registers its tiles itself when it is installed.

#include "sim/input_pipeline.h"
#include "sim/keyboard_effects.h"
#include "sim/spaces.h"
#include "sim/status_bar.h"
#include "sim/tabs.h"
#include "sim/window_drags.h"

namespace zoral::sim {

void InputPipeline::registerReceivers() {
    // The window server's own: dragging windows, the space hot keys and the spaces bar of Mission
    // Control; then what the applications do.
    registerWindowDrags(*this);
    Spaces::registerInput(*this);
    registerKeyboardEffects(*this);
    Tabs::registerInput(*this);
    SystemStatusBar::registerInput(*this);
}

}  // namespace zoral::sim
