#include "preferences/tabs/apps_tab.h"

#include <gtest/gtest.h>

#include "dock_menubar_tab_world.h"
#include "settings/defaults.h"

namespace zoral::preferences {
namespace {

using settings::ActionUserType;
using settings::ModifierFlags;
using settings::Defaults::Keys;
using settings::Defaults::readValue;
using settings::Defaults::writeValue;
using ui::ControlState;

class AppsTabTest : public testing::GestureTabWorldTest<AppsTabController> {};

TEST_F(AppsTabTest, StacksTheDockSectionAlone) {
    show();
    const auto& arranged = tab->stackView()->arrangedSubviews();
    ASSERT_EQ(arranged.size(), 1U);
    EXPECT_EQ(arranged[0], tab->dockView());
}

TEST_F(AppsTabTest, ListsTheDockRows) {
    show();
    testing::expectRows(
        rows(*tab->dockGestureStack()),
        {ActionUserType::appChain, ActionUserType::appCycle, ActionUserType::appQuit,
         ActionUserType::appMinimize, ActionUserType::appUnminimize, ActionUserType::appHide,
         ActionUserType::appNewTab});
}

TEST_F(AppsTabTest, TheAppMenuCheckboxStartsFromItsSettingAndWritesIt) {
    writeValue(Keys::originAppMenu(), true);
    show();
    const auto& checkbox = *tab->appMenuCheckbox();
    EXPECT_EQ(checkbox.state(), ControlState::on);
    ui::testing::click(checkbox);
    EXPECT_FALSE(readValue(Keys::originAppMenu()));
    ui::testing::click(checkbox);
    EXPECT_TRUE(readValue(Keys::originAppMenu()));
}

TEST_F(AppsTabTest, TheAppMenuCheckboxIsOffByDefault) {
    show();
    EXPECT_EQ(tab->appMenuCheckbox()->state(), ControlState::off);
    ui::testing::click(*tab->appMenuCheckbox());
    EXPECT_TRUE(readValue(Keys::originAppMenu()));
}

// Only the state on stores true.
TEST_F(AppsTabTest, TheAppMenuCheckboxInTheMixedStateWritesFalse) {
    show();
    auto& checkbox = *tab->appMenuCheckbox();
    checkbox.setAllowsMixedState(true);
    writeValue(Keys::originAppMenu(), true);
    ui::testing::click(checkbox);
    ASSERT_EQ(checkbox.state(), ControlState::mixed);
    EXPECT_FALSE(readValue(Keys::originAppMenu()));
}

TEST_F(AppsTabTest, EachRowsHeaderSwitchesItsKind) {
    show();
    testing::expectHeadersToggleTheirKinds(rows(*tab->dockGestureStack()));
}

// With the defaults: general control, secondary shift, tertiary shift + option, screen command,
// super function.
TEST_F(AppsTabTest, TheModifiersTakeNoCombinationOfAnotherRole) {
    show();
    EXPECT_EQ(tab->generalModKeyControl()->title(), "\u2303");
    EXPECT_EQ(tab->secondaryModKeyControl()->title(), "\u21E7");
    const auto controlFlag = ModifierFlags::control;
    const auto shiftFlag = ModifierFlags::shift;
    {
        SCOPED_TRACE("general");
        expectChoices(
            *tab->generalModKeyControl(), Keys::generalModifier(),
            {
                {"the secondary modifier's", shiftFlag, "Keys already in use.", controlFlag},
                {"the tertiary modifier's", shiftFlag | ModifierFlags::option,
                 "Keys already in use.", controlFlag},
                {"the screen modifier's", ModifierFlags::command, "Keys already in use.",
                 controlFlag},
                {"control and shift", controlFlag | shiftFlag, "", controlFlag | shiftFlag},
            });
    }
    {
        // The general modifier is control and shift now.
        SCOPED_TRACE("secondary");
        expectChoices(*tab->secondaryModKeyControl(), Keys::secondaryModifier(),
                      {
                          {"the general modifier's", controlFlag | shiftFlag,
                           "Keys already in use.", shiftFlag},
                          {"the screen modifier's", ModifierFlags::command, "Keys already in use.",
                           shiftFlag},
                          {"option and command", ModifierFlags::option | ModifierFlags::command, "",
                           ModifierFlags::option | ModifierFlags::command},
                      });
    }
    for (const auto& modifier : {tab->generalModKeyControl(), tab->secondaryModKeyControl()})
        EXPECT_EQ(enabledSegments(*modifier), (std::vector<bool>{true, false, true, true, true}));
}

TEST_F(AppsTabTest, ShowsTheStoredModifiersEachTimeItAppears) {
    show();
    hide();
    writeValue(Keys::generalModifier(), ModifierFlags::option);
    writeValue(Keys::secondaryModifier(), ModifierFlags::shift | ModifierFlags::command);
    show();
    EXPECT_EQ(tab->generalModKeyControl()->flags, ModifierFlags::option);
    EXPECT_EQ(tab->generalModKeyControl()->title(), "\u2325");
    EXPECT_EQ(tab->secondaryModKeyControl()->flags, ModifierFlags::shift | ModifierFlags::command);
    EXPECT_EQ(tab->secondaryModKeyControl()->title(), "\u21E7 \u2318");
}

}  // namespace
}  // namespace zoral::preferences
