#include "sim/hands.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop_calls/accessibility.h"
#include "desktop_calls/events.h"
#include "desktop_calls/key_codes.h"
#include "desktop_calls/window_list.h"
#include "platform/run_loop.h"
#include "sim/displays.h"
#include "sim/input_pipeline.h"
#include "sim/window_drags.h"
#include "sim/window_node.h"
#include "sim/world.h"
#include "support/virtual_clock.h"

namespace zoral::sim {
namespace {

namespace ax = desktop_calls::ax;
using desktop_calls::CGEventFlags;
using platform::CGPoint;
using platform::CGRect;
using platform::CGSize;

// What an observer of the window heard, with the buttons and flags held when it was told.
struct Heard {
    std::string notification;
    std::uint64_t buttons;
    CGEventFlags flags;
    CGRect frame;
};

class HandsTest : public zoral::testing::VirtualClockTest {
protected:
    HandsTest() {
        Displays::of(*world).setDisplays({Display{.number = 1, .frame = {0, 0, 1440, 900}}});
        world->addProcess(5, "org.example.editor", "Editor");
        window = world->makeNode<WindowNode>(5, 50, WindowLimits{.minimum = CGSize{300, 200}});
        window->moveTo({100, 100});
        window->resizeTo({400, 300});
        world->process(5)->application->appendChild(window);
        // The set-up's own notifications are posted before anyone listens.
        scheduler().runUntilIdle();
        observer =
            ax::observerCreateWithInfoCallback(5, [this](const ax::ObserverRef&, ax::Element,
                                                         const std::string& name, const ax::Info&,
                                                         const ax::ObserverUserData&) {
                heard.push_back({name, desktop_calls::pressedMouseButtons(),
                                 desktop_calls::eventSourceFlagsState(), *window->frame()});
            }).value();
        platform::RunLoop::main().addSource(ax::observerGetRunLoopSource(observer),
                                            platform::RunLoopMode::defaultMode);
        for (const char* name : {"AXMoved", "AXResized"})
            EXPECT_EQ(ax::observerAddNotification(observer, window->element(), name, {}),
                      ax::success);
    }
    ~HandsTest() override {
        platform::RunLoop::main().removeSource(ax::observerGetRunLoopSource(observer),
                                               platform::RunLoopMode::defaultMode);
    }

    Hands& hands() { return Hands::of(*world); }

    // Runs the clock until the hands rest.
    void finish() {
        scheduler().runUntil([&] { return !hands().isBusy(); }, 10);
        scheduler().runUntilIdle();
    }

    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const Heard& h : heard)
            result.push_back(h.notification);
        return result;
    }

    ScopedWorld world;
    std::shared_ptr<WindowNode> window;
    ax::ObserverRef observer;
    std::vector<Heard> heard;
};

TEST_F(HandsTest, ATitleBarDragMovesTheWindowStepByStepWithTheButtonAndFlagsHeld) {
    const CGEventFlags option = CGEventFlags::maskAlternate;
    hands().dragWindow(*window, {50, 20}, 5, option, 0.02);
    EXPECT_EQ(desktop_calls::pressedMouseButtons(), 1u) << "the button is held at once";
    EXPECT_TRUE(desktop_calls::eventSourceFlagsState().contains(option));
    finish();

    ASSERT_EQ(names(), std::vector<std::string>(5, "AXMoved"));
    for (std::size_t i = 0; i < heard.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(heard[i].buttons, 1u);
        EXPECT_TRUE(heard[i].flags.contains(option));
        const double step = static_cast<double>(i + 1) / 5;
        EXPECT_EQ(heard[i].frame.origin, (CGPoint{100 + 50 * step, 100 + 20 * step}));
    }
    EXPECT_EQ(window->frame(), CGRect(150, 120, 400, 300));
    EXPECT_EQ(desktop_calls::pressedMouseButtons(), 0u);
    EXPECT_TRUE(desktop_calls::eventSourceFlagsState().isEmpty());

    // The on-screen list tells the window by its number, where its frame says it is.
    const auto list =
        desktop_calls::windowListCopyWindowInfo(desktop_calls::windowListOptionOnScreenOnly, 0);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front().at("kCGWindowNumber"), platform::PlistObject::integer(50));
    const auto& bounds = list->front().at("kCGWindowBounds");
    EXPECT_EQ(*bounds.find("X"), platform::PlistObject::real(150));
    EXPECT_EQ(*bounds.find("Y"), platform::PlistObject::real(120));

    // The program's own frame writes notify alike, with no button held.
    heard.clear();
    ASSERT_EQ(ax::setAttributeValue(window->element(), "AXPosition", CGPoint{0, 30}), ax::success);
    ASSERT_EQ(ax::setAttributeValue(window->element(), "AXSize", CGSize{500, 300}), ax::success);
    scheduler().runUntilIdle();
    EXPECT_EQ(names(), (std::vector<std::string>{"AXMoved", "AXResized"}));
    EXPECT_EQ(heard[0].buttons, 0u);
    EXPECT_EQ(heard[1].buttons, 0u);
}

// A title bar dragged up stops under the menu bar, and one dragged past the side of the display
// keeps part of its width on it, however far the pointer goes.
TEST_F(HandsTest, ATitleBarDragKeepsTheTitleBarOnTheDisplayBelowTheMenuBar) {
    Displays::of(*world).setDisplays(
        {Display{.number = 1, .frame = {0, 0, 1440, 900}, .menuBarHeight = 25}});
    struct Case {
        const char* what;
        CGPoint delta;
        CGPoint origin;
    };
    const Case cases[] = {
        {"up past the menu bar", {30, -200}, {130, 25}},
        {"right past the edge", {2000, 0}, {1412, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->moveTo({100, 100});
        hands().dragWindow(*window, c.delta, 4);
        finish();
        EXPECT_EQ(window->position(), c.origin);
    }
}

// The drag presses the keys of its flags that are not down yet and, at its end, lets go of those
// alone: a key the other hand holds stays as that hand leaves it, never pressed again.
TEST_F(HandsTest, ADragLetsGoOnlyOfTheModifiersItPressed) {
    const CGEventFlags fn = CGEventFlags::maskSecondaryFn;
    const CGEventFlags option = CGEventFlags::maskAlternate;
    const CGEventFlags command = CGEventFlags::maskCommand;
    const CGEventFlags keys =
        CGEventFlags::maskShift | CGEventFlags::maskControl | option | command | fn;
    struct Case {
        const char* what;
        CGEventFlags heldBefore;
        CGEventFlags dragFlags;
        // What the other hand holds from the middle of the drag on, when it changes.
        std::optional<CGEventFlags> meanwhile;
        CGEventFlags during;
        CGEventFlags after;
    };
    const Case cases[] = {
        {"fn let go during a plain drag", fn, {}, CGEventFlags{}, fn, {}},
        {"fn let go during an option drag", fn, option, option, fn | option, {}},
        {"fn kept through an option drag", fn, option, std::nullopt, fn | option, fn},
        {"command held before is not the drag's", command, command, std::nullopt, command, command},
        {"the drag's own key let go early", {}, option, CGEventFlags{}, option, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hands().holdModifiers(c.heldBefore);
        hands().dragWindow(*window, {40, 0}, 4, c.dragFlags, 0.02);
        EXPECT_EQ(desktop_calls::eventSourceFlagsState() & keys, c.during);
        scheduler().advance(0.05);
        if (c.meanwhile)
            hands().holdModifiers(*c.meanwhile);
        finish();
        EXPECT_EQ(desktop_calls::eventSourceFlagsState() & keys, c.after);
        EXPECT_EQ(desktop_calls::pressedMouseButtons(), 0u);
        hands().holdModifiers({});
    }
}

// At its end a drag only lets go: a key the program held (posted) when the drag ended, and let go
// of as the drag's own key came up, is pressed by no hand.
TEST_F(HandsTest, ADragsEndPressesNoKey) {
    using desktop_calls::CGEvent;
    using desktop_calls::CGEventType;
    const CGEventFlags fn = CGEventFlags::maskSecondaryFn;
    const CGEventFlags shift = CGEventFlags::maskShift;
    const auto postFlags = [](desktop_calls::CGKeyCode key, CGEventFlags flags) {
        CGEvent event = *desktop_calls::eventCreateKeyboardEvent(key, true);
        event.type = CGEventType::flagsChanged;
        event.flags = flags;
        desktop_calls::eventPost(desktop_calls::CGEventTapLocation::session, event);
    };
    // The program: as Shift comes up it lets go of the fn it posted; and every fn down after the
    // program's own is recorded.
    struct Program : EventTap {
        std::function<void(desktop_calls::CGKeyCode, CGEventFlags)> post;
        bool holdsFn = false;
        std::vector<CGEvent> fnDowns;
        std::optional<CGEvent> filter(const CGEvent& event) override {
            if (event.type != CGEventType::flagsChanged)
                return event;
            if (event.keyCode == desktop_calls::virtualKey::function &&
                event.flags.contains(CGEventFlags::maskSecondaryFn))
                fnDowns.push_back(event);
            if (holdsFn && event.keyCode == desktop_calls::virtualKey::shift &&
                !event.flags.contains(CGEventFlags::maskShift)) {
                holdsFn = false;
                post(desktop_calls::virtualKey::function,
                     event.flags & ~CGEventFlags::maskSecondaryFn);
            }
            return event;
        }
    };
    auto program = std::make_shared<Program>();
    program->post = postFlags;
    InputPipeline::of(*world).addTap(program);

    hands().holdModifiers(fn);
    hands().dragWindow(*window, {40, 0}, 4, shift, 0.02);
    scheduler().advance(0.03);
    // The user lets go of fn while the drag holds Shift; the program then holds fn itself.
    hands().holdModifiers(shift);
    postFlags(desktop_calls::virtualKey::function, desktop_calls::eventSourceFlagsState() | fn);
    program->holdsFn = true;
    program->fnDowns.clear();
    finish();
    EXPECT_TRUE(program->fnDowns.empty()) << "an fn down no hand made";
    EXPECT_TRUE((desktop_calls::eventSourceFlagsState() & (fn | shift)).isEmpty());
}

TEST_F(HandsTest, EdgesAndCornersResizeWithinTheLimitsKeepingTheOppositeEdges) {
    struct Case {
        const char* what;
        std::uint8_t edges;
        CGPoint delta;
        CGRect frame;
    };
    const Case cases[] = {
        {"right edge out", rightEdge, {50, 0}, {100, 100, 450, 300}},
        {"left edge out", leftEdge, {-30, 0}, {70, 100, 430, 300}},
        {"bottom-left corner", leftEdge | bottomEdge, {20, 40}, {120, 100, 380, 340}},
        {"top edge down", topEdge, {0, 60}, {100, 160, 400, 240}},
        {"right edge past the minimum", rightEdge, {-200, 0}, {100, 100, 300, 300}},
        {"left edge past the minimum", leftEdge, {200, 0}, {200, 100, 300, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->moveTo({100, 100});
        window->resizeTo({400, 300});
        scheduler().runUntilIdle();
        heard.clear();
        hands().resizeWindow(*window, c.edges, c.delta, 4);
        finish();
        EXPECT_EQ(window->frame(), c.frame);
        ASSERT_FALSE(heard.empty());
        for (const Heard& h : heard)
            EXPECT_EQ(h.buttons, 1u) << h.notification;
    }

    // A fixed-size window is only moved by its title bar: its edges do nothing.
    window->setLimits({.fixedSize = true});
    const CGRect fixed = *window->frame();
    hands().resizeWindow(*window, rightEdge, {80, 0}, 2);
    finish();
    EXPECT_EQ(window->frame(), fixed);
}

// Like a move, a resize keeps the title bar where the pointer can take it: a held top edge stops
// under the menu bar, a held left edge where enough of the width stays on the display, and the
// opposite edges stay; past that point and back, the edge follows the pointer back.
TEST_F(HandsTest, AResizeKeepsTheTitleBarWithinReach) {
    Displays::of(*world).setDisplays(
        {Display{.number = 1, .frame = {0, 0, 1440, 900}, .menuBarHeight = 25}});
    struct Case {
        const char* what;
        CGRect before;
        std::uint8_t edges;
        std::vector<CGPoint> travel;
        CGRect frame;
    };
    const Case cases[] = {
        {"top edge up past the menu bar",
         {100, 100, 400, 300},
         topEdge,
         {{0, -200}},
         {100, 25, 400, 375}},
        {"top-left corner up past the menu bar",
         {100, 100, 400, 300},
         topEdge | leftEdge,
         {{-50, -200}},
         {50, 25, 450, 375}},
        {"top edge up past the menu bar and back",
         {100, 100, 400, 300},
         topEdge,
         {{0, -200}, {0, 0}},
         {100, 100, 400, 300}},
        {"left edge right, past the display's right edge",
         {1100, 100, 700, 300},
         leftEdge,
         {{350, 0}},
         {1412, 100, 388, 300}},
        {"top edge down, within reach",
         {100, 100, 400, 300},
         topEdge,
         {{0, 60}},
         {100, 160, 400, 240}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->moveTo(c.before.origin);
        window->resizeTo(c.before.size);
        const CGPoint grip = gripOf(*window->frame(), c.edges);
        hands().movePointer(grip);
        hands().pressButton();
        for (const CGPoint travel : c.travel)
            hands().movePointer({grip.x + travel.x, grip.y + travel.y});
        hands().releaseButton();
        EXPECT_EQ(window->frame(), c.frame);
    }
}

// A resize goes on from wherever the window is: a display that goes mid-drag brings the window
// onto the one that remains, and a frame the program writes meanwhile stays; the held edge keeps
// following the pointer from there.
TEST_F(HandsTest, AResizeGoesOnFromTheFrameTheWindowHasNow) {
    // The laptop and, to its right, an external display whose top lies 180 points higher.
    const Display laptop{.number = 1, .uuid = "LAPTOP", .frame = {0, 0, 1440, 900}};
    const Display external{.number = 2, .uuid = "EXTERNAL", .frame = {1440, 0, 1920, 1080}};
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
        CGRect frame;
    };
    const Case cases[] = {
        // Off the laptop, it keeps its place in the visible frame it was on: 160 from the left,
        // 280 from the top.
        {"its display removed",
         [&] { Displays::of(*world).removeDisplay(2); },
         {160, 280, 480, 300}},
        {"the program moves it",
         [&] {
             ASSERT_EQ(ax::setAttributeValue(window->element(), "AXPosition", CGPoint{1500, 60}),
                       ax::success);
         },
         {1500, 60, 480, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Displays::of(*world).setDisplays({laptop, external});
        window->moveTo({1600, 100});
        window->resizeTo({400, 300});
        scheduler().runUntilIdle();
        // The right edge out by 80 in four moves, 0.02 s apart; the change comes after the second.
        hands().resizeWindow(*window, rightEdge, {80, 0}, 4, {}, 0.02);
        scheduler().advance(0.05);
        ASSERT_EQ(window->frame(), CGRect(1600, 100, 440, 300));
        c.meanwhile();
        finish();
        EXPECT_EQ(window->frame(), c.frame);
    }
}

// The held edge stays under the pointer: past the window's minimum and back, it comes back to
// where it was; a window without a minimum of its own keeps a point.
TEST_F(HandsTest, AnEdgeHeldPastTheLimitsFollowsThePointerBack) {
    struct Case {
        const char* what;
        WindowLimits limits;
        std::vector<CGPoint> travel;
        CGRect frame;
    };
    const Case cases[] = {
        {"past the minimum and back",
         {.minimum = CGSize{300, 200}},
         {{-200, 0}, {0, 0}},
         {100, 100, 400, 300}},
        {"past the minimum and half-way back",
         {.minimum = CGSize{300, 200}},
         {{-200, 0}, {-50, 0}},
         {100, 100, 350, 300}},
        {"past the maximum and back",
         {.maximum = CGSize{450, 400}},
         {{150, 0}, {0, 0}},
         {100, 100, 400, 300}},
        {"past the left edge without a minimum", {}, {{-500, 0}}, {100, 100, 1, 300}},
        {"past the left edge and back without a minimum",
         {},
         {{-500, 0}, {-350, 0}},
         {100, 100, 50, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->setLimits(c.limits);
        window->moveTo({100, 100});
        window->resizeTo({400, 300});
        const CGPoint grip = gripOf(*window->frame(), rightEdge);
        hands().movePointer(grip);
        hands().pressButton();
        for (const CGPoint travel : c.travel)
            hands().movePointer({grip.x + travel.x, grip.y + travel.y});
        hands().releaseButton();
        EXPECT_EQ(window->frame(), c.frame);
    }
}

TEST_F(HandsTest, TrackpadStrokesCarryPhasesMomentumAndTouches) {
    struct Recorder : EventTap {
        std::vector<desktop_calls::CGEvent> seen;
        std::optional<desktop_calls::CGEvent> filter(const desktop_calls::CGEvent& event) override {
            seen.push_back(event);
            return event;
        }
    };
    auto tap = std::make_shared<Recorder>();
    InputPipeline::of(*world).addTap(tap);
    using desktop_calls::NSEventPhase;
    hands().scrollStroke({0, -8}, 3, 2, 0.01);
    finish();
    std::vector<std::pair<NSEventPhase, NSEventPhase>> phases;
    std::vector<double> deltas;
    int gestures = 0;
    for (const auto& event : tap->seen) {
        if (event.type == desktop_calls::gestureEventType) {
            ++gestures;
            EXPECT_EQ(event.touches.size(), 2u);
            continue;
        }
        phases.emplace_back(event.phase, event.momentumPhase);
        deltas.push_back(event.scrollingDeltaY);
        EXPECT_TRUE(event.isDirectionInvertedFromDevice);
    }
    EXPECT_EQ(gestures, 4) << "the fingers land, move twice and lift";
    using P = std::pair<NSEventPhase, NSEventPhase>;
    EXPECT_EQ(phases, (std::vector<P>{{NSEventPhase::began, NSEventPhase::none},
                                      {NSEventPhase::changed, NSEventPhase::none},
                                      {NSEventPhase::changed, NSEventPhase::none},
                                      {NSEventPhase::ended, NSEventPhase::none},
                                      {NSEventPhase::none, NSEventPhase::began},
                                      {NSEventPhase::none, NSEventPhase::changed},
                                      {NSEventPhase::none, NSEventPhase::ended}}));
    EXPECT_EQ(deltas, (std::vector<double>{-8, -8, -8, 0, -4, -2, 0}));
    EXPECT_NEAR(tap->seen.back().timestamp - tap->seen.front().timestamp, 0.06, 1e-9);

    tap->seen.clear();
    hands().pinchStroke(0.05, 2);
    finish();
    ASSERT_EQ(tap->seen.size(), 3u);
    EXPECT_EQ(desktop_calls::toolkitType(tap->seen[0]), desktop_calls::NSEventType::magnify);
    EXPECT_EQ(tap->seen[1].magnification, 0.05);
    EXPECT_EQ(tap->seen[2].phase, NSEventPhase::ended);
}

}  // namespace
}  // namespace zoral::sim
