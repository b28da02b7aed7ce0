// The modifiers a gesture reads are the ones the user's hands hold: the keys and combinations the
// program posts (a space move's Control-arrow, the application switcher's Command-Tab) leave no
// modifier held behind them, and a hand that lets go of a modifier while they are posted ends
// the hotkey gesture it held.

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop_calls/events.h"
#include "desktop_calls/key_codes.h"
#include "end_to_end_world.h"
#include "engine/windows/screen_rebuild.h"
#include "engine/windows/snapped_windows.h"
#include "platform/dispatch.h"
#include "settings/defaults.h"
#include "settings/defaults_keys.h"
#include "sim/displays.h"
#include "sim/event_taps.h"
#include "sim/hands.h"
#include "sim/spaces.h"

namespace zoral::engine::testing {
namespace {

using desktop_calls::CGEventFlags;
using settings::Defaults::Keys;
using settings::Defaults::writeValue;
using sim::KeyStroke;
using sim::ModifierChange;
using sim::ScrollStroke;
using Lines = std::vector<std::string>;
namespace vk = desktop_calls::virtualKey;

const std::string snapLeftHalf = "Action: snap(start: (0, 0), end: (1, 1), matrix: (2, 1)) true";

void enableMenubarAppSwitcher() {
    auto enabled = settings::Defaults::readValue(Keys::actions());
    enabled.insert(settings::ActionUserType::menubarAppSwitcher);
    writeValue(Keys::actions(), enabled);
}

class HeldModifiersTest : public EndToEndWorld {
protected:
    // Whether the program posted a key event of this description since the engine started.
    bool wasPosted(const std::string& description) {
        const Lines sent = posted();
        return std::find(sent.begin(), sent.end(), description) != sent.end();
    }
    // The first event at the engine's tap that matches, waiting a moment for it to come.
    std::optional<sim::TapRecord> awaitRecord(
        const std::function<bool(const sim::TapRecord&)>& matches) {
        const auto find = [&]() -> std::optional<sim::TapRecord> {
            const auto records =
                sim::EventTaps::of(*world).records(engine->core()->eventTap()->port());
            const auto found = std::find_if(records.begin(), records.end(), matches);
            return found == records.end() ? std::nullopt : std::optional(*found);
        };
        for (int i = 0; i < 500 && !find(); ++i)
            scheduler().runFor(0.001);
        return find();
    }
    // What became of the last event at the engine's tap.
    sim::TapOutcome lastOutcome() const {
        return sim::EventTaps::of(*world)
            .records(engine->core()->eventTap()->port())
            .back()
            .outcome;
    }
};

struct HeldRow {
    std::string name;
    // The user's hands; they hold no modifier at the end.
    std::function<void(HeldModifiersTest&)> act;
    // The action's own line, and the keys it posted.
    std::string action;
    Lines posted;
};

void PrintTo(const HeldRow& row, std::ostream* os) {
    *os << row.name;
}

const std::vector<HeldRow>& heldRows() {
    static const std::vector<HeldRow> table{
        {"a space move posts Control with the arrow",
         [](HeldModifiersTest& t) {
             // Control comes up before the move's keys are posted.
             t.play(t.titleBarOf(t.front),
                    {ModifierChange{CGEventFlags::maskControl}, scroll({upwards, rightwards}),
                     ModifierChange{}},
                    2);
             EXPECT_EQ(t.spaceOf(t.front), 2);
         },
         "Action: sendToSpace(right) true",
         {"left down", "arrowRight down ctrl+fn", "arrowRight up ctrl+fn", "left up"}},
        {"a step of the application switcher posts Command-Tab",
         [](HeldModifiersTest& t) {
             t.play({600, 10}, {scroll({rightwards})});
         },
         "Action: cmdTab(right) true",
         {"command down", "tab down cmd", "tab up cmd", "command up"}},
        {"the application switcher held open posts Command down and, at its end, up",
         [](HeldModifiersTest& t) {
             t.play({600, 10}, {scroll({leftwards}, 1.0)}, 2);
         },
         "Action: invokeAppSwitcher true",
         {"command down", "tab down cmd", "tab up cmd", "scroll cmd", "command up"}},
    };
    return table;
}

class AfterPostedModifiers : public HeldModifiersTest,
                             public ::testing::WithParamInterface<HeldRow> {};

TEST_P(AfterPostedModifiers, TheNextGestureReadsTheModifiersTheUserHolds) {
    const HeldRow& row = GetParam();
    enableMenubarAppSwitcher();
    startEngine();
    row.act(*this);
    const Lines actions = linesStarting({"Action: "});
    EXPECT_NE(std::find(actions.begin(), actions.end(), row.action), actions.end())
        << ::testing::PrintToString(output.lines());
    EXPECT_EQ(posted(), row.posted);
    EXPECT_EQ(desktop_calls::eventSourceFlagsState() & CGEventFlags::maskDeviceIndependent,
              CGEventFlags{});

    // The hands hold nothing: a plain scroll on the editor's title bar snaps its window.
    world->bringToFront(editorPid);
    settle(1);
    output.clear();
    play(titleBarOf(front), {scroll({leftwards})});
    EXPECT_EQ(linesStarting({"Action: "}), Lines{snapLeftHalf})
        << ::testing::PrintToString(output.lines());
    EXPECT_EQ(frameOf(front), leftHalfFrame);
}

INSTANTIATE_TEST_SUITE_P(Rows, AfterPostedModifiers, ::testing::ValuesIn(heldRows()),
                         [](const ::testing::TestParamInfo<HeldRow>& row) {
                             return testName(row.param.name);
                         });

// With Control as the super modifier, the space move's own Control-arrow passes the tap like a
// hotkey press: the user holds no Control, so it is none.
TEST_F(HeldModifiersTest, TheSpaceMovesOwnControlArrowStartsNoHotkeyGesture) {
    writeValue(Keys::hotkeys(), true);
    writeValue(Keys::superModifier(),
               settings::ModifierFlags(CGEventFlags::maskControl.rawValue()));
    writeValue(Keys::generalModifier(),
               settings::ModifierFlags(CGEventFlags::maskAlternate.rawValue()));
    startEngine();
    play(titleBarOf(front),
         {ModifierChange{CGEventFlags::maskAlternate}, scroll({upwards, rightwards}),
          ModifierChange{}},
         2);
    EXPECT_EQ(spaceOf(front), 2);
    EXPECT_TRUE(wasPosted("arrowRight down ctrl+fn"));
    EXPECT_FALSE(engine->core()->keyEngine());
    EXPECT_EQ(linesStarting({"Origin: org", "Action: "}),
              (Lines{"Origin: org.example.editor titlebar", "Action: fullscreen true",
                     "Action: sendToSpace(right) true"}))
        << ::testing::PrintToString(output.lines());
}

// The user holds Control and fn (the super modifier, with the hotkeys on) while a scroll on the
// editor's title bar sends its window to the next space, and the space move posts the system's
// Control-Right: that key is the program's own, so its tap hands it to the system, which switches
// the space with the held window, and no hotkey gesture starts from it. The hands let go after the
// move, or just as the key comes while the editor answers slowly (a tap busy with the key then
// would keep the hands' release events waiting): either way nothing stays held.
TEST_F(HeldModifiersTest, TheSpaceMovesKeysPassTheTapWhileTheUserHoldsTheSuperModifier) {
    struct Row {
        const char* name;
        // The editor's seconds for each call.
        double latency;
        // When the hands let go: after this event of the move was posted, that much later.
        std::string letGoAfter;
        double letGoIn;
    };
    const std::vector<Row> rows{
        {"held on past the move", 0, "left up", 0.3},
        {"let go as the key comes", 0.05, "arrowRight down ctrl+fn", 0.02},
    };
    writeValue(Keys::hotkeys(), true);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        world->addLatencyRule({.pid = editorPid, .seconds = row.latency});
        startEngine();
        input().movePointer(titleBarOf(front));
        hardware().play({ModifierChange{CGEventFlags::maskControl | CGEventFlags::maskSecondaryFn},
                         scroll({upwards, rightwards})});
        for (int i = 0; i < 3000 && !wasPosted(row.letGoAfter); ++i)
            scheduler().runFor(0.001);
        ASSERT_TRUE(wasPosted(row.letGoAfter));
        hardware().play(ModifierChange{}, row.letGoIn);
        scheduler().runFor(2);

        EXPECT_EQ(spaceOf(front), 2);
        EXPECT_TRUE(sim::Spaces::of(*world).isShown(2));
        const auto records = sim::EventTaps::of(*world).records(engine->core()->eventTap()->port());
        const auto arrow = std::find_if(records.begin(), records.end(), [](const auto& record) {
            return record.type == desktop_calls::CGEventType::keyDown;
        });
        ASSERT_NE(arrow, records.end());
        EXPECT_EQ(arrow->event.keyCode, vk::rightArrow);
        EXPECT_EQ(arrow->outcome, sim::TapOutcome::delivered);
        EXPECT_EQ(linesStarting({"Origin: org", "Action: "}),
                  (Lines{"Origin: org.example.editor window", "Action: fullscreen true",
                         "Action: sendToSpace(right) true"}))
            << ::testing::PrintToString(output.lines());
        EXPECT_EQ(posted(), (Lines{"left down", "arrowRight down ctrl+fn", "arrowRight up ctrl+fn",
                                   "left up"}));
        EXPECT_EQ(desktop_calls::eventSourceFlagsState() & CGEventFlags::maskDeviceIndependent,
                  CGEventFlags{});
        EXPECT_FALSE(ZoralCore::modifierKeyDown());
        EXPECT_FALSE(engine->core()->keyEngine());
        EXPECT_FALSE(engine->core()->gestureBlock());
        EXPECT_EQ(desktop_calls::pressedMouseButtons(), 0U);

        // Back on the first space for the next row.
        sim::Spaces::of(*world).switchSpace("LAPTOP", false);
        sim::Spaces::of(*world).placeWindow(front->windowNumber(), 1);
        engine.reset();
        settle(1);
    }
}

// A hotkey gesture held with fn while a trackpad gesture on the menu bar steps the application
// switcher: fn comes up while the switcher's Command is down. The hotkey gesture ends there
// and runs its action, and the keyboard is the user's again.
TEST_F(HeldModifiersTest, FnReleasedWhileTheSwitchersKeysArePostedEndsTheHotkeyGesture) {
    enableMenubarAppSwitcher();
    writeValue(Keys::hotkeys(), true);
    startEngine();
    input().movePointer({600, 10});
    hardware().play({ModifierChange{CGEventFlags::maskSecondaryFn}, scroll({rightwards})});
    hardware().play(KeyStroke{.keyCode = vk::leftArrow}, 0.05);
    // fn comes up once Tab went down with Command, before Command comes up.
    for (int i = 0; i < 2000 && !wasPosted("tab down cmd"); ++i)
        scheduler().runFor(0.001);
    ASSERT_TRUE(wasPosted("tab down cmd"));
    ASSERT_FALSE(wasPosted("command up"));
    ASSERT_TRUE(input().heldModifierFlags().contains(CGEventFlags::maskCommand));
    ASSERT_TRUE(engine->core()->keyEngine());
    hardware().play(ModifierChange{}, 0);
    scheduler().runFor(1);
    EXPECT_TRUE(wasPosted("command up"));

    EXPECT_FALSE(engine->core()->keyEngine());
    EXPECT_FALSE(engine->core()->gestureBlock());
    EXPECT_EQ(frameOf(front), leftHalfFrame);
    EXPECT_EQ(linesStarting({"Action: "}), (Lines{"Action: cmdTab(right) true", snapLeftHalf}))
        << ::testing::PrintToString(output.lines());
    play({700, 450}, {KeyStroke{.keyCode = vk::ansiW}});
    EXPECT_EQ(lastOutcome(), sim::TapOutcome::delivered);
}

// The system disables the tap (the user's input) while a rested scroll on the menu bar holds the
// application switcher open: the gesture is cancelled, and the Command the program held for the
// switcher goes with it, before the core reads what the keyboard holds. No modifier stays down.
TEST_F(HeldModifiersTest, TheSwitchersCommandGoesWithAGestureTheTapsDisablingCancels) {
    enableMenubarAppSwitcher();
    startEngine();
    input().movePointer({600, 10});
    hardware().play(scroll({leftwards}, 1.0));
    for (int i = 0; i < 3000 && !wasPosted("command down"); ++i)
        scheduler().runFor(0.001);
    ASSERT_TRUE(wasPosted("command down"));
    ASSERT_TRUE(engine->core()->touchEngine());
    sim::EventTaps::of(*world).disableByUserInput();
    scheduler().runFor(2);

    EXPECT_EQ(linesStarting({"CGEventTap: interrupted", "Gesture: cancelled"}).size(), 2U)
        << ::testing::PrintToString(output.lines());
    EXPECT_TRUE(wasPosted("command up"));
    EXPECT_EQ(desktop_calls::eventSourceFlagsState() & CGEventFlags::maskDeviceIndependent,
              CGEventFlags{});
    EXPECT_FALSE(ZoralCore::modifierKeyDown());
    EXPECT_FALSE(engine->core()->touchEngine());
}

// The user types Command-W's W while the application switcher holds Command, before its
// Command-up: held open by a rested scroll on the menu bar until the lift, or for one step of it.
// That Command is the program's, and the key reaches the browser in front without it, so its
// window stays. A Command the user holds too (with Command bound to no role, so the scroll still
// opens the switcher) stays on the key.
TEST_F(HeldModifiersTest, AKeyTypedWhileTheSwitcherHoldsCommandCarriesOnlyTheUsersModifiers) {
    struct Row {
        const char* name;
        CGEventFlags userHolds;
        ScrollStroke stroke;
        // The W comes once the program has posted this.
        std::string typedAfter;
        Lines actions;
        // And the W goes on as it came.
        bool windowCloses;
    };
    const Lines heldOpen{"Action: invokeAppSwitcher true", "Action: exitAppSwitcher true"};
    // Last, the row whose window goes.
    const std::vector<Row> rows{
        {"held open", CGEventFlags{}, scroll({leftwards}, 1.0), "command down", heldOpen, false},
        {"one step",
         CGEventFlags{},
         scroll({rightwards}),
         "tab down cmd",
         {"Action: cmdTab(right) true"},
         false},
        {"held open, the user holding Command", CGEventFlags::maskCommand, scroll({leftwards}, 1.0),
         "command down", heldOpen, true},
    };
    enableMenubarAppSwitcher();
    writeValue(Keys::screenModifier(),
               settings::ModifierFlags(CGEventFlags::maskAlternate.rawValue()));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        world->bringToFront(browserPid);
        settle(1);
        startEngine();
        input().movePointer({600, 10});
        hardware().play({ModifierChange{row.userHolds}, row.stroke});
        for (int i = 0; i < 3000 && !wasPosted(row.typedAfter); ++i)
            scheduler().runFor(0.001);
        ASSERT_TRUE(wasPosted(row.typedAfter));
        ASSERT_FALSE(wasPosted("command up"));
        hardware().play(KeyStroke{.keyCode = vk::ansiW}, 0);
        const auto typed = awaitRecord([](const sim::TapRecord& record) {
            return record.type == desktop_calls::CGEventType::keyDown &&
                   record.event.keyCode == vk::ansiW;
        });
        ASSERT_TRUE(typed);
        // It came with the switcher's Command; the tap hands it on without, or as it came.
        EXPECT_TRUE(typed->event.flags.contains(CGEventFlags::maskCommand));
        EXPECT_EQ(typed->outcome,
                  row.windowCloses ? sim::TapOutcome::delivered : sim::TapOutcome::replaced);
        hardware().play(ModifierChange{}, 0);
        scheduler().runFor(2);

        EXPECT_EQ(browserWindow->isDestroyed(), row.windowCloses);
        EXPECT_EQ(linesStarting({"Action: "}), row.actions)
            << ::testing::PrintToString(output.lines());
        EXPECT_TRUE(wasPosted("command up"));
        EXPECT_EQ(desktop_calls::eventSourceFlagsState() & CGEventFlags::maskDeviceIndependent,
                  CGEventFlags{});
        engine.reset();
        settle(1);
    }
}

// The user lets go of Shift while the application switcher, opened by a rested scroll on the menu
// bar, holds Command: the change comes with the switcher's Command, and the Command's own up is
// the program's, which the core never reads. The core reads the user's hands (nothing held), and
// the system gets the change as it came, so the switcher stays up until its end.
TEST_F(HeldModifiersTest, AModifierLetGoWhileTheSwitcherHoldsCommandLeavesNoneHeld) {
    enableMenubarAppSwitcher();
    startEngine();
    input().movePointer({600, 10});
    hardware().play({ModifierChange{CGEventFlags::maskShift}, scroll({leftwards}, 1.0)});
    for (int i = 0; i < 3000 && !wasPosted("command down"); ++i)
        scheduler().runFor(0.001);
    for (int i = 0; i < 3000 && !input().heldModifierFlags().contains(CGEventFlags::maskCommand);
         ++i) {
        scheduler().runFor(0.001);
    }
    ASSERT_TRUE(input().heldModifierFlags().contains(CGEventFlags::maskCommand));
    ASSERT_FALSE(wasPosted("command up"));
    hardware().play(ModifierChange{}, 0);
    const auto change = awaitRecord([](const sim::TapRecord& record) {
        return record.type == desktop_calls::CGEventType::flagsChanged &&
               !record.event.flags.contains(CGEventFlags::maskShift);
    });
    ASSERT_TRUE(change);
    EXPECT_TRUE(change->event.flags.contains(CGEventFlags::maskCommand));
    EXPECT_EQ(change->outcome, sim::TapOutcome::delivered);
    scheduler().runFor(2);

    EXPECT_EQ(linesStarting({"Action: "}),
              (Lines{"Action: invokeAppSwitcher true", "Action: exitAppSwitcher true"}))
        << ::testing::PrintToString(output.lines());
    EXPECT_TRUE(wasPosted("command up"));
    EXPECT_EQ(desktop_calls::eventSourceFlagsState() & CGEventFlags::maskDeviceIndependent,
              CGEventFlags{});
    EXPECT_FALSE(ZoralCore::modifierKeyDown());
}

// A display goes while the user holds modifiers and presses keys: the system moves a snapped
// window of an application that has stopped answering onto the display that stays, and the program
// hears that the window was resized. Reading the window waits on its application once at most, so
// the tap keeps up with the hands and the modifiers let go are seen as let go.
TEST_F(HeldModifiersTest, ModifiersLetGoWhileAHungApplicationsSnappedWindowMovesAreSeenAsLetGo) {
    startEngine();
    play(titleBarOf(viewerWindow), {scrollLeft()});
    ASSERT_TRUE(SnappedWindows::shared().isSnapped(*windowOf(viewerWindow)));
    world->process(viewerPid)->hung = true;
    platform::DispatchQueue::global().asyncAfter(platform::DispatchTime::now() + 0.2, [this] {
        sim::Displays::of(*world).removeDisplay(2);
        // The system fits the window to the display that stays.
        viewerWindow->resizeTo({600, 700});
        reinitializeScreens();
    });
    output.clear();
    play({700, 450},
         {ModifierChange{CGEventFlags::maskControl | CGEventFlags::maskAlternate},
          KeyStroke{.keyCode = vk::ansiZ}, KeyStroke{.keyCode = vk::rightArrow, .repeats = 2},
          ModifierChange{}},
         2);
    EXPECT_FALSE(ZoralCore::modifierKeyDown());
    EXPECT_TRUE(linesStarting({"CGEventTap: interrupted"}).empty())
        << ::testing::PrintToString(output.lines());
    EXPECT_EQ(lastOutcome(), sim::TapOutcome::delivered);
    world->process(viewerPid)->hung = false;
}

}  // namespace
}  // namespace zoral::engine::testing
