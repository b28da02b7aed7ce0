#include "preferences/tabs/menubar_tab.h"

#include <gtest/gtest.h>

#include "dock_menubar_tab_world.h"
#include "modifier_keys.h"
#include "settings/defaults.h"
#include "ui/widgets/box.h"

namespace zoral::preferences {
namespace {

using settings::ActionUserType;
using settings::ModifierFlags;
using settings::Defaults::Keys;
using settings::Defaults::readValue;
using settings::Defaults::writeValue;
using testing::command;
using testing::shift;

class MenubarTabTest : public testing::GestureTabWorldTest<MenubarTabController> {};

TEST_F(MenubarTabTest, StacksTheMenuBarAndMissionControlSections) {
    show();
    const auto& arranged = tab->stackView()->arrangedSubviews();
    ASSERT_EQ(arranged.size(), 3U);
    EXPECT_EQ(arranged[0], tab->menubarView());
    EXPECT_NE(dynamic_cast<const ui::Box*>(arranged[1].get()), nullptr);
    EXPECT_EQ(arranged[2], tab->missionControlView());
}

TEST_F(MenubarTabTest, ListsTheMenuBarAndMissionControlRows) {
    show();
    testing::expectRows(rows(*tab->menubarGestureStack()),
                        {ActionUserType::menubarAppSwitcher, ActionUserType::menubarUnsnap,
                         ActionUserType::menubarMinimize, ActionUserType::menubarUnminimize,
                         ActionUserType::menubarScreens});
    testing::expectRows(rows(*tab->missionControlGestureStack()),
                        {ActionUserType::missionControlSpace});
}

TEST_F(MenubarTabTest, EachRowsHeaderSwitchesItsKind) {
    show();
    testing::expectHeadersToggleTheirKinds(rows(*tab->menubarGestureStack()));
    testing::expectHeadersToggleTheirKinds(rows(*tab->missionControlGestureStack()));
}

// With the defaults: general control, secondary shift, tertiary shift + option, screen command,
// super function.
TEST_F(MenubarTabTest, TheSecondaryModifierTakesNoCombinationOfAnotherRole) {
    show();
    EXPECT_EQ(tab->menubarModKeyControl()->title(), "\u21E7");
    expectChoices(
        *tab->menubarModKeyControl(), Keys::secondaryModifier(),
        {
            {"the general modifier's", ModifierFlags::control, "Keys already in use.", shift},
            {"the tertiary modifier's", shift | ModifierFlags::option, "Keys already in use.",
             shift},
            {"the screen modifier's", ModifierFlags::command, "Keys already in use.", shift},
            {"none", {}, "Keys cannot be empty.", shift},
            {"more than the general modifier's", ModifierFlags::control | shift, "",
             ModifierFlags::control | shift},
            {"a key of no other role", ModifierFlags::option, "", ModifierFlags::option},
        });
    EXPECT_EQ(tab->menubarModKeyControl()->title(), "\u2325");
}

TEST_F(MenubarTabTest, TheScreenModifierTakesNoCombinationOfAnotherRole) {
    show();
    EXPECT_EQ(tab->screensModKeyControl()->title(), "\u2318");
    expectChoices(
        *tab->screensModKeyControl(), Keys::screenModifier(),
        {
            {"the general modifier's", ModifierFlags::control, "Keys already in use.", command},
            {"the secondary modifier's", ModifierFlags::shift, "Keys already in use.", command},
            {"the tertiary modifier's", ModifierFlags::shift | ModifierFlags::option,
             "Keys already in use.", command},
            {"command and option", command | ModifierFlags::option, "",
             command | ModifierFlags::option},
        });
    EXPECT_EQ(tab->screensModKeyControl()->title(), "\u2325 \u2318");
}

// The rules read the settings at each check: a role changed elsewhere after the tab loaded
// is what the controls are held to.
TEST_F(MenubarTabTest, TheRulesFollowTheOtherRolesAsTheyChange) {
    show();
    writeValue(Keys::generalModifier(), ModifierFlags::option);
    writeValue(Keys::superModifier(), ModifierFlags::control);
    expectChoices(
        *tab->menubarModKeyControl(), Keys::secondaryModifier(),
        {
            {"the new general modifier's", ModifierFlags::option, "Keys already in use.",
             ModifierFlags::shift},
            {"the former general modifier's", ModifierFlags::function, "", ModifierFlags::function},
        });
    // Segments by key: shift, fn, ctrl, alt, cmd; the super modifier's keys are not offered.
    for (const auto& keys : {tab->menubarModKeyControl(), tab->screensModKeyControl()})
        EXPECT_EQ(enabledSegments(*keys), (std::vector<bool>{true, true, false, true, true}));
}

TEST_F(MenubarTabTest, TheSuperModifiersKeysAreNotOffered) {
    show();
    for (const auto& keys : {tab->menubarModKeyControl(), tab->screensModKeyControl()})
        EXPECT_EQ(enabledSegments(*keys), (std::vector<bool>{true, false, true, true, true}));
}

// Changes made elsewhere (the Advanced tab) while the tab was hidden show when it appears.
TEST_F(MenubarTabTest, ShowsTheStoredModifiersEachTimeItAppears) {
    show();
    hide();
    writeValue(Keys::secondaryModifier(), ModifierFlags::option | ModifierFlags::command);
    writeValue(Keys::screenModifier(), ModifierFlags::function);
    EXPECT_EQ(tab->menubarModKeyControl()->title(), "\u21E7");
    show();
    EXPECT_EQ(tab->menubarModKeyControl()->flags, ModifierFlags::option | ModifierFlags::command);
    EXPECT_EQ(tab->menubarModKeyControl()->title(), "\u2325 \u2318");
    EXPECT_EQ(tab->screensModKeyControl()->flags, ModifierFlags::function);
    EXPECT_EQ(tab->screensModKeyControl()->title(), "fn");
}

}  // namespace
}  // namespace zoral::preferences
