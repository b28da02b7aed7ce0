#include "sim/keyboard_effects.h"

#include <gtest/gtest.h>

#include "desktop_calls/events.h"
#include "desktop_calls/key_codes.h"
#include "desktop_calls/workspace.h"
#include "sim/application_node.h"
#include "sim/timing.h"
#include "sim/window_node.h"
#include "sim/workspace.h"
#include "sim/world.h"
#include "support/virtual_clock.h"

namespace zoral::sim {
namespace {

using desktop_calls::CGEventFlags;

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
