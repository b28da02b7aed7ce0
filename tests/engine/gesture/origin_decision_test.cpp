// The origin classification as a decision over the desktop's answers, driven one start at a time
// from a plain record of answers. Each row reads: what the desktop answers, the origin it makes,
// and a question whose answer the decision must not need (the walks over a window's descendants
// and ancestors come after the cheap tests).

#include <cctype>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/gesture/origin_classification.h"
#include "engine/gesture/origin_query.h"

namespace zoral::engine {
namespace {

using desktop::Role;
using desktop::Subrole;

// The element on a window's content, 10 points below its top, with nothing else about it.
struct OriginAnswers {
    std::optional<Role> role = Role::group;
    std::optional<Subrole> subrole;
    std::optional<Role> ancestorRole;
    bool blacklisted = false;
    bool superHeld = false;
    bool missionControlSpace = false;
    bool applicationTile = false;
    bool tileApplication = true;
    bool tileApplicationBlacklisted = false;
    bool requireSuperMod = false;
    bool tileApplicationWindow = true;
    bool minimizedWindowTile = false;
    bool outsideVisibleFrame = true;
    bool menuBarWindowFullscreen = false;
    bool window = true;
    bool unclosableSystemDialog = false;
    double offset = 10;
    bool missionControlShowing = false;
    bool onTab = false;
    double titlebarHeight = 23;
};

// Answers a row's record and writes down each question asked.
class RecordedQuery final : public OriginQuery {
public:
    explicit RecordedQuery(const OriginAnswers& answers) : a_(answers) {}

    std::optional<Role> role() override { return note("role", a_.role); }
    std::optional<Subrole> subrole() override { return note("subrole", a_.subrole); }
    bool hasAncestorWithRole(Role role) override {
        return note("hasAncestorWithRole", a_.ancestorRole == role);
    }
    bool isBlacklisted() override { return note("isBlacklisted", a_.blacklisted); }
    bool isSuperModifierHeld() override { return note("isSuperModifierHeld", a_.superHeld); }
    bool isMissionControlSpace() override {
        return note("isMissionControlSpace", a_.missionControlSpace);
    }
    bool isApplicationTile() override { return note("isApplicationTile", a_.applicationTile); }
    bool hasTileApplication() override { return note("hasTileApplication", a_.tileApplication); }
    bool isTileApplicationBlacklisted() override {
        return note("isTileApplicationBlacklisted", a_.tileApplicationBlacklisted);
    }
    bool requiresSuperModifier() override {
        return note("requiresSuperModifier", a_.requireSuperMod);
    }
    bool hasTileApplicationWindow() override {
        return note("hasTileApplicationWindow", a_.tileApplicationWindow);
    }
    bool isMinimizedWindowTile() override {
        return note("isMinimizedWindowTile", a_.minimizedWindowTile);
    }
    bool isOutsideVisibleFrame() override {
        return note("isOutsideVisibleFrame", a_.outsideVisibleFrame);
    }
    bool isMenuBarWindowFullscreen() override {
        return note("isMenuBarWindowFullscreen", a_.menuBarWindowFullscreen);
    }
    bool hasWindow() override { return note("hasWindow", a_.window); }
    bool isUnclosableSystemDialog() override {
        return note("isUnclosableSystemDialog", a_.unclosableSystemDialog);
    }
    double offsetBelowWindowTop() override { return note("offsetBelowWindowTop", a_.offset); }
    bool isMissionControlShowing() override {
        return note("isMissionControlShowing", a_.missionControlShowing);
    }
    bool isOnTab() override { return note("isOnTab", a_.onTab); }
    double titlebarHeight() override { return note("titlebarHeight", a_.titlebarHeight); }

    std::set<std::string> asked;

private:
    template <class T>
    T note(const char* question, T answer) {
        asked.insert(question);
        return answer;
    }

    OriginAnswers a_;
};

struct OriginDecisionRow {
    const char* name;
    OriginAnswers answers;
    std::optional<OriginType> expected;
    // A question the decision must not ask; empty for none.
    const char* unasked = "";
};

void PrintTo(const OriginDecisionRow& row, std::ostream* stream) {
    *stream << row.name;
}

const OriginDecisionRow decisionRows[] = {
    // The element's application
    {"an excluded application starts nothing", {.blacklisted = true}, std::nullopt, "hasWindow"},
    {"its menu bar still starts one",
     {.role = Role::menuBar, .blacklisted = true},
     OriginType::menubar},
    {"the super modifier overrides the exclusion",
     {.blacklisted = true, .superHeld = true, .offset = 500},
     OriginType::window,
     "titlebarHeight"},
    {"a space of Mission Control", {.missionControlSpace = true}, OriginType::mcSpace, "hasWindow"},

    // The Dock
    {"an application's tile",
     {.role = Role::dockItem, .applicationTile = true},
     OriginType::dockItem},
    {"a tile whose application is not found",
     {.role = Role::dockItem, .applicationTile = true, .tileApplication = false},
     std::nullopt},
    {"a tile of an excluded application",
     {.role = Role::dockItem, .applicationTile = true, .tileApplicationBlacklisted = true},
     std::nullopt},
    {"the super modifier opens the tile's first window, excluded or not",
     {.role = Role::dockItem,
      .superHeld = true,
      .applicationTile = true,
      .tileApplicationBlacklisted = true},
     OriginType::window,
     "isTileApplicationBlacklisted"},
    {"an application without an open window has no window to start on",
     {.role = Role::dockItem,
      .superHeld = true,
      .applicationTile = true,
      .tileApplicationWindow = false},
     std::nullopt},
    {"with the super modifier required for all, the tile stays a tile",
     {.role = Role::dockItem, .superHeld = true, .applicationTile = true, .requireSuperMod = true},
     OriginType::dockItem,
     "hasTileApplicationWindow"},
    {"a minimised window's tile",
     {.role = Role::dockItem, .minimizedWindowTile = true},
     OriginType::minDockItem},
    {"any other Dock item", {.role = Role::dockItem}, std::nullopt, "hasWindow"},

    // The menu bar
    {"the menu bar", {.role = Role::menuBar}, OriginType::menubar},
    {"the menu bar over a full-screen window",
     {.role = Role::menuBar, .menuBarWindowFullscreen = true},
     OriginType::menubarFS},
    {"a menu", {.role = Role::menuBarItem}, OriginType::menu},
    {"a menu over a full-screen window",
     {.role = Role::menuBarItem, .menuBarWindowFullscreen = true},
     OriginType::menuFS},
    {"the application element stands for the menu bar, full screen or not",
     {.role = Role::application, .menuBarWindowFullscreen = true},
     OriginType::menubar},
    {"inside the visible frame the menu bar's roles start nothing",
     {.role = Role::menuBar, .outsideVisibleFrame = false},
     std::nullopt,
     "isMenuBarWindowFullscreen"},
    {"a status item is no menu: without a window, nothing",
     {.role = Role::menuBarItem, .subrole = Subrole::menuExtra, .window = false},
     std::nullopt,
     "isMenuBarWindowFullscreen"},

    // A window's parts
    {"an element without a window", {.window = false}, std::nullopt},
    {"a system dialog that cannot close",
     {.superHeld = true, .unclosableSystemDialog = true},
     std::nullopt},
    {"the super modifier takes the whole window, however low",
     {.superHeld = true, .offset = 500},
     OriginType::window,
     "isMissionControlShowing"},
    {"a window of Mission Control",
     {.offset = 500, .missionControlShowing = true},
     OriginType::mcWindow},
    {"a tab, however low", {.offset = 500, .onTab = true}, OriginType::tab},
    {"far below the top nothing is measured",
     {.subrole = Subrole::closeButton, .offset = 121, .titlebarHeight = 500},
     std::nullopt,
     "titlebarHeight"},
    {"a menu open in the window", {.role = Role::menu}, std::nullopt, "titlebarHeight"},
    {"a menu item", {.role = Role::menuItem}, std::nullopt},
    {"a popover", {.role = Role::popover}, std::nullopt},
    {"inside a popover", {.ancestorRole = Role::popover}, std::nullopt, "titlebarHeight"},
    {"the toolbar", {.role = Role::toolbar, .offset = 120}, OriginType::toolbar},
    {"inside the toolbar", {.ancestorRole = Role::toolbar}, OriginType::toolbar, "titlebarHeight"},
    {"the close button", {.subrole = Subrole::closeButton}, OriginType::trafficLights},
    {"the minimise button", {.subrole = Subrole::minimizeButton}, OriginType::trafficLights},
    {"the full-screen button",
     {.subrole = Subrole::fullScreenButton},
     OriginType::trafficLights,
     "titlebarHeight"},
    {"within the title bar's height", {.offset = 23}, OriginType::titlebar},
    {"just below it", {.offset = 23.5}, std::nullopt},
};

class OriginDecision : public ::testing::TestWithParam<OriginDecisionRow> {};

TEST_P(OriginDecision, ClassifiesTheAnswers) {
    const OriginDecisionRow& row = GetParam();
    RecordedQuery query(row.answers);
    EXPECT_EQ(classifyOrigin(query), row.expected);
    if (*row.unasked != '\0') {
        EXPECT_FALSE(query.asked.contains(row.unasked)) << row.unasked << " was asked";
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, OriginDecision, ::testing::ValuesIn(decisionRows),
                         [](const ::testing::TestParamInfo<OriginDecisionRow>& row) {
                             std::string name;
                             for (const char* c = row.param.name; *c != '\0'; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             }
                             return name;
                         });

}  // namespace
}  // namespace zoral::engine
