// The tooltip size reaches the running engine: the program's preferences window and its engine
// share one tooltip controller, so the user's move of the slider shows in the very next gesture's
// tooltip, with no restart.

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/ax_access.h"
#include "desktop_calls/program_windows.h"
#include "engine/end_to_end/end_to_end_world.h"
#include "preferences/tabs/general_tab.h"
#include "preferences/window/preferences_window.h"
#include "preferences/window/swift_preferences_controller.h"
#include "settings/defaults.h"
#include "sim/program_windows.h"
#include "support/widget_driver.h"

namespace zoral::preferences {
namespace {

using platform::CGSize;
using settings::Defaults::Keys;
using settings::Defaults::readValue;

class TooltipSizeEndToEndTest : public engine::testing::EndToEndWorld {
protected:
    ~TooltipSizeEndToEndTest() override {
        if (preferences && preferences->window())
            preferences->window()->close();
        preferences.reset();
    }

    // The preferences window as the program opens it, handed the engine's tooltips; on the
    // external display, clear of the editor's window that the gestures start on.
    GeneralTabController& openPreferences() {
        preferences =
            makePreferencesWindow({.access = &desktop::AXAccess::shared(), .tooltips = *tooltips});
        preferences->window()->setFrameOrigin({2400, 100});
        preferences->showTab(settings::PreferencesTab::general);
        auto& code = dynamic_cast<SwiftPreferencesController&>(*preferences);
        return dynamic_cast<GeneralTabController&>(
            *code.splitViewController()->contentViewControllers().front());
    }

    // The size of the tooltip the desktop shows while the fingers rest after a scroll to the left
    // on the editor's title bar (a snap to the left half: the window tooltip); none when no
    // tooltip shows. The fingers lift afterwards and the tooltip fades.
    std::optional<CGSize> tooltipDuringSnap() {
        input().movePointer(titleBarOf(front));
        sim::ScrollStroke stroke = engine::testing::scrollLeft();
        stroke.liftAfter = 1;
        const double seconds = hardware().play(std::vector<sim::HardwareStep>{stroke});
        scheduler().runFor(0.5);
        std::optional<CGSize> shown;
        const auto tooltipLevel =
            desktop_calls::windowLevelForKey(desktop_calls::CGWindowLevelKey::assistiveTechHigh);
        for (const sim::ProgramWindow& window : sim::ProgramWindows::of(*world).visible()) {
            if (window.style.level == tooltipLevel)
                shown = window.frame.size;
        }
        scheduler().runFor(seconds + 1);
        return shown;
    }

    std::shared_ptr<PreferencesWindowController> preferences;
};

TEST_F(TooltipSizeEndToEndTest, TheSliderSizesTheNextGesturesTooltip) {
    startEngine();
    GeneralTabController& general = openPreferences();
    EXPECT_EQ(tooltipDuringSnap(), (CGSize{40, 30})) << "8 x 6 times the default size 5";

    for (int step = 0; step < 3; ++step)
        ui::testing::key(*general.tooltipSizeSlider(), Qt::Key_Right);
    ASSERT_EQ(readValue(Keys::tooltipSize()), 8);
    EXPECT_EQ(tooltipDuringSnap(), (CGSize{64, 48}));

    ui::testing::key(*general.tooltipSizeSlider(), Qt::Key_Home);
    ASSERT_EQ(readValue(Keys::tooltipSize()), 3) << "the slider's least";
    EXPECT_EQ(tooltipDuringSnap(), (CGSize{24, 18}));
}

}  // namespace
}  // namespace zoral::preferences
