#include "sim/event_taps.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "desktop_calls/accessibility.h"
#include "desktop_calls/event_tap.h"
#include "desktop_calls/events.h"
#include "desktop_calls/key_codes.h"
#include "platform/dispatch.h"
#include "platform/run_loop.h"
#include "platform/scheduler.h"
#include "sim/hands.h"
#include "sim/input_devices.h"
#include "sim/input_pipeline.h"
#include "sim/world.h"
#include "support/virtual_clock.h"

namespace zoral::sim {
namespace {

namespace ax = desktop_calls::ax;
using desktop_calls::CFMachPortRef;
using desktop_calls::CGEvent;
using desktop_calls::CGEventTapOptions;
using desktop_calls::CGEventTapPlacement;
using desktop_calls::CGEventType;

}  // namespace

void PrintTo(TapOutcome outcome, std::ostream* stream) {
    *stream << tapOutcomeName(outcome);
}

namespace {

constexpr desktop_calls::CGEventMask keyMask = desktop_calls::eventMaskBit(CGEventType::keyDown) |
                                               desktop_calls::eventMaskBit(CGEventType::keyUp);

// A world whose system key handler notes every key event that gets past the taps.
class EventTapsTest : public zoral::testing::VirtualClockTest {
protected:
    EventTapsTest() {
        world->addProcess(5, "org.example.editor", "Editor");
        InputPipeline::of(*world).addSystemKeyHandler([this](World&, const CGEvent& event) {
            arrived.push_back(event);
            return false;
        });
    }
    ~EventTapsTest() override {
        for (const CFMachPortRef tap : EventTaps::of(*world).liveTaps())
            desktop_calls::machPortInvalidate(tap);
    }

    // A tap served on the main run loop, as the program makes one.
    CFMachPortRef makeTap(desktop_calls::CGEventTapCallBack callback,
                          CGEventTapOptions options = CGEventTapOptions::defaultTap,
                          CGEventTapPlacement placement = CGEventTapPlacement::headInsertEventTap,
                          desktop_calls::CGEventMask mask = keyMask) {
        const CFMachPortRef tap =
            desktop_calls::eventTapCreate(desktop_calls::CGEventTapLocation::session, placement,
                                          options, mask, std::move(callback));
        if (tap) {
            sources.push_back(desktop_calls::machPortCreateRunLoopSource(tap, 0));
            platform::RunLoop::main().addSource(sources.back(), platform::RunLoopMode::commonModes);
        }
        return tap;
    }

    void press(desktop_calls::CGKeyCode code) {
        Hands::of(*world).play(KeyStroke{.keyCode = code});
        scheduler().runFor(0.2);
    }

    std::vector<TapOutcome> outcomes(CFMachPortRef tap) const {
        std::vector<TapOutcome> found;
        for (const TapRecord& record : EventTaps::of(*world).records(tap))
            found.push_back(record.outcome);
        return found;
    }

    ScopedWorld world;
    std::vector<CGEvent> arrived;
    std::vector<std::shared_ptr<platform::RunLoopSource>> sources;
};

TEST_F(EventTapsTest, AnActiveTapDeliversSwallowsOrReplacesAndAListenOnlyTapOnlyLooks) {
    // The head tap swallows A, turns S into D and passes the rest; the listener behind it sees
    // what the head let through, and its own "swallow" changes nothing.
    const CFMachPortRef head =
        makeTap([](CGEventType, const CGEvent& event) -> std::optional<CGEvent> {
            if (event.keyCode == desktop_calls::virtualKey::ansiA)
                return std::nullopt;
            if (event.keyCode == desktop_calls::virtualKey::ansiS) {
                CGEvent replaced = event;
                replaced.keyCode = desktop_calls::virtualKey::ansiD;
                return replaced;
            }
            return event;
        });
    std::vector<desktop_calls::CGKeyCode> listened;
    const CFMachPortRef listener = makeTap(
        [&](CGEventType, const CGEvent& event) -> std::optional<CGEvent> {
            listened.push_back(event.keyCode);
            return std::nullopt;
        },
        CGEventTapOptions::listenOnly, CGEventTapPlacement::tailAppendEventTap);
    ASSERT_TRUE(head);
    ASSERT_TRUE(listener);

    press(desktop_calls::virtualKey::ansiA);
    press(desktop_calls::virtualKey::ansiS);
    press(desktop_calls::virtualKey::ansiW);

    using enum TapOutcome;
    EXPECT_EQ(outcomes(head),
              (std::vector{swallowed, swallowed, replaced, replaced, delivered, delivered}));
    EXPECT_EQ(outcomes(listener), (std::vector<TapOutcome>(4, observed)));
    EXPECT_EQ(listened, (std::vector<desktop_calls::CGKeyCode>{2, 2, 13, 13}));
    ASSERT_EQ(arrived.size(), 4U);
    EXPECT_EQ(arrived[0].keyCode, desktop_calls::virtualKey::ansiD);
    EXPECT_EQ(arrived[2].keyCode, desktop_calls::virtualKey::ansiW);
}

TEST_F(EventTapsTest, OnlyMaskedEventsOfTheCommonStreamReachTheTap) {
    std::vector<CGEventType> seen;
    const CFMachPortRef tap = makeTap([&](CGEventType type, const CGEvent& event) {
        seen.push_back(type);
        return std::optional<CGEvent>(event);
    });
    Hands::of(*world).play(
        {ModifierChange{desktop_calls::CGEventFlags::maskShift}, KeyStroke{.keyCode = 0}});
    scheduler().runFor(0.2);
    // Posted to one process: straight to it, past every tap.
    CGEvent posted = *desktop_calls::eventCreateKeyboardEvent(1, true);
    desktop_calls::eventPostToPid(5, posted);
    desktop_calls::eventPost(desktop_calls::CGEventTapLocation::hid, posted);
    EXPECT_EQ(seen, (std::vector{CGEventType::keyDown, CGEventType::keyUp, CGEventType::keyDown}));
    EXPECT_EQ(EventTaps::of(*world).records(tap).size(), 3U);
}

// The source user-data field is the poster's: what it set reaches every tap with the event, after
// a tap in front replaced the event too, and so does the system behind them; the hardware's
// events carry 0.
TEST_F(EventTapsTest, ThePostersUserDataTravelsWithTheEventThroughTheTaps) {
    std::vector<std::int64_t> head;
    std::vector<std::int64_t> tail;
    makeTap([&](CGEventType, const CGEvent& event) -> std::optional<CGEvent> {
        head.push_back(event.sourceUserData);
        CGEvent replaced = event;
        replaced.keyCode = desktop_calls::virtualKey::ansiD;
        return replaced;
    });
    makeTap(
        [&](CGEventType, const CGEvent& event) -> std::optional<CGEvent> {
            tail.push_back(event.sourceUserData);
            return event;
        },
        CGEventTapOptions::defaultTap, CGEventTapPlacement::tailAppendEventTap);
    press(desktop_calls::virtualKey::ansiA);
    for (const auto location :
         {desktop_calls::CGEventTapLocation::hid, desktop_calls::CGEventTapLocation::session}) {
        CGEvent posted =
            *desktop_calls::eventCreateKeyboardEvent(desktop_calls::virtualKey::ansiS, true);
        EXPECT_EQ(posted.sourceUserData, 0) << "a new event carries none";
        posted.sourceUserData = 0x5EED;
        desktop_calls::eventPost(location, posted);
    }

    EXPECT_EQ(head, (std::vector<std::int64_t>{0, 0, 0x5EED, 0x5EED}));
    EXPECT_EQ(tail, head);
    ASSERT_EQ(arrived.size(), 4U);
    EXPECT_EQ(arrived[3].sourceUserData, 0x5EED);
    EXPECT_EQ(arrived[3].keyCode, desktop_calls::virtualKey::ansiD);
}

// The program posts a key whose callback keeps the window server waiting a while; meanwhile the
// user lets go of fn and Control. Those events wait behind the posted one, but the keyboard has
// let go of the keys: the second release carries no fn, and nothing stays held.
TEST_F(EventTapsTest, KeysLetGoWhileATapIsBusyAreLetGoForTheEventsThatFollow) {
    static constexpr auto control = desktop_calls::CGEventFlags::maskControl;
    static constexpr auto fn = desktop_calls::CGEventFlags::maskSecondaryFn;
    std::vector<desktop_calls::CGEventFlags> changes;
    makeTap(
        [&](CGEventType type, const CGEvent& event) -> std::optional<CGEvent> {
            if (type == CGEventType::flagsChanged)
                changes.push_back(event.flags & desktop_calls::CGEventFlags::maskDeviceIndependent);
            else if (event.keyCode == desktop_calls::virtualKey::rightArrow)
                platform::sleepFor(0.2);
            return event;
        },
        CGEventTapOptions::defaultTap, CGEventTapPlacement::headInsertEventTap,
        keyMask | desktop_calls::eventMaskBit(CGEventType::flagsChanged));
    Hands::of(*world).play({ModifierChange{control | fn}, sim::Pause{0.3}, ModifierChange{}});
    platform::DispatchQueue::main().asyncAfter(platform::DispatchTime::now() + 0.2, [] {
        CGEvent posted =
            *desktop_calls::eventCreateKeyboardEvent(desktop_calls::virtualKey::rightArrow, true);
        posted.flags = control | fn;
        desktop_calls::eventPost(desktop_calls::CGEventTapLocation::hid, posted);
    });
    scheduler().runFor(1);

    EXPECT_EQ(changes,
              (std::vector<desktop_calls::CGEventFlags>{control, control | fn, control, {}}));
    EXPECT_EQ(InputDevices::of(*world).heldModifierFlags(), desktop_calls::CGEventFlags{});
}

TEST_F(EventTapsTest, CreationFailsAsTheWorldSaysAndActiveTapsNeedThePermission) {
    EventTaps::of(*world).setCreationFails(true);
    EXPECT_FALSE(makeTap([](CGEventType, const CGEvent& e) { return std::optional(e); }));
    EventTaps::of(*world).setCreationFails(false);
    world->setTrusted(false);
    EXPECT_FALSE(makeTap([](CGEventType, const CGEvent& e) { return std::optional(e); }));
    EXPECT_TRUE(makeTap([](CGEventType, const CGEvent& e) { return std::optional(e); },
                        CGEventTapOptions::listenOnly));
    EXPECT_FALSE(desktop_calls::eventTapCreate(
        desktop_calls::CGEventTapLocation::hid, CGEventTapPlacement::headInsertEventTap,
        CGEventTapOptions::listenOnly, keyMask,
        [](CGEventType, const CGEvent& e) { return std::optional(e); }));
}

TEST_F(EventTapsTest, AnInvalidatedOrUnservedTapIsNeverCalled) {
    int calls = 0;
    const CFMachPortRef tap = makeTap([&](CGEventType, const CGEvent&) {
        ++calls;
        return std::optional<CGEvent>();
    });
    desktop_calls::machPortInvalidate(tap);
    EXPECT_FALSE(desktop_calls::machPortIsValid(tap));
    EXPECT_FALSE(sources.back()->isValid());
    press(desktop_calls::virtualKey::ansiA);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(arrived.size(), 2U);
    EXPECT_TRUE(EventTaps::of(*world).liveTaps().empty());

    // A tap whose source is on no run loop keeps the window server waiting in vain.
    const CFMachPortRef unserved = desktop_calls::eventTapCreate(
        desktop_calls::CGEventTapLocation::session, CGEventTapPlacement::headInsertEventTap,
        CGEventTapOptions::defaultTap, keyMask, [&](CGEventType, const CGEvent&) {
            ++calls;
            return std::optional<CGEvent>();
        });
    press(desktop_calls::virtualKey::ansiA);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(outcomes(unserved), (std::vector{TapOutcome::timedOut, TapOutcome::missed}));
    EXPECT_FALSE(desktop_calls::eventTapIsEnabled(unserved));
    desktop_calls::machPortInvalidate(unserved);
}

// A callback that reads the application's role once per event, each read taking the world's
// latency; it re-enables the tap when told that it was disabled.
struct SlowCallback {
    std::vector<CGEventType> types;
    CFMachPortRef tap;
    std::optional<CGEvent> operator()(CGEventType type, const CGEvent& event) {
        types.push_back(type);
        if (type == CGEventType::tapDisabledByTimeout ||
            type == CGEventType::tapDisabledByUserInput) {
            desktop_calls::eventTapEnable(tap, true);
            return event;
        }
        (void)ax::copyAttributeValue(ax::createApplication(5), "AXRole");
        return std::nullopt;
    }
};

TEST_F(EventTapsTest, ACallbackSlowerThanTheTimeOutDisablesTheTapUntilTheProgramEnablesIt) {
    auto callback = std::make_shared<SlowCallback>();
    const CFMachPortRef tap = makeTap(
        [callback](CGEventType type, const CGEvent& event) { return (*callback)(type, event); });
    callback->tap = tap;
    EventTaps::of(*world).setTimeout(0.05);
    world->setLatency(0.04);

    // Within the limit: swallowed, one round trip counted.
    press(desktop_calls::virtualKey::ansiA);
    world->setLatency(0.06);
    // Beyond it: the window server gives up and passes the key on; the notice that follows on
    // the main queue re-enables the tap, each time.
    Hands::of(*world).play(KeyStroke{.keyCode = desktop_calls::virtualKey::ansiS});
    scheduler().runFor(0.3);
    world->setLatency(0);
    press(desktop_calls::virtualKey::ansiW);

    const auto records = EventTaps::of(*world).records(tap);
    using enum TapOutcome;
    std::vector<TapOutcome> expected{swallowed, swallowed, timedOut,  notice,
                                     timedOut,  notice,    swallowed, swallowed};
    EXPECT_EQ(outcomes(tap), expected);
    EXPECT_EQ(records[0].roundTrips, 1);
    EXPECT_NEAR(records[2].seconds, 0.05, 1e-9);
    EXPECT_EQ(records[3].type, CGEventType::tapDisabledByTimeout);
    ASSERT_EQ(arrived.size(), 2U);
    EXPECT_EQ(arrived[0].keyCode, desktop_calls::virtualKey::ansiS);
}

// A callback that waits out a call's time-out (within the window server's patience) has that
// wait in its event's record.
TEST_F(EventTapsTest, ARecordCountsTheTimeOutsTheCallbackWaitedOut) {
    auto callback = std::make_shared<SlowCallback>();
    const CFMachPortRef tap = makeTap(
        [callback](CGEventType type, const CGEvent& event) { return (*callback)(type, event); });
    callback->tap = tap;
    ASSERT_EQ(ax::setMessagingTimeout(ax::createApplication(5), 0.2f), ax::success);
    press(desktop_calls::virtualKey::ansiA);
    world->process(5)->hung = true;
    press(desktop_calls::virtualKey::ansiS);
    scheduler().runFor(1);

    std::vector<std::int64_t> timeOuts;
    for (const TapRecord& record : EventTaps::of(*world).records(tap))
        timeOuts.push_back(record.timeOuts);
    EXPECT_EQ(timeOuts, (std::vector<std::int64_t>{0, 0, 1, 1}));
    EXPECT_EQ(outcomes(tap), std::vector<TapOutcome>(4, TapOutcome::swallowed));
}

// The user's input and a slow moment of the window server disable a tap alike; only the notice
// tells which.
TEST_F(EventTapsTest, EventsMissedWhileDisabledGoOnUntouched) {
    using Disable = void (EventTaps::*)(std::optional<CFMachPortRef>);
    const std::pair<CGEventType, Disable> cases[] = {
        {CGEventType::tapDisabledByUserInput, &EventTaps::disableByUserInput},
        {CGEventType::tapDisabledByTimeout, &EventTaps::disableByTimeout},
    };
    for (const auto& [reason, disable] : cases) {
        SCOPED_TRACE(static_cast<int>(reason));
        arrived.clear();
        auto callback = std::make_shared<SlowCallback>();
        const CFMachPortRef tap = makeTap([callback](CGEventType type, const CGEvent& event) {
            return (*callback)(type, event);
        });
        callback->tap = tap;
        (EventTaps::of(*world).*disable)(std::nullopt);
        // Before the notice reaches the main queue, the hardware's events pass by.
        CGEvent key = *desktop_calls::eventCreateKeyboardEvent(0, true);
        InputPipeline::of(*world).enter({.event = key});
        scheduler().runUntilIdle();
        press(desktop_calls::virtualKey::ansiA);
        using enum TapOutcome;
        EXPECT_EQ(outcomes(tap), (std::vector{missed, notice, swallowed, swallowed}));
        EXPECT_EQ(callback->types.front(), reason);
        EXPECT_EQ(arrived.size(), 1U);
        desktop_calls::machPortInvalidate(tap);
    }
}

TEST_F(EventTapsTest, EventsPostedFromInsideTheCallbackWaitForTheOneOnItsWay) {
    std::vector<desktop_calls::CGKeyCode> order;
    const CFMachPortRef tap = makeTap([&](CGEventType, const CGEvent& event) {
        order.push_back(event.keyCode);
        if (event.keyCode == desktop_calls::virtualKey::ansiA &&
            event.type == CGEventType::keyDown) {
            desktop_calls::eventPost(
                desktop_calls::CGEventTapLocation::hid,
                *desktop_calls::eventCreateKeyboardEvent(desktop_calls::virtualKey::ansiQ, true));
            order.push_back(0xFF);
        }
        return std::optional<CGEvent>(event);
    });
    ASSERT_TRUE(tap);
    CGEvent key = *desktop_calls::eventCreateKeyboardEvent(desktop_calls::virtualKey::ansiA, true);
    InputPipeline::of(*world).enter({.event = key});
    EXPECT_EQ(order, (std::vector<desktop_calls::CGKeyCode>{desktop_calls::virtualKey::ansiA, 0xFF,
                                                            desktop_calls::virtualKey::ansiQ}));
    ASSERT_EQ(arrived.size(), 2U);
    EXPECT_EQ(arrived[0].keyCode, desktop_calls::virtualKey::ansiA);
}

TEST_F(EventTapsTest, ALongRunCountsEveryEventAndKeepsTheLatestDetails) {
    const CFMachPortRef tap = makeTap([](CGEventType, const CGEvent& event) { return event; },
                                      CGEventTapOptions::listenOnly);
    ASSERT_TRUE(tap);
    // Key down and up for each stroke: past the records kept, by a few strokes.
    constexpr std::size_t strokes = EventTaps::keptRecords / 2 + 3;
    std::vector<HardwareStep> steps;
    for (std::size_t index = 0; index < strokes; ++index)
        steps.push_back(KeyStroke{.keyCode = index + 1 == strokes
                                                 ? desktop_calls::virtualKey::ansiW
                                                 : desktop_calls::virtualKey::ansiA});
    scheduler().runFor(Hands::of(*world).play(steps) + 0.2);

    EventTaps& taps = EventTaps::of(*world);
    EXPECT_EQ(taps.outcomeCount(TapOutcome::observed), static_cast<std::int64_t>(strokes * 2));
    const auto records = taps.records(tap);
    ASSERT_EQ(records.size(), EventTaps::keptRecords);
    EXPECT_EQ(records.back().event.keyCode, desktop_calls::virtualKey::ansiW);
    EXPECT_LT(records.front().time, records.back().time);
    taps.clearRecords();
    EXPECT_EQ(taps.outcomeCount(TapOutcome::observed), 0);
    EXPECT_TRUE(taps.records().empty());
}

}  // namespace
}  // namespace zoral::sim
