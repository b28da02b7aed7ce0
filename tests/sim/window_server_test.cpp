#include "sim/window_server.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop_calls/accessibility.h"
#include "desktop_calls/window_list.h"
#include "platform/scheduler.h"
#include "sim/application_node.h"
#include "sim/displays.h"
#include "sim/spaces.h"
#include "sim/window_node.h"
#include "sim/workspace.h"
#include "sim/world.h"
#include "support/virtual_clock.h"

namespace zoral::sim {
namespace {

namespace ax = desktop_calls::ax;
using platform::CGPoint;
using platform::CGRect;

constexpr desktop_calls::ProcessId serverEditorPid = 1;
constexpr desktop_calls::ProcessId serverViewerPid = 2;

constexpr CGPoint probe{300, 250};
constexpr CGPoint right{900, 250};

// Two applications whose windows alternate in the window server's order, front to back: a1
// (editor), b1 (viewer), a2 (editor), b2 (viewer). The editor is active. All four cover the probe
// point; b2 also reaches far to the right, where only it lies.
struct InterleavedDesktop {
    InterleavedDesktop() {
        Displays::of(*world).setDisplays(
            {Display{.number = 1, .uuid = "MAIN", .frame = {0, 0, 1440, 900}}});
        Spaces::of(*world).setDisplaySpaces({{"MAIN", 1, {{1}, {2}}}});
        world->addProcess(serverViewerPid, "org.example.viewer", "Viewer");
        world->addProcess(serverEditorPid, "org.example.editor", "Editor");
        add("b2", serverViewerPid, 22, {50, 50, 900, 700});
        add("a2", serverEditorPid, 12, {250, 200, 400, 300});
        add("b1", serverViewerPid, 21, {200, 150, 400, 300});
        add("a1", serverEditorPid, 11, {100, 100, 400, 300});
        for (const char* name : {"b2", "a2", "b1", "a1"})
            server().orderFront(*windows.at(name));
    }

    WindowServer& server() { return WindowServer::of(*world); }

    void add(const std::string& name, desktop_calls::ProcessId pid, std::int64_t number,
             CGRect frame) {
        auto window = world->makeNode<WindowNode>(pid, number);
        window->set("AXTitle", name);
        window->set("AXMinimized", false);
        window->setSettable("AXMinimized");
        window->moveTo(frame.origin);
        window->resizeTo(frame.size);
        world->process(pid)->application->appendChild(window);
        windows[name] = window;
    }

    // The name of the window that holds the element, or "" for none.
    std::string nameOf(std::optional<ax::Element> element) const {
        if (!element)
            return "";
        for (const auto& [name, window] : windows) {
            if (window->element() == *element)
                return name;
        }
        return "?";
    }

    std::string hitAt(CGPoint point) const {
        const auto hit = ax::copyElementAtPosition(
            ax::createSystemWide(), static_cast<float>(point.x), static_cast<float>(point.y));
        return nameOf(hit.ok() ? std::optional(hit.value()) : std::nullopt);
    }

    std::vector<std::string> onScreen() const {
        std::vector<std::string> names;
        const auto list =
            desktop_calls::windowListCopyWindowInfo(desktop_calls::windowListOptionOnScreenOnly, 0);
        for (const auto& entry : *list) {
            if (const auto title = entry.find("kCGWindowName"); title != entry.end())
                names.emplace_back(title->second.stringValue().value_or("?"));
        }
        return names;
    }

    // The focused application's focused window, as the program reads it.
    std::string focused() const {
        const auto elementOf = [](const ax::Result<ax::Value>& read) -> std::optional<ax::Element> {
            const auto* element = read.ok() ? read.value().getIf<ax::Element>() : nullptr;
            return element != nullptr ? std::optional(*element) : std::nullopt;
        };
        const auto application =
            elementOf(ax::copyAttributeValue(ax::createSystemWide(), "AXFocusedApplication"));
        if (!application)
            return "";
        return nameOf(elementOf(ax::copyAttributeValue(*application, "AXFocusedWindow")));
    }

    ScopedWorld world;
    std::map<std::string, std::shared_ptr<WindowNode>> windows;
};

class WindowServerTest : public zoral::testing::VirtualClockTest, public InterleavedDesktop {};

TEST_F(WindowServerTest, WhatIsSeenHitAndFocusedFollowsEveryChangeOfVisibility) {
    struct Case {
        const char* what;
        std::function<void(InterleavedDesktop&)> change;
        std::string hit;
        std::string hitRight;
        std::vector<std::string> onScreen;
        std::string focused;
    };
    const auto spaceOf = [](std::vector<std::string> names, std::int64_t space) {
        return [names = std::move(names), space](InterleavedDesktop& t) {
            for (const std::string& name : names)
                Spaces::of(*t.world).placeWindow(t.windows.at(name)->windowNumber(), space);
        };
    };
    const std::vector<Case> cases = {
        {"as built", [](InterleavedDesktop&) {}, "a1", "b2", {"a1", "b1", "a2", "b2"}, "a1"},
        {"the front window minimised",
         [](InterleavedDesktop& t) { t.windows.at("a1")->setMinimized(true); },
         "b1",
         "b2",
         {"b1", "a2", "b2"},
         "a2"},
        {"the back window minimised",
         [](InterleavedDesktop& t) { t.windows.at("b2")->setMinimized(true); },
         "a1",
         "",
         {"a1", "b1", "a2"},
         "a1"},
        {"the active application hidden",
         [](InterleavedDesktop& t) { workspace(*t.world).setHidden(serverEditorPid, true); },
         "b1",
         "b2",
         {"b1", "b2"},
         "b1"},
        {"the other application hidden",
         [](InterleavedDesktop& t) { workspace(*t.world).setHidden(serverViewerPid, true); },
         "a1",
         "",
         {"a1", "a2"},
         "a1"},
        {"front windows on the space not shown",
         spaceOf({"a1", "b1"}, 2),
         "a2",
         "b2",
         {"a2", "b2"},
         "a2"},
        {"the display switched to the space of the front windows",
         [&](InterleavedDesktop& t) {
             spaceOf({"a1", "b1"}, 2)(t);
             Spaces::of(*t.world).switchSpace("MAIN", true);
         },
         "a1",
         "",
         {"a1", "b1"},
         "a1"},
        {"switched to a space without a window of the active application",
         [&](InterleavedDesktop& t) {
             spaceOf({"a1", "a2"}, 1)(t);
             spaceOf({"b1", "b2"}, 2)(t);
             Spaces::of(*t.world).switchSpace("MAIN", true);
         },
         "b1",
         "b2",
         {"b1", "b2"},
         "b1"},
        {"the front window closed",
         [](InterleavedDesktop& t) { t.windows.at("a1")->close(); },
         "b1",
         "b2",
         {"b1", "a2", "b2"},
         "a2"},
        {"the viewer activated",
         [](InterleavedDesktop& t) { workspace(*t.world).activateNow(serverViewerPid); },
         "b1",
         "b2",
         {"b1", "b2", "a1", "a2"},
         "b1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InterleavedDesktop fresh;
        c.change(fresh);
        EXPECT_EQ(fresh.hitAt(probe), c.hit);
        EXPECT_EQ(fresh.hitAt(right), c.hitRight);
        EXPECT_EQ(fresh.onScreen(), c.onScreen);
        EXPECT_EQ(fresh.focused(), c.focused);
    }
}

TEST_F(WindowServerTest, AClickThroughWindowAboveEverythingIsNeverHit) {
    Process& program = world->programProcess();
    auto tooltip = world->makeNode<WindowNode>(program.pid, server().allocateNumber());
    tooltip->set("AXTitle", "tooltip");
    tooltip->moveTo({0, 0});
    tooltip->resizeTo({1440, 900});
    program.application->appendChild(tooltip);
    server().setOptions(
        *tooltip,
        {.level = windowLevel::assistiveTechHigh, .clickThrough = true, .allSpaces = true});
    windows["tooltip"] = tooltip;

    EXPECT_EQ(hitAt(probe), "a1");
    EXPECT_EQ(hitAt({1400, 880}), "") << "nothing else lies there";
    // It is on screen, above everything, on every space.
    EXPECT_EQ(onScreen(), (std::vector<std::string>{"tooltip", "a1", "b1", "a2", "b2"}));
    Spaces::of(*world).switchSpace("MAIN", true);
    EXPECT_EQ(onScreen(), (std::vector<std::string>{"tooltip"}));

    // The same window, when it takes the pointer, takes every point.
    server().setOptions(
        *tooltip,
        {.level = windowLevel::assistiveTechHigh, .clickThrough = false, .allSpaces = true});
    EXPECT_EQ(hitAt(probe), "tooltip");
    EXPECT_EQ(ax::getPid(tooltip->element()).value(), World::defaultProgramPid);
    EXPECT_EQ(workspace(*world).frontmost(), serverEditorPid) << "the program never comes forward";
}

TEST_F(WindowServerTest, NewWindowsOpenInFrontOfTheirApplicationBehindTheApplicationsInFront) {
    add("b3", serverViewerPid, 23, {0, 0, 10, 10});
    add("a3", serverEditorPid, 13, {0, 0, 10, 10});
    EXPECT_EQ(onScreen(), (std::vector<std::string>{"a3", "a1", "b3", "b1", "a2", "b2"}));
    // Raising a window brings it where its application's front window stands.
    windows.at("a2")->makeMain();
    EXPECT_EQ(onScreen(), (std::vector<std::string>{"a2", "a3", "a1", "b3", "b1", "b2"}));
    windows.at("b2")->makeMain();
    EXPECT_EQ(onScreen(), (std::vector<std::string>{"a2", "a3", "a1", "b2", "b3", "b1"}));
}

TEST(WindowServer, NewWindowsFollowTheApplicationsOrderAsItChanges) {
    const platform::ScopedScheduler scheduler;
    ScopedWorld world;
    // Each process added stands in front of those before it: c, b, a.
    for (const desktop_calls::ProcessId pid : {1, 2, 3})
        world->addProcess(pid, "org.example.app" + std::to_string(pid), "App");
    std::int64_t number = 100;
    const auto add = [&](const std::string& name, desktop_calls::ProcessId pid, int layer = 0) {
        auto window = world->makeNode<WindowNode>(pid, number++);
        window->set("AXTitle", name);
        if (layer != 0)
            window->setLayer(layer);
        world->process(pid)->application->appendChild(window);
    };
    const auto order = [&] {
        std::vector<std::string> names;
        for (const ServerWindow& window : WindowServer::of(*world).windows())
            names.push_back(std::get<std::string>(window.node->stored("AXTitle")->storage()));
        return names;
    };
    using Names = std::vector<std::string>;
    for (const char* name : {"a1", "a2", "a3", "a4"})
        add(name, 1);
    add("b1", 2);
    add("c1", 3);
    add("top", 1, 20);
    EXPECT_EQ(order(), (Names{"top", "c1", "b1", "a4", "a3", "a2", "a1"}));
    // One application comes in front with its windows.
    world->bringToFront(2);
    add("c2", 3);
    EXPECT_EQ(order(), (Names{"top", "b1", "c2", "c1", "a4", "a3", "a2", "a1"}));
    // Another comes in front while its windows stay behind.
    world->bringToFront(1, false);
    add("c3", 3);
    add("b2", 2);
    EXPECT_EQ(order(), (Names{"top", "b2", "b1", "c3", "c2", "c1", "a4", "a3", "a2", "a1"}));
    world->bringToBack(2);
    add("a5", 1);
    EXPECT_EQ(order(), (Names{"top", "a5", "c3", "c2", "c1", "a4", "a3", "a2", "a1", "b2", "b1"}));
}

// Wherever the program puts a window, the window server keeps its title bar where the pointer
// can take it: below a menu bar, its whole height on a display and part of its width; a frame on
// the area of a display that went goes to the nearest place on one that remains.
TEST_F(WindowServerTest, TheProgramsFrameWritesLeaveTheTitleBarReachable) {
    // The laptop and, to its right, an external display whose top lies 180 points higher; each
    // with a menu bar of 25.
    const Display laptop{
        .number = 1, .uuid = "MAIN", .frame = {0, 0, 1440, 900}, .menuBarHeight = 25};
    const Display external{
        .number = 2, .uuid = "EXTERNAL", .frame = {1440, 0, 1920, 1080}, .menuBarHeight = 25};
    struct Case {
        const char* what;
        bool externalGone;
        CGPoint written;
        CGPoint origin;
    };
    const Case cases[] = {
        {"on the laptop", false, {100, 100}, {100, 100}},
        {"under the laptop's menu bar", false, {100, 10}, {100, 25}},
        {"on the external display, higher than the laptop", false, {1600, -100}, {1600, -100}},
        {"across both, the title bar on the higher one", false, {1300, -100}, {1300, -100}},
        {"above every display", false, {100, -600}, {100, 25}},
        {"past the laptop's left edge", false, {-1000, 300}, {-372, 300}},
        {"below the laptop", false, {100, 2000}, {100, 872}},
        {"on the area of a display that went", true, {2400, 100}, {1412, 100}},
    };
    const auto& window = windows.at("a1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Displays::of(*world).setDisplays({laptop, external});
        if (c.externalGone)
            Displays::of(*world).removeDisplay(2);
        window->moveTo({100, 100});
        window->resizeTo({400, 300});
        ASSERT_EQ(ax::setAttributeValue(window->element(), "AXPosition", c.written), ax::success);
        EXPECT_EQ(window->position(), c.origin);
    }
    // A window that shrinks keeps its title bar reachable too.
    Displays::of(*world).setDisplays({laptop});
    ASSERT_EQ(ax::setAttributeValue(window->element(), "AXPosition", CGPoint{-1000, 300}),
              ax::success);
    ASSERT_EQ(ax::setAttributeValue(window->element(), "AXSize", platform::CGSize{200, 300}),
              ax::success);
    EXPECT_EQ(window->frame(), CGRect(-172, 300, 200, 300));
}

// Every question about one window, one number or one process's windows answers what the whole
// order says, through a run of changes one after another: each application lists its windows in
// the order's sequence, a number finds its window and that window's space, and what went is
// found no more.
TEST_F(WindowServerTest, LookupsOfOneWindowAgreeWithTheOrderThroughEveryChange) {
    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> order;
    };
    const std::vector<Step> steps = {
        {"as built", [] {}, {"a1", "b1", "a2", "b2"}},
        {"the front window at the back",
         [&] { server().orderBack(*windows.at("a1")); },
         {"b1", "a2", "b2", "a1"}},
        {"a window raised within its application",
         [&] { server().orderFrontOfApplication(*windows.at("b2")); },
         {"b2", "b1", "a2", "a1"}},
        {"a window in front",
         [&] { server().orderFront(*windows.at("a2")); },
         {"a2", "b2", "b1", "a1"}},
        {"the viewer in front with its windows",
         [&] { world->bringToFront(serverViewerPid); },
         {"b2", "b1", "a2", "a1"}},
        {"the viewer at the back",
         [&] { world->bringToBack(serverViewerPid); },
         {"a2", "a1", "b2", "b1"}},
        {"a window closed", [&] { windows.at("a1")->close(); }, {"a2", "b2", "b1"}},
        {"a window on a higher level",
         [&] { server().setOptions(*windows.at("b1"), {.level = 3, .clickThrough = false}); },
         {"b1", "a2", "b2"}},
        {"a window on a space attached again",
         [&] {
             Spaces::of(*world).placeWindow(12, 2);
             server().attach(windows.at("a2"));
         },
         {"b1", "a2", "b2"}},
        {"the viewer gone", [&] { world->removeProcess(serverViewerPid); }, {"a2"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const auto all = server().windows();
        std::vector<std::string> order;
        for (const ServerWindow& window : all) {
            order.push_back(nameOf(window.node->element()));
            // Its number and its node find the same window, with the same space.
            EXPECT_EQ(server().windowNumbered(window.number), window.node);
            EXPECT_EQ(server().spaceOf(window.number), window.space);
            const auto found = server().window(*window.node);
            ASSERT_TRUE(found);
            EXPECT_EQ(found->number, window.number);
            EXPECT_EQ(found->owner, window.owner);
            EXPECT_EQ(found->options.level, window.options.level);
        }
        EXPECT_EQ(order, step.order);
        for (const desktop_calls::ProcessId pid : {serverEditorPid, serverViewerPid}) {
            std::vector<std::shared_ptr<Node>> own;
            for (const ServerWindow& window : all) {
                if (window.owner == pid)
                    own.push_back(window.node);
            }
            EXPECT_EQ(server().windowsOf(pid), own) << "process " << pid;
        }
        for (const auto& [name, window] : windows) {
            if (std::none_of(all.begin(), all.end(), [&, node = window](const ServerWindow& w) {
                    return w.node == node;
                })) {
                EXPECT_EQ(server().windowNumbered(window->windowNumber()), nullptr) << name;
                EXPECT_FALSE(server().window(*window)) << name;
                EXPECT_EQ(server().windowHolding(*window), nullptr) << name;
            }
        }
    }
    EXPECT_EQ(server().spaceOf(12), 2) << "attached again, the window keeps its space";
}

}  // namespace
}  // namespace zoral::sim
