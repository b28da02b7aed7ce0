// What the process holds of the applications that stopped answering: once one lets a call time
// out, the main thread asks it nothing until it answers again, which a check off the main thread
// finds out; a hit test at its window asks nobody. The hold lasts while it stays hung.

#include "desktop/unresponsive_applications.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/conversation.h"
#include "desktop/system_wide.h"
#include "desktop_calls/workspace.h"
#include "element_world.h"
#include "sim/displays.h"
#include "sim/window_node.h"

namespace zoral::desktop::testing {
namespace {

using platform::CGPoint;

// The editor's window "Notes" at (100, 100, 400, 300); a viewer (pid 30) with a window over part
// of it, at (300, 200, 300, 300), in front; one display with its menu bar.
class UnresponsiveApplicationsTest : public ElementWorldTest {
protected:
    UnresponsiveApplicationsTest() {
        sim::Displays::of(*world).setDisplays(
            {sim::Display{.number = 1, .frame = {0, 0, 1440, 900}, .menuBarHeight = 25}});
        viewer = world->addProcess(viewerPid, "org.example.viewer", "Viewer").application;
        picture = addWindow(viewer, "Picture", {300, 200, 300, 300});
    }

    double now() { return scheduler().now().uptimeSeconds(); }
    static UnresponsiveApplications& held() { return UnresponsiveApplications::shared(); }

    // The editor stops answering, and a read on the main thread finds out.
    void silenceEditor() {
        world->process(editorPid)->hung = true;
        (void)wrap(window)->tryAttributeValue("AXTitle");
        ASSERT_TRUE(held().isUnresponsive(editorPid));
        world->resetRoundTrips();
    }

    static constexpr desktop_calls::ProcessId viewerPid = 30;
    std::shared_ptr<sim::Node> viewer;
    std::shared_ptr<RecordingNode> picture;
    std::shared_ptr<SystemWide> systemWide = std::make_shared<SystemWide>(ax::createSystemWide());
};

TEST_F(UnresponsiveApplicationsTest, AfterATimeOutTheMainThreadAsksTheApplicationNothing) {
    silenceEditor();
    struct Row {
        const char* name;
        std::function<ax::Error()> call;
    };
    const std::vector<Row> rows{
        {"read", [this] { return wrap(window)->tryAttributeValue("AXTitle").error(); }},
        {"settable test", [this] { return wrap(window)->tryIsSettable("AXSize").error(); }},
        {"write",
         [this] {
             return wrap(window)->trySetAttribute("AXPosition", CGPoint{1, 2});
         }},
        {"action", [this] { return wrap(closeButton)->tryPerformAction("AXPress"); }},
        {"another element's read, in a conversation",
         [this] {
             const Conversation conversation;
             return wrap(textArea)->tryAttributeValue("AXValue").error();
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const double start = now();
        EXPECT_EQ(row.call(), ax::cannotComplete);
        EXPECT_EQ(now(), start);
    }
    EXPECT_EQ(world->roundTripCount(), 0);

    // Another application is asked as ever, and so is the editor off the main thread.
    EXPECT_EQ(wrap(picture)->title(), "Picture");
    wrap(window)->setAttributeAfter(Attribute::position, CGPoint{5, 5}, 0.01);
    scheduler().runFor(0.02);
    EXPECT_EQ(world->roundTripCount(sim::RoundTrip::setAttributeValue), 1);
}

TEST_F(UnresponsiveApplicationsTest, TheHoldLastsWhileTheApplicationStaysHungAndEndsWhenItAnswers) {
    struct Row {
        const char* name;
        // What becomes of the editor after its first time-out, 2 s in.
        std::function<void()> then;
        bool heldAt10Seconds;
    };
    const std::vector<Row> rows{
        {"stays hung", [] {}, true},
        {"answers again", [this] { world->process(editorPid)->hung = false; }, false},
        {"answers a call off the main thread",
         [this] {
             world->process(editorPid)->hung = false;
             // Sooner than the next check: the answer itself ends the hold.
             wrap(window)->setAttributeAfter(Attribute::position, CGPoint{5, 5}, 0.01);
             scheduler().runFor(0.02);
             EXPECT_FALSE(held().isUnresponsive(editorPid));
         },
         false},
        // Last: its elements go with it.
        {"quits", [this] { world->removeProcess(editorPid); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        held().forgetAll();
        silenceEditor();
        scheduler().runFor(2);
        EXPECT_TRUE(held().isUnresponsive(editorPid)) << "held past the first few seconds";
        row.then();
        scheduler().runFor(8);
        EXPECT_EQ(held().isUnresponsive(editorPid), row.heldAt10Seconds);
        // The checks wait off the main thread, about one a second while it is hung.
        EXPECT_EQ(world->timeOutsOf(editorPid).mainThread, 0);
        if (row.heldAt10Seconds) {
            EXPECT_GE(world->timeOutsOf(editorPid).otherThreads, 5);
        }
        if (sim::Process* editor = world->process(editorPid))
            editor->hung = false;
        scheduler().runFor(2);
    }
}

// Without the permission the system answers every call itself, at once: that is no answer of the
// application. The hold outlasts a permission that goes and comes back while the application
// stays hung, whether the check or another call off the main thread asks it meanwhile, and ends
// only when it answers.
TEST_F(UnresponsiveApplicationsTest, TheHoldOutlastsThePermissionGoingAndComingBack) {
    silenceEditor();
    world->setTrusted(false);
    wrap(window)->setAttributeAfter(Attribute::position, CGPoint{5, 5}, 0.01);
    scheduler().runFor(UnresponsiveApplications::checkInterval + 0.1);
    EXPECT_GE(world->roundTripCount(), 2) << "the write and a check asked meanwhile";
    EXPECT_TRUE(held().isUnresponsive(editorPid));

    world->setTrusted(true);
    scheduler().runFor(3 * UnresponsiveApplications::checkInterval);
    EXPECT_TRUE(held().isUnresponsive(editorPid));
    const double start = now();
    EXPECT_EQ(wrap(window)->tryAttributeValue("AXTitle").error(), ax::cannotComplete);
    EXPECT_EQ(now(), start);
    EXPECT_EQ(world->timeOutsOf(editorPid).mainThread, 0);

    world->process(editorPid)->hung = false;
    scheduler().runFor(2 * UnresponsiveApplications::checkInterval);
    EXPECT_FALSE(held().isUnresponsive(editorPid));
}

TEST_F(UnresponsiveApplicationsTest, AHitTestAsksNoApplicationHeldAsNotAnswering) {
    world->bringToFront(editorPid);
    world->process(editorPid)->hung = true;
    const CGPoint overNotes{150, 150};
    // The first hit test waits on the editor, the window's owner, and holds it so.
    EXPECT_EQ(systemWide->elementAtPosition(overNotes.x, overNotes.y), nullptr);
    EXPECT_TRUE(held().isUnresponsive(editorPid));
    world->resetRoundTrips();
    const double start = now();
    EXPECT_EQ(systemWide->elementAtPosition(overNotes.x, overNotes.y), nullptr);
    EXPECT_EQ(now(), start);
    EXPECT_EQ(world->roundTripCount(), 0);
    // Over the viewer's window, the viewer answers.
    const auto hit = systemWide->elementAtPosition(550.0, 450.0);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->element(), picture->element());
}

TEST_F(UnresponsiveApplicationsTest, AHitTestReachesTheFrontWindowsOwnerOrOverTheMenuBarTheFront) {
    world->bringToFront(viewerPid);
    // A status item of the editor, over the menu bar; a window of the program's own, over all.
    auto status = world->makeNode<sim::WindowNode>(editorPid, 90);
    status->setLayer(25);
    status->moveTo({1300, 0});
    status->resizeTo({30, 25});
    world->process(editorPid)->application->appendChild(status);
    world->programProcess();
    auto tooltip = world->makeNode<sim::WindowNode>(world->programPid(), 91);
    tooltip->setLayer(101);
    tooltip->moveTo({90, 90});
    tooltip->resizeTo({500, 500});
    world->process(world->programPid())->application->appendChild(tooltip);

    struct Row {
        CGPoint point;
        std::optional<desktop_calls::ProcessId> owner;
    };
    const std::vector<Row> rows{
        {{150, 150}, editorPid},  // the editor's window, under the program's
        {{350, 250}, viewerPid},  // the viewer's window, in front of the editor's
        {{700, 10}, viewerPid},   // the menu bar: the front application's
        {{1310, 10}, editorPid},  // the editor's status item over the menu bar
        {{700, 700}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.point));
        EXPECT_EQ(hitTestOwner(row.point), row.owner);
    }
}

}  // namespace
}  // namespace zoral::desktop::testing
