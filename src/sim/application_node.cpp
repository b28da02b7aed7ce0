#include "sim/application_node.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/geometry.h"
#include "sim/displays.h"
#include "sim/enhanced_interface.h"
#include "sim/window_node.h"
#include "sim/window_server.h"
#include "sim/workspace.h"
#include "sim/world.h"

namespace zoral::sim {

namespace {

// The size of a new window, and how far down and right of the main window the next one opens.
constexpr platform::CGSize newWindowSize{800, 600};
constexpr double cascadeStep = 20;

// Where an application's new window opens, as the system places new windows: within the visible
// frame (top-left coordinates) of the display that shows the main window's centre, else of the
// main display; a step down and right of the main window, back to the visible frame's top (left)
// edge where it would pass the bottom (right) one; the first at the visible frame's top-left
// corner; never larger than the visible frame. Without displays, cascaded from the main window.
platform::CGRect newWindowFrame(const Displays& displays, std::optional<platform::CGRect> main) {
    const platform::CGPoint cascaded =
        main ? platform::CGPoint{main->minX() + cascadeStep, main->minY() + cascadeStep}
             : platform::CGPoint{};
    const std::vector<Display> all = displays.displays();
    if (all.empty())
        return {cascaded, newWindowSize};
    const double primaryHeight = all.front().frame.height();
    std::optional<Display> shown;
    if (main) {
        const platform::CGPoint centre{main->midX(), main->midY()};
        for (const Display& display : all) {
            if (platform::flip(display.frame, primaryHeight).containsPoint(centre))
                shown = display;
        }
    }
    if (!shown)
        shown = displays.mainDisplay();
    const platform::CGRect visible = platform::flip(shown->visibleFrame(), primaryHeight);
    const platform::CGSize size{std::min(newWindowSize.width, visible.width()),
                                std::min(newWindowSize.height, visible.height())};
    const auto along = [](double wanted, double near, double far, double length) {
        return wanted < near || wanted + length > far ? near : wanted;
    };
    if (!main)
        return {visible.origin, size};
    return {{along(cascaded.x, visible.minX(), visible.maxX(), size.width),
             along(cascaded.y, visible.minY(), visible.maxY(), size.height)},
            size};
}

}  // namespace

std::shared_ptr<ApplicationNode> applicationNodeOf(World& world, desktop_calls::ProcessId pid) {
    const Process* process = world.process(pid);
    return process != nullptr ? std::dynamic_pointer_cast<ApplicationNode>(process->application)
                              : nullptr;
}

ApplicationSurroundings* ApplicationNode::surroundings() const {
    return surroundings_ != nullptr && world() ? surroundings_ : nullptr;
}

std::vector<std::shared_ptr<WindowNode>> ApplicationNode::windows() const {
    const ApplicationSurroundings* around = surroundings();
    return around != nullptr ? listedWindows(around->server, pid())
                             : std::vector<std::shared_ptr<WindowNode>>{};
}

std::shared_ptr<WindowNode> ApplicationNode::mainWindow() const {
    const ApplicationSurroundings* around = surroundings();
    return around != nullptr ? mainWindowOf(around->server, pid()) : nullptr;
}

std::shared_ptr<WindowNode> ApplicationNode::openWindow() {
    const auto owner = world();
    ApplicationSurroundings* around = surroundings();
    if (!owner || around == nullptr)
        return nullptr;
    auto window = owner->makeNode<WindowNode>(pid(), around->server.allocateNumber());
    window->set(ax::attribute::title, std::string("Untitled"));
    window->set(ax::attribute::minimized, false);
    window->setSettable(ax::attribute::minimized);
    const auto main = mainWindow();
    const platform::CGRect frame =
        newWindowFrame(around->displays, main ? main->frame() : std::nullopt);
    window->resizeTo(frame.size);
    window->moveTo(frame.origin);
    appendChild(window);
    owner->postNotification(*window, ax::notification::windowCreated);
    owner->postNotification(*this, ax::notification::mainWindowChanged);
    owner->postNotification(*this, ax::notification::focusedWindowChanged);
    return window;
}

void ApplicationNode::bringToFront(const std::shared_ptr<WindowNode>& window) {
    if (ApplicationSurroundings* around = surroundings())
        around->server.orderFrontOfApplication(*window);
}

ax::Result<ax::Value> ApplicationNode::read(std::string_view attribute) const {
    const ApplicationSurroundings* around = surroundings();
    if (around == nullptr)
        return ax::invalidUIElement;
    if (stored(attribute) == nullptr) {
        if (attribute == ax::attribute::windows) {
            ax::Value::Array elements;
            for (const auto& window : windows())
                elements.emplace_back(window->element());
            return ax::Value(std::move(elements));
        }
        if (attribute == ax::attribute::frontmost) {
            return ax::Value(around->workspace.frontmost() == pid());
        }
        if (attribute == ax::attribute::hidden)
            return ax::Value(around->workspace.infoOf(pid()).hidden);
        if (attribute == EnhancedInterface::attribute) {
            if (const auto enhanced = around->enhanced.value(pid()))
                return ax::Value(*enhanced);
            return ax::noValue;
        }
        if (attribute == ax::attribute::mainWindow || attribute == ax::attribute::focusedWindow) {
            if (auto window = mainWindow())
                return ax::Value(window->element());
            return ax::noValue;
        }
    }
    return Node::read(attribute);
}

ax::Result<bool> ApplicationNode::isSettable(std::string_view attribute) const {
    if (stored(attribute) == nullptr &&
        (attribute == ax::attribute::frontmost || attribute == ax::attribute::hidden ||
         attribute == EnhancedInterface::attribute)) {
        return true;
    }
    return Node::isSettable(attribute);
}

ax::Error ApplicationNode::write(std::string_view attribute, const ax::Value& value) {
    ApplicationSurroundings* around = surroundings();
    if (around == nullptr)
        return ax::invalidUIElement;
    if (stored(attribute) == nullptr && attribute == EnhancedInterface::attribute) {
        const auto* flag = value.getIf<bool>();
        if (flag == nullptr)
            return ax::illegalArgument;
        around->enhanced.write(pid(), *flag);
        return ax::success;
    }
    if (stored(attribute) == nullptr &&
        (attribute == ax::attribute::frontmost || attribute == ax::attribute::hidden)) {
        const auto* flag = value.getIf<bool>();
        if (flag == nullptr)
            return ax::illegalArgument;
        if (attribute == ax::attribute::hidden) {
            around->workspace.requestHidden(pid(), *flag);
        } else if (*flag) {
            // Writing false changes nothing, as on the system.
            around->workspace.activateNow(pid());
        }
        return ax::success;
    }
    return Node::write(attribute, value);
}

std::vector<std::string> ApplicationNode::attributeNames() const {
    auto names = Node::attributeNames();
    for (auto name :
         {ax::attribute::windows, ax::attribute::mainWindow, ax::attribute::focusedWindow,
          ax::attribute::frontmost, ax::attribute::hidden, EnhancedInterface::attribute}) {
        if (stored(name) == nullptr)
            names.emplace_back(name);
    }
    return names;
}

}  // namespace zoral::sim
