// The gesture tabs together: each action kind has its row in one tab only, in its kind's tint,
// and every row is whole.

#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "dock_menubar_tab_world.h"
#include "platform/enum_table.h"
#include "preferences/tabs/apps_tab.h"
#include "preferences/tabs/menubar_tab.h"
#include "preferences/tabs/snapping_tab.h"
#include "preferences/tabs/windows_tab.h"
#include "support/ui_world.h"
#include "tab_window.h"

namespace zoral::preferences {
namespace {

using settings::ActionUserType;

// The gesture rows anywhere under the view, in the order of the view tree.
void collectRows(const std::shared_ptr<ui::View>& view, std::vector<const GestureView*>& rows) {
    if (const auto* row = dynamic_cast<const GestureView*>(view.get())) {
        rows.push_back(row);
        return;
    }
    for (const auto& subview : view->subviews())
        collectRows(subview, rows);
}

class ActionKindsTest : public ui::testing::UiWorldTest {};

TEST_F(ActionKindsTest, EachKindHasItsRowInOneTabInItsTint) {
    const std::vector<std::shared_ptr<PreferencesTabController>> tabs{
        std::make_shared<WindowsTabController>(), std::make_shared<SnappingTabController>(),
        std::make_shared<AppsTabController>(), std::make_shared<MenubarTabController>()};
    std::map<ActionUserType, int> rowsOfKind;
    for (const auto& tab : tabs) {
        SCOPED_TRACE(tab->tabTitle());
        // Shown as the preferences window shows it.
        std::shared_ptr<ui::TitledWindow> window;
        testing::showTab(window, tab);
        std::vector<const GestureView*> rows;
        collectRows(tab->view(), rows);
        EXPECT_FALSE(rows.empty());
        for (const GestureView* row : rows) {
            SCOPED_TRACE(platform::caseName(row->action()));
            ++rowsOfKind[row->action()];
            testing::expectWholeRow(*row);
        }
        window->close();
    }
    for (const auto& [kind, name] : platform::EnumTable<ActionUserType>::cases) {
        // No tab lists scrolling to the top from the menu bar.
        const int expected = kind == ActionUserType::menubarScrollToTop ? 0 : 1;
        EXPECT_EQ(rowsOfKind[kind], expected) << name;
    }
}

}  // namespace
}  // namespace zoral::preferences
