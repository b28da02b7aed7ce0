// The program's own windows in the simulated desktop, the cursor's hide count and the system's
// colours: what the program shows, as the desktop reports it.

#include "sim/program_windows.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "desktop_calls/cursor.h"
#include "desktop_calls/program_windows.h"
#include "desktop_calls/system_colors.h"
#include "sim/cursor.h"
#include "sim/displays.h"
#include "sim/spaces.h"
#include "sim/system_colors.h"
#include "sim/window_node.h"
#include "sim/window_server.h"
#include "sim/world.h"
#include "support/temporary_home.h"
#include "support/virtual_clock.h"

namespace zoral::sim {
namespace {

using platform::CGRect;

class ProgramWindowsTest : public zoral::testing::VirtualClockTest {
protected:
    static constexpr desktop_calls::ProcessId editorPid = 12;

    ProgramWindowsTest() {
        Displays::of(*world).setDisplays(
            {{.number = 1, .uuid = "LAPTOP", .frame = {0, 0, 1440, 900}, .menuBarHeight = 25}});
        world->addProcess(editorPid, "org.example.editor", "Editor");
        editorWindow = world->makeNode<WindowNode>(editorPid, 40);
        editorWindow->set("AXPosition", platform::CGPoint{100, 100});
        editorWindow->set("AXSize", platform::CGSize{800, 750});
        world->process(editorPid)->application->appendChild(editorWindow);
    }

    ProgramWindows& windows() { return ProgramWindows::of(*world); }

    zoral::testing::TemporaryHome home;
    ScopedWorld world;
    std::shared_ptr<WindowNode> editorWindow;
};

TEST_F(ProgramWindowsTest, AnOrderedInWindowIsSeenAboveEverythingAndNeverHit) {
    const desktop_calls::ProgramWindowStyle style{
        .level =
            desktop_calls::windowLevelForKey(desktop_calls::CGWindowLevelKey::assistiveTechHigh),
        .ignoresMouseEvents = true,
        .canJoinAllSpaces = true};
    // Bottom-left coordinates: 100 points above the bottom of a 900-point display.
    const auto number = desktop_calls::programWindowCreate(style, CGRect{200, 100, 40, 30});
    EXPECT_TRUE(windows().visible().empty()) << "made ordered out";
    EXPECT_FALSE(WindowServer::of(*world).window(*windows().node(number)));

    desktop_calls::programWindowOrderFront(number);
    const auto seen = windows().visible();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].frame, (CGRect{200, 100, 40, 30}));
    EXPECT_EQ(seen[0].alpha, 1.0);
    // The window server holds it in top-left coordinates, in front of every window.
    const auto node = windows().node(number);
    EXPECT_EQ(*node->frame(), (CGRect{200, 770, 40, 30}));
    EXPECT_EQ(WindowServer::of(*world).windows().front().number, number);
    EXPECT_EQ(WindowServer::of(*world).windows().front().owner, world->programPid());
    // The pointer passes through to the editor's window below.
    EXPECT_EQ(WindowServer::of(*world).hitTest({210, 780}), editorWindow);

    desktop_calls::programWindowSetFrame(number, CGRect{0, 0, 50, 50});
    EXPECT_EQ(*node->frame(), (CGRect{0, 850, 50, 50}));
    desktop_calls::programWindowSetAlpha(number, 0.25);
    EXPECT_EQ(windows().visible().at(0).alpha, 0.25);
    desktop_calls::programWindowSetAlpha(number, -1);
    EXPECT_TRUE(windows().visible().empty()) << "fully transparent is not seen";
    EXPECT_EQ(windows().window(number)->alpha, 0.0) << "clamped";

    desktop_calls::programWindowSetAlpha(number, 1);
    desktop_calls::programWindowOrderOut(number);
    EXPECT_TRUE(windows().visible().empty());
    EXPECT_FALSE(WindowServer::of(*world).window(*node)) << "off screen leaves the window server";
    desktop_calls::programWindowOrderFront(number);
    EXPECT_EQ(windows().visible().size(), 1u) << "and comes back with the same number";
    EXPECT_EQ(WindowServer::of(*world).window(*node)->number, number);

    EXPECT_EQ(std::vector(windows().orderings().begin(), windows().orderings().end()),
              (std::vector<ProgramWindowOrdering>{{number, true}, {number, false}, {number, true}}))
        << "what the program asked, in order";

    desktop_calls::programWindowDestroy(number);
    EXPECT_EQ(windows().count(), 0u);
    EXPECT_TRUE(windows().visible().empty());
    desktop_calls::programWindowSetAlpha(number, 1);  // ignored, as for any unknown number
}

// A run lasts for days: the orderings are counted, and only the latest are kept.
TEST_F(ProgramWindowsTest, TheLatestOrderingsAreKeptAndAllCounted) {
    const desktop_calls::WindowNumber number =
        desktop_calls::programWindowCreate({}, CGRect{0, 0, 40, 30});
    const auto times = static_cast<std::int64_t>(ProgramWindows::keptOrderings) + 10;
    for (std::int64_t index = 0; index < times; ++index) {
        desktop_calls::programWindowOrderFront(number);
        desktop_calls::programWindowOrderOut(number);
    }
    ASSERT_EQ(windows().orderings().size(), ProgramWindows::keptOrderings);
    EXPECT_EQ(windows().orderings().back(), (ProgramWindowOrdering{number, false}));
    EXPECT_EQ(windows().orderingCount(), 2 * times);
    desktop_calls::programWindowDestroy(number);
}

// A tooltip above the preview of what it does, whichever of the two came on screen last.
TEST_F(ProgramWindowsTest, WindowsStackByLevelWhateverOrderTheyAreOrderedFrontIn) {
    const auto tooltip = desktop_calls::programWindowCreate(
        {.level =
             desktop_calls::windowLevelForKey(desktop_calls::CGWindowLevelKey::assistiveTechHigh)},
        {0, 0, 40, 30});
    const auto preview = desktop_calls::programWindowCreate(
        {.level =
             desktop_calls::windowLevelForKey(desktop_calls::CGWindowLevelKey::floatingWindow)},
        {0, 0, 700, 800});
    const auto other = desktop_calls::programWindowCreate(
        {.level =
             desktop_calls::windowLevelForKey(desktop_calls::CGWindowLevelKey::floatingWindow)},
        {0, 0, 10, 10});
    const auto numbers = [&] {
        std::vector<desktop_calls::WindowNumber> seen;
        for (const ProgramWindow& window : windows().visible())
            seen.push_back(window.number);
        return seen;
    };
    desktop_calls::programWindowOrderFront(tooltip);
    desktop_calls::programWindowOrderFront(preview);
    EXPECT_EQ(numbers(), (std::vector{tooltip, preview})) << "front to back";
    desktop_calls::programWindowOrderFront(other);
    desktop_calls::programWindowOrderFront(preview);
    EXPECT_EQ(numbers(), (std::vector{tooltip, preview, other}))
        << "in front of its own level only";
    desktop_calls::programWindowOrderOut(tooltip);
    desktop_calls::programWindowOrderFront(tooltip);
    EXPECT_EQ(numbers(), (std::vector{tooltip, preview, other}));
    EXPECT_EQ(WindowServer::of(*world).windows().front().number, tooltip)
        << "and in front of every window of the desktop";
}

TEST_F(ProgramWindowsTest, OnlyWindowsThatJoinAllSpacesStayWhenTheSpaceChanges) {
    const auto everywhere = desktop_calls::programWindowCreate(
        {.level = 3, .ignoresMouseEvents = true, .canJoinAllSpaces = true}, {0, 0, 10, 10});
    const auto here = desktop_calls::programWindowCreate(
        {.level = 3, .ignoresMouseEvents = true, .canJoinAllSpaces = false}, {0, 0, 10, 10});
    desktop_calls::programWindowOrderFront(everywhere);
    desktop_calls::programWindowOrderFront(here);
    ASSERT_EQ(windows().visible().size(), 2u);
    EXPECT_EQ(windows().visible().front().number, here) << "the later order is in front";

    Spaces& spaces = Spaces::of(*world);
    spaces.setDisplaySpaces({{"LAPTOP", 1, {{1}, {2}}}});
    // As before every switch: windows of no space yet join the shown one, unless on every space.
    WindowServer::of(*world).pinUnplaced(*Displays::of(*world).topLeftFrame("LAPTOP"), 1);
    ASSERT_TRUE(spaces.switchSpace("LAPTOP", true));
    const auto seen = windows().visible();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].number, everywhere);
}

TEST_F(ProgramWindowsTest, TheCursorFollowsABackgroundProgramOnlyWithTheConnectionProperty) {
    Cursor& cursor = Cursor::of(*world);
    world->programProcess();
    desktop_calls::cursorHide();
    EXPECT_TRUE(cursor.isVisible()) << "a background program cannot hide the cursor by default";
    EXPECT_EQ(cursor.hideCalls(), 1);
    desktop_calls::cursorUnhide();
    EXPECT_EQ(cursor.hideCount(), 0);

    desktop_calls::setSetsCursorInBackground(true);
    desktop_calls::cursorHide();
    desktop_calls::cursorHide();
    EXPECT_FALSE(cursor.isVisible());
    EXPECT_EQ(cursor.hideCount(), 2);
    desktop_calls::cursorUnhide();
    EXPECT_FALSE(cursor.isVisible()) << "each unhide balances one hide";
    desktop_calls::cursorUnhide();
    desktop_calls::cursorUnhide();
    EXPECT_TRUE(cursor.isVisible());
    EXPECT_EQ(cursor.hideCount(), 0) << "never below zero";
    desktop_calls::cursorHide();
    EXPECT_FALSE(cursor.isVisible()) << "so one hide hides it again";
    EXPECT_EQ(cursor.hideCalls(), 4);
    EXPECT_EQ(cursor.unhideCalls(), 4);
}

TEST_F(ProgramWindowsTest, TheAccentColourFollowsTheUsersChoiceFromTheSystemThatIntroducedIt) {
    const auto blue = desktop_calls::controlAccentColor();
    ASSERT_TRUE(blue);
    EXPECT_EQ(*blue, desktop_calls::systemBlueColor()) << "blue by default";

    setAccentColor(3);
    const auto green = desktop_calls::controlAccentColor();
    ASSERT_TRUE(green);
    EXPECT_GT(green->green, green->red);
    EXPECT_GT(green->green, green->blue);
    setAccentColor(42);
    EXPECT_EQ(desktop_calls::controlAccentColor(), desktop_calls::systemBlueColor())
        << "unknown: the default";

    setAccentColor(3);
    setInterfaceStyle("Dark");
    EXPECT_NE(desktop_calls::controlAccentColor(), green) << "the dark shade";
    EXPECT_NE(desktop_calls::systemBlueColor(), *blue);
    setInterfaceStyle(std::nullopt);

    SystemVersion::of(*world).setVersion({10, 13, 6});
    EXPECT_FALSE(desktop_calls::controlAccentColor()) << "no accent colour before 10.14";
    setAccentColor(std::nullopt);
}

}  // namespace
}  // namespace zoral::sim
