#pragma once

// The General tab in a window of its own, on a desktop of the test's own; and the permission as the
// system announces it.

#include <memory>

#include "app/diagnostics/diagnostics.h"
#include "desktop/ax_access.h"
#include "engine/tooltips/live_tooltip_window.h"
#include "engine/tooltips/tooltip_controller.h"
#include "preferences/tabs/general_tab.h"
#include "support/ui_world.h"
#include "tab_window.h"
#include "ui/widgets/color.h"
#include "ui/widgets/popover.h"
#include "ui/widgets/titled_window.h"

namespace zoral::preferences::testing {

inline desktop_calls::RGBColor resolved(ui::SystemColor colour) {
    return ui::Color(colour).resolved(ui::systemAppearanceName());
}

class GeneralTabWorldTest : public ui::testing::UiWorldTest {
protected:
    ~GeneralTabWorldTest() override {
        if (tab->popover())
            tab->popover()->close();
        if (window)
            window->close();
    }

    // Shows the window with the tab (made the first time, which loads the tab's view), which makes
    // the tab appear.
    void show() { showTab(window, tab); }
    void hide() { window->orderOut(); }

    void grantAccessibility(bool granted) {
        // Announced both ways, so that the process's monitor checks again whatever it saw last.
        world->setTrusted(!granted);
        world->setTrusted(granted);
        scheduler().advance(desktop::AXAccess::recheckDelay);
    }

    // The program's tooltip controller, whose windows the tab rebuilds.
    std::shared_ptr<engine::TooltipController> tooltips =
        engine::TooltipController::make(std::make_shared<engine::LiveTooltipWindow>());
    std::shared_ptr<GeneralTabController> tab = std::make_shared<GeneralTabController>(*tooltips);
    std::shared_ptr<ui::TitledWindow> window;
};

}  // namespace zoral::preferences::testing
