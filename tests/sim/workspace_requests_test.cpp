#include <any>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop_calls/accessibility.h"
#include "desktop_calls/workspace.h"
#include "platform/notification_center.h"
#include "platform/run_loop.h"
#include "sim/timing.h"
#include "sim/workspace.h"
#include "sim/world.h"
#include "support/virtual_clock.h"

namespace zoral::sim {
namespace {

namespace ax = desktop_calls::ax;
using Kind = WorkspaceRequest::Kind;

class WorkspaceRequestsTest : public zoral::testing::VirtualClockTest {
protected:
    WorkspaceRequestsTest() {
        world->addProcess(1, "org.example.editor", "Editor");
        world->addProcess(2, "org.example.viewer", "Viewer");  // in front
        world->component<Timing>() = Timing{.activation = 0.06, .termination = 0.2};
    }

    desktop_calls::RunningApplication record(desktop_calls::ProcessId pid) {
        return *desktop_calls::runningApplicationWithProcessIdentifier(pid);
    }
    std::optional<desktop_calls::ProcessId> frontmost() {
        const auto front = desktop_calls::frontmostApplication();
        return front ? std::optional(front->processIdentifier) : std::nullopt;
    }

    ScopedWorld world;
};

TEST_F(WorkspaceRequestsTest, ActivationHappensAfterItsLatency) {
    const auto editor = record(1);
    ASSERT_TRUE(desktop_calls::activate(editor, desktop_calls::activateIgnoringOtherApps));
    EXPECT_EQ(frontmost(), 2) << "not yet";
    scheduler().advance(0.059);
    EXPECT_EQ(frontmost(), 2);
    scheduler().advance(0.001);
    EXPECT_EQ(frontmost(), 1);
    EXPECT_EQ(workspace(*world).requests(),
              (std::vector<WorkspaceRequest>{
                  {Kind::activate, 1, desktop_calls::activateIgnoringOtherApps, 0.0}}));
}

TEST_F(WorkspaceRequestsTest, HidingAndUnhidingTakeTheirLatencyAndChangeWhoIsInFront) {
    world->component<Timing>().hide = 0.04;
    ASSERT_TRUE(desktop_calls::hide(record(2)));
    scheduler().advance(0.039);
    EXPECT_FALSE(record(2).hidden);
    scheduler().advance(0.001);
    EXPECT_TRUE(record(2).hidden);
    EXPECT_EQ(frontmost(), 1);
    EXPECT_EQ(ax::copyAttributeValue(ax::createApplication(2), "AXHidden").value(),
              ax::Value(true));
    ASSERT_TRUE(desktop_calls::unhide(record(2)));
    scheduler().advance(0.04);
    EXPECT_EQ(frontmost(), 2);
    // Activating through the accessibility attribute acts at once; hiding through it takes the
    // same time as a request.
    ASSERT_EQ(ax::setAttributeValue(ax::createApplication(1), "AXFrontmost", true), ax::success);
    EXPECT_EQ(frontmost(), 1);
    EXPECT_EQ(ax::copyAttributeValue(ax::createApplication(1), "AXFrontmost").value(),
              ax::Value(true));
    ASSERT_EQ(ax::setAttributeValue(ax::createApplication(1), "AXHidden", true), ax::success);
    EXPECT_EQ(frontmost(), 1);
    scheduler().advance(0.04);
    EXPECT_EQ(frontmost(), 2);
}

TEST_F(WorkspaceRequestsTest, TerminationTakesTimeAndMayBeRefused) {
    workspace(*world).info(2).refusesTermination = true;
    const auto editor = record(1);
    ASSERT_TRUE(desktop_calls::terminate(editor));
    ASSERT_TRUE(desktop_calls::terminate(record(2)));
    scheduler().advance(0.1);
    EXPECT_FALSE(desktop_calls::isTerminated(editor));
    scheduler().advance(0.1);
    EXPECT_TRUE(desktop_calls::isTerminated(editor));
    EXPECT_FALSE(desktop_calls::isTerminated(record(2)));
    // A request to a process that is gone is refused and still recorded.
    EXPECT_FALSE(desktop_calls::activate(editor, {}));
    EXPECT_EQ(workspace(*world).requests().size(), 3u);
}

// However a process ends, its windows post nothing as they go (the system sends no
// element-destroyed notification for them); the workspace announces the end, on the main queue a
// turn later, once, with the application's record. A process that refuses to quit is not announced.
TEST_F(WorkspaceRequestsTest, AProcessThatEndsIsAnnouncedByTheWorkspaceAloneOnce) {
    struct Row {
        const char* name;
        desktop_calls::ProcessId pid;
        std::function<void(desktop_calls::ProcessId)> end;
        // When it is gone, from now.
        double after;
        bool refuses = false;
    };
    const auto request = [this](desktop_calls::ProcessId pid) {
        ASSERT_TRUE(desktop_calls::terminate(record(pid)));
    };
    const Row rows[] = {
        {"quit on request", 3, request, 0.2},
        {"crashed", 4, [this](desktop_calls::ProcessId pid) { world->removeProcess(pid); }, 0},
        {"refuses to quit", 5, request, 0.2, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const desktop_calls::ProcessId pid = row.pid;
        world->addProcess(pid, "org.example.notes", "Notes");
        workspace(*world).info(pid).refusesTermination = row.refuses;
        const auto window = world->makeNode(pid, "AXWindow");
        world->process(pid)->application->appendChild(window);

        std::vector<desktop_calls::RunningApplication> announced;
        const auto token = desktop_calls::workspaceNotificationCenter().addObserver(
            std::string(desktop_calls::workspaceDidTerminateApplicationNotification), nullptr,
            [&](const platform::Notification& notification) {
                const auto& info =
                    notification.userInfo.at(std::string(desktop_calls::workspaceApplicationKey));
                announced.push_back(std::any_cast<desktop_calls::RunningApplication>(info));
            });
        int told = 0;
        auto observer =
            ax::observerCreateWithInfoCallback(pid, [&](const ax::ObserverRef&, ax::Element,
                                                        const std::string&, const ax::Info&,
                                                        const ax::ObserverUserData&) {
                ++told;
            }).value();
        platform::RunLoop::main().addSource(ax::observerGetRunLoopSource(observer),
                                            platform::RunLoopMode::defaultMode);
        for (const auto& element :
             {window->element(), world->process(pid)->application->element()}) {
            ASSERT_EQ(ax::observerAddNotification(observer, element, "AXUIElementDestroyed", {}),
                      ax::success);
        }

        row.end(pid);
        EXPECT_TRUE(announced.empty()) << "never in the call that ends the process";
        scheduler().advance(row.after);
        scheduler().runUntilIdle();
        if (row.refuses) {
            EXPECT_NE(world->process(pid), nullptr);
            EXPECT_TRUE(announced.empty());
        } else {
            EXPECT_EQ(world->process(pid), nullptr);
            ASSERT_EQ(announced.size(), 1U);
            EXPECT_EQ(announced[0].processIdentifier, pid);
            EXPECT_EQ(announced[0].bundleIdentifier, "org.example.notes");
        }
        scheduler().runFor(1);
        EXPECT_EQ(announced.size(), row.refuses ? 0U : 1U);
        EXPECT_EQ(told, 0);

        platform::RunLoop::main().removeSource(ax::observerGetRunLoopSource(observer),
                                               platform::RunLoopMode::defaultMode);
        desktop_calls::workspaceNotificationCenter().removeObserver(token);
    }
}

}  // namespace
}  // namespace zoral::sim
