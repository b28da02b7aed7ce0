// The words of every gesture row in the Windows, Snapping, Apps and Menubar tabs: the title, the
// description and the description's tool tip, each compared whole with the text the user is meant
// to read. The expected texts are written here on their own, not taken from the tabs' sources, so
// that a slip in a tab's text (a swipe that goes the wrong way, a lost sentence) shows.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/enum_table.h"
#include "preferences/tabs/apps_tab.h"
#include "preferences/tabs/menubar_tab.h"
#include "preferences/tabs/snapping_tab.h"
#include "preferences/tabs/windows_tab.h"
#include "preferences/widgets/gesture_view.h"
#include "settings/action_user_type.h"
#include "support/ui_world.h"
#include "tab_window.h"
#include "ui/widgets/stack_view.h"
#include "ui/widgets/titled_window.h"

namespace zoral::preferences {
namespace {

using enum settings::ActionUserType;
using Stacks = std::vector<std::shared_ptr<ui::StackView>>;

// A title that is the program's own choice (closing, sixths) or, on the centring row, a pop-up in
// place of the title: only its presence is checked.
constexpr const char* ownChoice = nullptr;
// What the description's tool tip says when a row has nothing to add.
constexpr const char* noInfo = "No additional info available.";

struct RowText {
    settings::ActionUserType kind;
    const char* title;
    const char* description;
    const char* tooltip;
};

class GestureRowTexts : public ui::testing::UiWorldTest {
protected:
    ~GestureRowTexts() override {
        if (window)
            window->close();
    }

    // Shows the tab, whose view loads then, and answers it.
    template <class Tab>
    std::shared_ptr<Tab> shown() {
        auto tab = std::make_shared<Tab>();
        testing::showTab(window, tab);
        return tab;
    }

    // Every row of the stacks, by kind: each kind has exactly one row, and the table names them
    // all.
    static std::map<settings::ActionUserType, std::shared_ptr<GestureView>> rowsByKind(
        const Stacks& stacks) {
        std::map<settings::ActionUserType, std::shared_ptr<GestureView>> rows;
        for (const auto& stack : stacks) {
            for (const auto& view : stack->arrangedSubviews()) {
                auto row = std::dynamic_pointer_cast<GestureView>(view);
                if (!row)
                    continue;
                const auto kind = row->action();
                EXPECT_TRUE(rows.emplace(kind, std::move(row)).second)
                    << "two rows for " << platform::caseName(kind);
            }
        }
        return rows;
    }

    static void expectTexts(const Stacks& stacks, const std::vector<RowText>& table) {
        auto rows = rowsByKind(stacks);
        EXPECT_EQ(rows.size(), table.size());
        for (const RowText& expected : table) {
            SCOPED_TRACE(platform::caseName(expected.kind));
            const auto found = rows.find(expected.kind);
            if (found == rows.end()) {
                ADD_FAILURE() << "no row";
                continue;
            }
            const GestureView& row = *found->second;
            if (expected.title != ownChoice) {
                ASSERT_NE(row.titleView(), nullptr);
                EXPECT_EQ(row.titleView()->stringValue(), expected.title);
            } else if (row.titleView()) {
                EXPECT_FALSE(row.titleView()->stringValue().empty());
            } else {
                EXPECT_NE(row.popUpButton(), nullptr);
            }
            EXPECT_EQ(row.infoView()->stringValue(), expected.description);
            EXPECT_EQ(row.infoView()->toolTip(), expected.tooltip);
        }
    }

    static std::string titleOf(const Stacks& stacks, settings::ActionUserType kind) {
        const auto rows = rowsByKind(stacks);
        const auto found = rows.find(kind);
        return found == rows.end() || !found->second->titleView()
                   ? std::string()
                   : found->second->titleView()->stringValue();
    }

    std::shared_ptr<ui::TitledWindow> window;
};

TEST_F(GestureRowTexts, WindowsTab) {
    const auto tab = shown<WindowsTabController>();
    const Stacks stacks{tab->generalGestureStack(), tab->tabsGestureStack(),
                        tab->screensGestureStack()};
    // clang-format off
    expectTexts(stacks, {
        {windowQuit, "Quit",
         "Pinch in twice to quit an application.",
         "You can also try to tap, hold and pinch in once, but this might not work reliably.\n\n"
         "Alternatively, while holding the general modifier, swipe down twice or tap, hold and swipe down once."},
        {windowClose, ownChoice,
         "Pinch in once to close a window.",
         "Alternatively, swipe down once while holding the general modifier."},
        {windowMinimize, "Minimize",
         "Swipe down once to minimize a window.",
         "In fullscreen mode, tap and hold before swiping down."},
        {windowFullscreen, "Fullscreen",
         "Pinch out or tap, hold and swipe up to enter or exit fullscreen mode.",
         noInfo},
        {windowHide, "Hide",
         "Double tap with the general modifier to hide all windows of an application. Use the secondary modifier to hide all other apps.",
         "Please make sure that the 'Smart zoom' option is checked in System Settings › Trackpad › Scroll & Zoom."},
        {spacesMove, "Spaces",
         "Tap, hold and swipe or use the general modifier to move a window between Mission Control spaces.",
         "Please make sure that the default values '⌃←' and '⌃→' are set for System Settings › Keyboard › Shortcuts › Mission Control › Move left/right a space."},
        {tabClose, ownChoice,
         "Pinch in to close a tab.",
         "Alternatively, swipe down once while holding the general modifier."},
        {tabDetach, "Detach",
         "Tap and hold to detach a native tab into a new window. Follow up with any other gesture.",
         noInfo},
        {screensMove, "Screens",
         "Swipe up, down, left or right to move a window to the next screen in that direction.",
         noInfo},
        {screensFullscreen, "Fullscreen",
         "On a two screen setup, use the screen modifier or pinch out twice to directly enter fullscreen mode on the other screen.",
         "Alternatively, tap, hold and pinch also works."},
    });
    // clang-format on
    // Closing a window and closing a tab go by one word.
    EXPECT_EQ(titleOf(stacks, windowClose), titleOf(stacks, tabClose));
}

TEST_F(GestureRowTexts, SnappingTab) {
    const auto tab = shown<SnappingTabController>();
    // clang-format off
    expectTexts({tab->snappingGestureStack(), tab->thirdsGestureStack(), tab->ninthsGestureStack()}, {
        {snapCenter, ownChoice,
         "Double tap to unsnap and/or center a window.",
         "Please make sure that the 'Smart zoom' option is checked in System Settings › Trackpad › Scroll & Zoom."},
        {snapMax, "Maximize",
         "Swipe up once to fill the entire desktop area.",
         noInfo},
        {snapHalves, "Halves",
         "Swipe horizontally to snap to the left or right half of the screen.",
         noInfo},
        {snapVertical, "Vertical",
         "Double-swipe vertically to snap to the top or bottom half of the screen.",
         noInfo},
        {snapQuarters, "Quarters",
         "Swipe horizontally and vertically to snap to a quarter. Both orders work.",
         noInfo},
        {snapAlmost, "90% Max",
         "Swipe up once to fill almost the entire desktop area.",
         "You can still access the upper sixth by swiping up twice."},
        {snapThirds, "Thirds",
         "Swipe horizontally to switch between thirds and two-thirds. Tap and hold to access the middle third directly.",
         noInfo},
        {snapSixths, ownChoice,
         "In addition, swipe vertically to access the upper and lower halves of those thirds.",
         noInfo},
        {snapNinths, "Ninths",
         "Swipe to access ninths, two-ninths and four-ninths in a 3×3 grid.",
         noInfo},
    });
    // clang-format on
}

TEST_F(GestureRowTexts, AppsTab) {
    const auto tab = shown<AppsTabController>();
    // clang-format off
    expectTexts({tab->dockGestureStack()}, {
        {appChain, "Activate",
         "Tap and hold to activate and chain an app's frontmost window. This allows you to apply any window gesture afterwards.",
         "You might want to disable this gesture or lower the touch sensitivity if you are experiencing trouble with right-clicking on dock icons."},
        {appCycle, "Cycle",
         "Swipe left or right to activate and chain windows of an app in forward or backward order.",
         noInfo},
        {appQuit, "Quit",
         "Pinch in to quit an application.",
         noInfo},
        {appMinimize, "Minimize",
         "Swipe down to minimize the frontmost window. Use the secondary modifier to minimize all windows.",
         "Alternatively, pinch in twice to minimize all windows."},
        {appUnminimize, "Unminimize",
         "Swipe up to unminimize and chain the last window. Use the secondary modifier to unminimize all windows.",
         "Alternatively, pinch out twice to unminimize all windows. Unminimizing also chains the window, which allows you to apply any window gesture afterwards."},
        {appHide, "Hide",
         "Double tap to hide all windows of an application. Use the secondary modifier to hide all other apps.",
         "Please make sure that the 'Smart zoom' option is checked in System Settings › Trackpad › Scroll & Zoom."},
        {appNewTab, "New Tab",
         "Pinch out to open a new tab or window (⌘N).",
         noInfo},
    });
    // clang-format on
}

TEST_F(GestureRowTexts, MenubarTab) {
    const auto tab = shown<MenubarTabController>();
    // clang-format off
    expectTexts({tab->menubarGestureStack(), tab->missionControlGestureStack()}, {
        {menubarAppSwitcher, "App Switcher",
         "Tap, hold and scroll to invoke the ⌘-tab app switcher or swipe left/right to directly activate the previous/next app.",
         noInfo},
        {menubarUnsnap, "Unsnap",
         "Double tap to unsnap all windows on the current screen. Use the secondary modifier for all screens.",
         noInfo},
        {menubarMinimize, "Minimize",
         "Swipe down to minimize all windows. Once for the current screen, twice or with the secondary modifier for all.",
         noInfo},
        {menubarUnminimize, "Unminimize",
         "Swipe up to unminimize all windows. Once for the current screen, twice or with the secondary modifier for all.",
         noInfo},
        {menubarScreens, "Screens",
         "Swipe up, down, left or right to move all snapped windows to the next screen in that direction.",
         noInfo},
        {missionControlSpace, "Screens",
         "Swipe up, down, left or right to move a Mission Control space (desktop or fullscreen app) to the next screen in that direction.",
         "Please note that some windows, e.g. the currently active desktop, cannot be moved."},
    });
    // clang-format on
}

}  // namespace
}  // namespace zoral::preferences
