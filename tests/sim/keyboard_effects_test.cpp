#include "sim/keyboard_effects.h"

#include <vector>

#include <gtest/gtest.h>

#include "desktop_calls/events.h"
#include "desktop_calls/key_codes.h"
#include "desktop_calls/workspace.h"
#include "sim/application_node.h"
#include "sim/displays.h"
#include "sim/timing.h"
#include "sim/window_node.h"
#include "sim/workspace.h"
#include "sim/world.h"
#include "support/virtual_clock.h"

namespace zoral::sim {
namespace {

using desktop_calls::CGEventFlags;
using platform::CGPoint;
using platform::CGRect;

class KeyboardEffectsTest : public zoral::testing::VirtualClockTest {
protected:
    KeyboardEffectsTest() {
        for (desktop_calls::ProcessId pid : {3, 2, 1}) {
            Process& process = world->addProcess(pid, "org.example.app" + std::to_string(pid),
                                                 "App " + std::to_string(pid));
            auto window = world->makeNode<WindowNode>(pid, 10 * pid);
            process.application->appendChild(window);
        }
    }

    // Posts a key down and up with the flags, to the common stream or to one process.
    void press(desktop_calls::CGKeyCode key, CGEventFlags flags, std::optional<int> pid = {}) {
        for (bool down : {true, false}) {
            auto event = *desktop_calls::eventCreateKeyboardEvent(key, down);
            event.flags = flags;
            if (pid) {
                desktop_calls::eventPostToPid(*pid, event);
            } else {
                desktop_calls::eventPost(desktop_calls::CGEventTapLocation::hid, event);
            }
        }
    }
    void releaseCommand() {
        auto event =
            *desktop_calls::eventCreateKeyboardEvent(desktop_calls::virtualKey::command, false);
        event.type = desktop_calls::CGEventType::flagsChanged;
        event.flags = CGEventFlags();
        desktop_calls::eventPost(desktop_calls::CGEventTapLocation::hid, event);
    }
    std::shared_ptr<ApplicationNode> application(desktop_calls::ProcessId pid) {
        return std::dynamic_pointer_cast<ApplicationNode>(world->process(pid)->application);
    }
    desktop_calls::ProcessId frontmost() {
        return desktop_calls::frontmostApplication()->processIdentifier;
    }

    ScopedWorld world;
};

const CGEventFlags command = CGEventFlags::maskCommand;

TEST_F(KeyboardEffectsTest, CommandWClosesAndCommandNOpensAWindowOfTheActiveApplication) {
    ASSERT_EQ(frontmost(), 1);
    press(13, command);
    EXPECT_TRUE(application(1)->windows().empty());
    press(45, command);
    const auto first = application(1)->windows().front();
    press(45, command);
    ASSERT_EQ(application(1)->windows().size(), 2u);
    EXPECT_EQ(application(1)->windows()[1], first) << "the newest is in front";
    EXPECT_GT(application(1)->windows()[0]->windowNumber(), first->windowNumber());
    // Posted to one process, the keys reach that process.
    press(13, command, 2);
    EXPECT_TRUE(application(2)->windows().empty());
    // Without Command, W is just a letter.
    press(13, CGEventFlags());
    EXPECT_EQ(application(1)->windows().size(), 2u);
}

// A new window opens where the system puts an application's new windows: within the visible frame
// of the display that shows the main window (the main display without one), a step down and
// right of the main window, back to the visible frame's top (left) edge where it would pass the
// bottom (right) one, and never larger than the visible frame.
TEST_F(KeyboardEffectsTest, NewWindowsOpenWithinTheVisibleFrameCascadingAndWrappingBack) {
    // The laptop with the Dock along its bottom, and to its right an external display whose top
    // lies 180 points higher: in top-left coordinates its visible frame is 1440, 25, 1920, 1055.
    const Display laptop{.number = 1,
                         .uuid = "LAPTOP",
                         .frame = {0, 0, 1440, 900},
                         .menuBarHeight = 25,
                         .dock = DockInset{.edge = DockEdge::bottom, .thickness = 70}};
    const Display external{
        .number = 2, .uuid = "EXTERNAL", .frame = {1440, -180, 1920, 1080}, .menuBarHeight = 25};
    Displays::of(*world).setDisplays({laptop, external});
    press(13, command);
    ASSERT_TRUE(application(1)->windows().empty());
    const auto open = [&] {
        press(45, command);
        return *application(1)->mainWindow()->frame();
    };
    std::vector<CGRect> opened;
    for (int i = 0; i < 12; ++i)
        opened.push_back(open());
    const CGRect laptopVisible{0, 25, 1440, 805};
    EXPECT_EQ(opened[0], CGRect(0, 25, 800, 600)) << "the first under the menu bar";
    EXPECT_EQ(opened[1].origin, (CGPoint{20, 45}));
    EXPECT_EQ(opened[10].origin, (CGPoint{200, 225}));
    EXPECT_EQ(opened[11].origin, (CGPoint{220, 25})) << "one step more would reach into the Dock";
    for (const CGRect& frame : opened) {
        EXPECT_TRUE(frame.minX() >= laptopVisible.minX() && frame.maxX() <= laptopVisible.maxX() &&
                    frame.minY() >= laptopVisible.minY() && frame.maxY() <= laptopVisible.maxY())
            << frame.minX() << ", " << frame.minY();
    }

    struct Case {
        const char* what;
        CGPoint main;
        CGRect opened;
    };
    const Case cases[] = {
        {"on the external display", {1600, 100}, {1620, 120, 800, 600}},
        {"past its bottom", {2500, 500}, {2520, 25, 800, 600}},
        {"past its right edge", {2600, 400}, {1440, 420, 800, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        application(1)->mainWindow()->moveTo(c.main);
        EXPECT_EQ(open(), c.opened);
    }

    // On a display smaller than a window, the window takes the visible frame.
    Displays::of(*world).setDisplays(
        {Display{.number = 3, .uuid = "SMALL", .frame = {0, 0, 640, 480}, .menuBarHeight = 25}});
    application(1)->mainWindow()->moveTo({0, 25});
    EXPECT_EQ(open(), CGRect(0, 25, 640, 455));
}

TEST_F(KeyboardEffectsTest, CommandHHidesTheApplication) {
    press(4, command);
    EXPECT_FALSE(workspace(*world).infoOf(1).hidden) << "hiding takes its time";
    scheduler().advance(world->component<Timing>().hide);
    EXPECT_TRUE(workspace(*world).infoOf(1).hidden);
    EXPECT_EQ(frontmost(), 2);
}

TEST_F(KeyboardEffectsTest, TheSwitcherActivatesItsSelectionWhenCommandIsReleased) {
    press(48, command);
    press(48, command);
    EXPECT_EQ(frontmost(), 1) << "nothing changes while Command is held";
    releaseCommand();
    EXPECT_EQ(frontmost(), 3);
    press(48, command | CGEventFlags::maskShift);
    releaseCommand();
    EXPECT_EQ(frontmost(), 2) << "Shift walks backwards, from the end";
}

}  // namespace
}  // namespace zoral::sim
