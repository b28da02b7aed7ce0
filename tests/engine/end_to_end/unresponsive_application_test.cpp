// Gestures over an application that stops answering, and snaps whose window cannot be read: the
// engine waits on such an application once, and then no more while it stays so, its event tap
// keeps up with the user's input, and a window is never recorded, moved or restored from a frame
// nobody read.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/conversation.h"
#include "desktop/unresponsive_applications.h"
#include "desktop_calls/key_codes.h"
#include "end_to_end_world.h"
#include "settings/defaults.h"
#include "settings/defaults_keys.h"
#include "sim/cursor.h"
#include "sim/dock.h"
#include "sim/event_taps.h"
#include "sim/program_windows.h"
#include "support/main_queue_blocked_time.h"

namespace zoral::engine::testing {
namespace {

using sim::KeyStroke;
using sim::ScrollStroke;
using T = EndToEndWorld;
namespace vk = desktop_calls::virtualKey;

class UnresponsiveApplicationTest : public EndToEndWorld {
public:
    UnresponsiveApplicationTest() { startEngine(); }

    // The calls to the editor since the round trips were last reset that kept the main thread
    // waiting out their time-out. (The program's checks of whether the editor answers again wait
    // off the main thread.)
    std::int64_t editorWaits() const { return world->timeOutsOf(editorPid).mainThread; }

    // Plays the steps there with the counts (round trips, waits, the tap's records, the output)
    // started afresh; the seconds the main queue could serve nothing meanwhile.
    double playCounted(CGPoint place, const std::vector<sim::HardwareStep>& steps, double settle) {
        world->resetRoundTrips();
        sim::EventTaps::of(*world).clearRecords();
        output.clear();
        const MainQueueBlockedTime probe;
        play(place, steps, settle);
        return probe.seconds();
    }

    // The program finds out that the editor answers again.
    void letTheProgramFindOut() {
        scheduler().runFor(desktop::UnresponsiveApplications::checkInterval +
                           desktop::UnresponsiveApplications::checkTimeout);
    }

    std::vector<sim::TapRecord> tapRecords() const {
        return sim::EventTaps::of(*world).records(engine->core()->eventTap()->port());
    }

    // Every event reached the tap while it was enabled and was answered before the window server
    // stopped waiting; the longest wait.
    double expectTapKeptUp() const {
        double longest = 0;
        for (const sim::TapRecord& record : tapRecords()) {
            EXPECT_TRUE(record.outcome == sim::TapOutcome::delivered ||
                        record.outcome == sim::TapOutcome::swallowed)
                << sim::tapOutcomeName(record.outcome) << " at " << record.time;
            longest = std::max(longest, record.seconds);
        }
        EXPECT_LT(longest, sim::EventTaps::of(*world).timeout());
        EXPECT_TRUE(linesStarting({"CGEventTap: interrupted"}).empty());
        return longest;
    }

    // Plays the scroll on the front window's title bar, breaking the desktop just before the
    // fingers lift, while the user goes on typing; then lets everything finish.
    void scrollAndBreakAtTheLift(const std::function<void(T&)>& breakIt) {
        input().movePointer(titleBarOf(front));
        const double lift = hardware().play(scrollLeft());
        hardware().play({KeyStroke{.keyCode = vk::ansiA}, KeyStroke{.keyCode = vk::ansiB}});
        scheduler().runFor(lift - 0.005);
        breakIt(*this);
        world->resetRoundTrips();
        sim::EventTaps::of(*world).clearRecords();
        scheduler().runFor(60);
    }

    void putBack(const CGRect& frame) {
        front->moveTo(frame.origin);
        front->resizeTo(frame.size);
        settle();
    }
};

TEST_F(UnresponsiveApplicationTest, AScrollOverAnApplicationThatDoesNotAnswerWaitsOnItOnce) {
    struct Row {
        const char* name;
        std::function<void(T&)> silence;
        std::function<void(T&)> revive;
    };
    const std::vector<Row> rows{
        {"hung", [](T& t) { t.world->process(T::editorPid)->hung = true; },
         [](T& t) { t.world->process(T::editorPid)->hung = false; }},
        // The window server finds its window; the application answers nothing in time.
        {"slower than any time-out",
         [](T& t) { t.world->addLatencyRule({.pid = T::editorPid, .seconds = 30}); },
         [](T& t) { t.world->addLatencyRule({.pid = T::editorPid, .seconds = 0}); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CGRect before = frameOf(front);
        row.silence(*this);
        world->resetRoundTrips();
        sim::EventTaps::of(*world).clearRecords();
        output.clear();
        play(titleBarOf(front), {scrollLeft()}, 10);

        EXPECT_LE(editorWaits(), 1);
        expectTapKeptUp();
        EXPECT_TRUE(linesStarting({"Gesture "}).empty()) << "no gesture over it";
        EXPECT_EQ(frameOf(front), before);

        // Answering again, it is asked again once the program has found out.
        row.revive(*this);
        letTheProgramFindOut();
        play(titleBarOf(front), {scrollLeft()});
        EXPECT_EQ(frameOf(front), (CGRect{0, 25, 720, 810}));
        SnappedWindows::shared().removeAll();
        putBack(before);
    }
}

// Every kind of gesture over the editor.
struct GestureRow {
    const char* name;
    std::function<CGPoint(T&)> place;
    std::vector<sim::HardwareStep> steps;
};

std::vector<GestureRow> everyKindOfGesture() {
    const ScrollStroke up{.moves = {{.travel = {0, -200}, .events = 8, .holdAfter = 0.05}}};
    return {
        {"scroll", [](T& t) { return t.titleBarOf(t.front); }, {scrollLeft()}},
        {"rested scroll",
         [](T& t) { return t.titleBarOf(t.front); },
         {ScrollStroke{.moves = {{.travel = {-200, 0}, .events = 8}}, .restBefore = 0.3}}},
        {"pinch",
         [](T& t) { return t.titleBarOf(t.front); },
         {sim::PinchStroke{.magnifications = std::vector<double>(20, 0.02)}}},
        {"double tap", [](T& t) { return t.titleBarOf(t.front); }, {sim::SmartMagnifyTap{}}},
        {"hotkey with several keys",
         [](T& t) { return t.titleBarOf(t.front); },
         {sim::ModifierChange{desktop_calls::CGEventFlags::maskSecondaryFn},
          KeyStroke{.keyCode = vk::leftArrow}, KeyStroke{.keyCode = vk::upArrow},
          KeyStroke{.keyCode = vk::rightArrow}, sim::ModifierChange{}}},
        {"Dock tile of a minimised window",
         [](T& t) { return t.centreOf(sim::Dock::of(*t.world)->tileOf(*t.back)); },
         {up}},
    };
}

// Every kind of gesture over the editor once it stops answering: the system-wide hit test under
// the pointer waits on the window's owner as a call to it does, so both count, and the main queue
// waits on the editor once at most (one call's patience) while the tap keeps up.
TEST_F(UnresponsiveApplicationTest, EveryKindOfGestureOverAHungApplicationWaitsOnItOnce) {
    engine.reset();
    settings::Defaults::writeValue(settings::Defaults::Keys::hotkeys(), true);
    startEngine();
    back->setMinimized(true);
    settle(1);
    for (const GestureRow& row : everyKindOfGesture()) {
        SCOPED_TRACE(row.name);
        const CGPoint place = row.place(*this);
        // Each kind finds the editor silent afresh.
        desktop::UnresponsiveApplications::shared().forgetAll();
        world->process(editorPid)->hung = true;
        const double blocked = playCounted(place, row.steps, 10);
        // The hit tests asked of the system-wide element, whoever's window lies under the point;
        // one that waits on the editor counts among the calls to it as well.
        const auto asked = world->roundTrips().find(
            {sim::RoundTrip::copyElementAtPosition, "", sim::World::systemWidePid});
        const std::int64_t hitTests = asked == world->roundTrips().end() ? 0 : asked->second;
        RecordProperty(row.name, "hit tests " + std::to_string(hitTests) + ", waits on it " +
                                     std::to_string(editorWaits()) + ", main queue blocked " +
                                     std::to_string(blocked) + " s");
        EXPECT_LE(hitTests, 1);
        EXPECT_LE(editorWaits(), 1);
        // One wait of a call's patience, and what the gesture does besides in no time.
        EXPECT_LE(blocked, desktop::Conversation::patience + 0.05);
        expectTapKeptUp();
        world->process(editorPid)->hung = false;
        play(place, {sim::ModifierChange{}}, 1);
    }
}

// The editor stays hung while the user makes every kind of gesture over it, twice: the first
// gesture waits on it once, and no later one waits on it at all, on the main thread or inside the
// tap's callback, while the program checks off the main thread whether it answers again.
TEST_F(UnresponsiveApplicationTest, GesturesOverAnApplicationThatStaysHungWaitOnItOnceInAll) {
    engine.reset();
    settings::Defaults::writeValue(settings::Defaults::Keys::hotkeys(), true);
    startEngine();
    back->setMinimized(true);
    settle(1);
    world->process(editorPid)->hung = true;
    const auto rows = everyKindOfGesture();
    for (int round = 0; round < 2; ++round) {
        for (const GestureRow& row : rows) {
            const bool first = round == 0 && &row == &rows.front();
            SCOPED_TRACE(std::string(row.name) + (round == 0 ? "" : ", again"));
            // The Dock itself restores the window from its tile, hung editor or not.
            if (!back->isMinimized()) {
                back->setMinimized(true);
                settle(1);
            }
            const CGPoint place = row.place(*this);
            std::vector<sim::HardwareStep> steps = row.steps;
            steps.emplace_back(sim::ModifierChange{});
            const double blocked = playCounted(place, steps, 2);
            std::int64_t tapWaits = 0;
            for (const sim::TapRecord& record : tapRecords())
                tapWaits += record.timeOuts;
            EXPECT_EQ(editorWaits(), first ? 1 : 0);
            EXPECT_EQ(tapWaits, 0) << "the first gesture starts on the main queue";
            EXPECT_LE(blocked, first ? desktop::Conversation::patience + 0.05 : 0.05);
            expectTapKeptUp();
        }
    }
    // The program went on checking off the main thread.
    EXPECT_GT(world->timeOutsOf(editorPid).otherThreads, 0);
    EXPECT_TRUE(desktop::UnresponsiveApplications::shared().isUnresponsive(editorPid));
    world->process(editorPid)->hung = false;
    letTheProgramFindOut();
    EXPECT_FALSE(desktop::UnresponsiveApplications::shared().isUnresponsive(editorPid));
}

TEST_F(UnresponsiveApplicationTest, ASnapWhoseApplicationStopsAnsweringAsTheFingersLiftWaitsOnce) {
    const CGRect before = frameOf(front);
    output.clear();
    scrollAndBreakAtTheLift([](T& t) { t.world->process(T::editorPid)->hung = true; });

    EXPECT_EQ(linesStarting({"Action: snap"}).size(), 1U) << "the snap was proposed";
    EXPECT_LE(editorWaits(), 1);
    expectTapKeptUp();
    // The typing went on to the editor as the user typed it.
    std::vector<desktop_calls::CGKeyCode> typed;
    for (const sim::TapRecord& record : tapRecords()) {
        if (record.type == desktop_calls::CGEventType::keyDown)
            typed.push_back(record.event.keyCode);
    }
    EXPECT_EQ(typed, (std::vector<desktop_calls::CGKeyCode>{vk::ansiA, vk::ansiB}));
    world->process(editorPid)->hung = false;
    EXPECT_EQ(frameOf(front), before);
    // The program asks the editor again once it has found out that it answers.
    letTheProgramFindOut();
    const auto window = windowOf(front);
    ASSERT_TRUE(window);
    EXPECT_FALSE(SnappedWindows::shared().isSnapped(*window));
}

TEST_F(UnresponsiveApplicationTest, ASnapThatCannotReadTheFrameLeavesNothingToRestore) {
    struct Row {
        const char* name;
        std::function<void(T&)> breakIt;
        std::function<void(T&)> mend;
    };
    const std::vector<Row> rows{
        {"the application stops answering",
         [](T& t) { t.world->process(T::editorPid)->hung = true; },
         [](T& t) { t.world->process(T::editorPid)->hung = false; }},
        {"the permission is revoked", [](T& t) { t.world->setTrusted(false); },
         [](T& t) { t.world->setTrusted(true); }},
        {"the frame cannot be read",
         [](T& t) {
             t.world->injectError(t.front->element(), "AXFrame", desktop_calls::ax::cannotComplete);
         },
         [](T& t) { t.world->clearInjectedErrors(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CGRect before = frameOf(front);
        scrollAndBreakAtTheLift(row.breakIt);
        row.mend(*this);
        letTheProgramFindOut();
        EXPECT_EQ(frameOf(front), before) << "nothing written";
        EXPECT_EQ(SnappedWindows::shared().count(), 0U) << "nothing recorded";

        // A two-finger double tap centres the window (and would restore a snapped one's size).
        play(titleBarOf(front), {sim::SmartMagnifyTap{}});
        EXPECT_EQ(frameOf(front).size, before.size);
        EXPECT_EQ(frameOf(front).origin, (CGPoint{420, 230}));
        putBack(before);
    }
}

TEST_F(UnresponsiveApplicationTest,
       ARestoreFromADockTileWhileTheFocusedApplicationHangsEndsItsPreview) {
    // The restore reads the focused window before and after its press; the focused editor answers
    // nothing, and the tooltip and the hidden cursor must still go as the gesture ends.
    back->setMinimized(true);
    settle(1);
    world->process(editorPid)->hung = true;
    world->resetRoundTrips();
    sim::EventTaps::of(*world).clearRecords();
    output.clear();
    const ScrollStroke up{.moves = {{.travel = {0, -200}, .events = 8, .holdAfter = 0.05}}};
    play(centreOf(sim::Dock::of(*world)->tileOf(*back)), {up}, 1);

    EXPECT_EQ(linesStarting({"Action: unminimizeFromPreview"}).size(), 1U) << "it was proposed";
    EXPECT_EQ(sim::Cursor::of(*world).hideCount(), 0);
    EXPECT_TRUE(sim::ProgramWindows::of(*world).visible().empty());
    EXPECT_LE(editorWaits(), 1);
    expectTapKeptUp();
    world->process(editorPid)->hung = false;
}

TEST_F(UnresponsiveApplicationTest, ASnapOfAWindowThatClosesAsTheFingersLiftRecordsNothing) {
    scrollAndBreakAtTheLift([](T& t) { t.front->close(); });
    EXPECT_EQ(SnappedWindows::shared().count(), 0U);
}

}  // namespace
}  // namespace zoral::engine::testing
