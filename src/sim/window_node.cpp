#include "sim/window_node.h"

#include <algorithm>
#include <cmath>

#include "platform/dispatch.h"
#include "sim/displays.h"
#include "sim/minimized_windows.h"
#include "sim/spaces.h"
#include "sim/timing.h"
#include "sim/window_server.h"
#include "sim/world.h"

namespace zoral::sim {

namespace {

bool isFinite(platform::CGPoint point) {
    return std::isfinite(point.x) && std::isfinite(point.y);
}

bool isValidSize(platform::CGSize size) {
    return std::isfinite(size.width) && std::isfinite(size.height) && size.width >= 0 &&
           size.height >= 0;
}

}  // namespace

WindowNode::WindowNode(desktop_calls::ProcessId pid, std::int64_t windowNumber, WindowLimits limits)
    : Node(pid, role), windowNumber_(windowNumber), limits_(limits) {
    Node::set(ax::attribute::position, platform::CGPoint{});
    Node::set(ax::attribute::size, clamped(platform::CGSize{}));
}

void WindowNode::set(std::string_view attribute, ax::Value value) {
    // The frame is always a finite rectangle, whatever a world file or a test stores, and the
    // window's states are flags; the frame itself is computed.
    if (attribute == ax::attribute::position) {
        const auto* point = value.getIf<platform::CGPoint>();
        if (point == nullptr || !isFinite(*point))
            return;
    } else if (attribute == ax::attribute::size) {
        const auto* size = value.getIf<platform::CGSize>();
        if (size == nullptr || !isValidSize(*size))
            return;
    } else if (attribute == ax::attribute::minimized || attribute == ax::attribute::fullscreen) {
        if (value.getIf<bool>() == nullptr)
            return;
    } else if (attribute == ax::attribute::frame) {
        return;
    }
    Node::set(attribute, std::move(value));
}

platform::CGPoint WindowNode::position() const {
    const ax::Value* value = stored(ax::attribute::position);
    const auto* point = value != nullptr ? value->getIf<platform::CGPoint>() : nullptr;
    return point != nullptr ? *point : platform::CGPoint{};
}

platform::CGSize WindowNode::size() const {
    const ax::Value* value = stored(ax::attribute::size);
    const auto* size = value != nullptr ? value->getIf<platform::CGSize>() : nullptr;
    return size != nullptr ? *size : platform::CGSize{};
}

std::optional<platform::CGRect> WindowNode::frame() const {
    return platform::CGRect(position(), size());
}

WindowSurroundings* WindowNode::surroundings() const {
    return surroundings_ != nullptr && world() ? surroundings_ : nullptr;
}

std::shared_ptr<Node> WindowNode::application() const {
    auto owner = parent();
    return owner && owner->role() == ax::role::application ? owner : nullptr;
}

int WindowNode::layer() const {
    if (const WindowSurroundings* around = surroundings()) {
        if (const auto placed = around->server.window(*this))
            return placed->options.level;
    }
    return layer_;
}

void WindowNode::setLayer(int layer) {
    layer_ = layer;
    if (WindowSurroundings* around = surroundings()) {
        if (const auto placed = around->server.window(*this)) {
            WindowOptions options = placed->options;
            options.level = layer;
            around->server.setOptions(*this, options);
        }
    }
}

void WindowNode::setLimits(WindowLimits limits) {
    limits_ = limits;
    Node::set(ax::attribute::size, clamped(size()));
}

platform::CGSize WindowNode::clamped(platform::CGSize size) const {
    if (limits_.maximum) {
        size.width = std::min(size.width, limits_.maximum->width);
        size.height = std::min(size.height, limits_.maximum->height);
    }
    if (limits_.minimum) {
        size.width = std::max(size.width, limits_.minimum->width);
        size.height = std::max(size.height, limits_.minimum->height);
    }
    return size;
}

bool WindowNode::storedFlag(std::string_view attribute) const {
    const ax::Value* value = stored(attribute);
    const bool* flag = value != nullptr ? value->getIf<bool>() : nullptr;
    return flag != nullptr && *flag;
}

bool WindowNode::isMinimized() const {
    return storedFlag(ax::attribute::minimized);
}

void WindowNode::setMinimized(bool minimized) {
    if (isMinimized() == minimized)
        return;
    Node::set(ax::attribute::minimized, minimized);
    const auto owner = world();
    WindowSurroundings* around = surroundings();
    if (!owner || around == nullptr)
        return;
    // The Dock shows a tile for each minimised window.
    if (MinimizedWindowsWatcher* watcher = around->minimized.watcher) {
        if (minimized) {
            watcher->windowMinimized(std::static_pointer_cast<WindowNode>(shared_from_this()));
        } else {
            watcher->windowRestored(*this);
        }
    }
    owner->postNotification(*this, minimized ? ax::notification::windowMiniaturized
                                             : ax::notification::windowDeminiaturized);
}

void WindowNode::minimize(bool minimized) {
    const WindowSurroundings* around = surroundings();
    if (around == nullptr || transition_ != Transition::none || isMinimized() == minimized)
        return;
    const Timing& timing = around->timing;
    after(minimized ? timing.minimize : timing.restore,
          minimized ? Transition::minimizing : Transition::restoring,
          [minimized](WindowNode& self) { self.setMinimized(minimized); });
}

bool WindowNode::isFullScreen() const {
    return storedFlag(ax::attribute::fullscreen);
}

void WindowNode::after(double delay, Transition transition,
                       std::function<void(WindowNode&)> change) {
    transition_ = transition;
    platform::DispatchQueue::main().asyncAfter(
        platform::DispatchTime::now() + delay,
        [weak = std::weak_ptr<WindowNode>(std::static_pointer_cast<WindowNode>(shared_from_this())),
         change = std::move(change)] {
            const auto self = weak.lock();
            if (!self || !self->world())
                return;
            self->transition_ = Transition::none;
            if (!self->isDestroyed())
                change(*self);
        });
}

void WindowNode::setFullScreen(bool fullScreen) {
    const WindowSurroundings* around = surroundings();
    if (around == nullptr || transition_ != Transition::none || isFullScreen() == fullScreen)
        return;
    const Timing& timing = around->timing;
    if (fullScreen) {
        after(timing.fullScreenEnter, Transition::enteringFullScreen,
              [](WindowNode& self) { self.enterFullScreen(); });
    } else {
        after(timing.fullScreenExit, Transition::leavingFullScreen,
              [](WindowNode& self) { self.leaveFullScreen(); });
    }
}

void WindowNode::enterFullScreen() {
    WindowSurroundings* around = surroundings();
    if (around == nullptr)
        return;
    const platform::CGRect current = *frame();
    const platform::CGPoint centre{current.midX(), current.midY()};
    const auto target = around->displays.topLeftFrameAt(centre);
    if (!target)
        return;
    frameBeforeFullScreen_ = current;
    around->spaces.enterFullScreen(windowNumber_, centre);
    Node::set(ax::attribute::fullscreen, true);
    Node::set(ax::attribute::position, target->origin);
    Node::set(ax::attribute::size, target->size);
    notifyFrameChanged(true, true);
}

void WindowNode::leaveFullScreen() {
    WindowSurroundings* around = surroundings();
    if (around == nullptr)
        return;
    Node::set(ax::attribute::fullscreen, false);
    around->spaces.leaveFullScreen(windowNumber_);
    if (frameBeforeFullScreen_) {
        Node::set(ax::attribute::position, frameBeforeFullScreen_->origin);
        Node::set(ax::attribute::size, frameBeforeFullScreen_->size);
        frameBeforeFullScreen_.reset();
    }
    notifyFrameChanged(true, true);
}

void WindowNode::close() {
    const auto owner = world();
    const WindowSurroundings* around = surroundings();
    if (!owner || around == nullptr || isDestroyed())
        return;
    owner->postNotification(*this, ax::notification::uiElementDestroyed);
    if (MinimizedWindowsWatcher* watcher = around->minimized.watcher)
        watcher->windowRestored(*this);
    const auto application = this->application();
    const bool wasMain = application && isMain();
    if (auto parentNode = parent())
        parentNode->removeChild(shared_from_this());
    markSubtreeDestroyed();
    if (wasMain) {
        owner->postNotification(*application, ax::notification::mainWindowChanged);
        owner->postNotification(*application, ax::notification::focusedWindowChanged);
    }
}

bool WindowNode::isMain() const {
    const WindowSurroundings* around = surroundings();
    return around != nullptr && mainWindowOf(around->server, pid()).get() == this;
}

void WindowNode::makeMain() {
    const auto owner = world();
    WindowSurroundings* around = surroundings();
    const auto application = this->application();
    if (!owner || around == nullptr || !application || isMain())
        return;
    around->server.orderFrontOfApplication(*this);
    owner->postNotification(*application, ax::notification::mainWindowChanged);
    owner->postNotification(*application, ax::notification::focusedWindowChanged);
}

void WindowNode::moveTo(platform::CGPoint position) {
    if (!isFinite(position) || this->position() == position)
        return;
    Node::set(ax::attribute::position, position);
    notifyFrameChanged(true, false);
}

void WindowNode::resizeTo(platform::CGSize size) {
    if (!isValidSize(size))
        return;
    size = clamped(size);
    if (this->size() == size)
        return;
    Node::set(ax::attribute::size, size);
    notifyFrameChanged(false, true);
}

platform::CGPoint WindowNode::reachable(platform::CGRect frame) const {
    // A window in full screen has no title bar to keep: it fills its display.
    const WindowSurroundings* around = surroundings();
    if (around == nullptr || isFullScreen())
        return frame.origin;
    return around->server.reachableOrigin(frame);
}

void WindowNode::notifyFrameChanged(bool moved, bool resized) {
    const auto owner = world();
    if (!owner)
        return;
    // Observers of the window hear of it as an element, observers of the application as a window.
    if (moved) {
        owner->postNotification(*this, ax::notification::moved);
        owner->postNotification(*this, ax::notification::windowMoved);
    }
    if (resized) {
        owner->postNotification(*this, ax::notification::resized);
        owner->postNotification(*this, ax::notification::windowResized);
    }
}

ax::Result<ax::Value> WindowNode::read(std::string_view attribute) const {
    if (attribute == ax::attribute::frame)
        return ax::Value(*frame());
    if (attribute == ax::attribute::main)
        return ax::Value(application() != nullptr && isMain());
    return Node::read(attribute);
}

std::vector<std::string> WindowNode::attributeNames() const {
    auto names = Node::attributeNames();
    names.emplace_back(ax::attribute::frame);
    names.emplace_back(ax::attribute::main);
    return names;
}

ax::Result<bool> WindowNode::isSettable(std::string_view attribute) const {
    if (attribute == ax::attribute::position || attribute == ax::attribute::main)
        return true;
    if (attribute == ax::attribute::size)
        return !limits_.fixedSize;
    return Node::isSettable(attribute);
}

ax::Error WindowNode::write(std::string_view attribute, const ax::Value& value) {
    if (attribute == ax::attribute::position) {
        const auto* position = value.getIf<platform::CGPoint>();
        if (position == nullptr || !isFinite(*position))
            return ax::illegalArgument;
        moveTo(reachable({*position, size()}));
        return ax::success;
    }
    if (attribute == ax::attribute::size) {
        if (limits_.fixedSize)
            return ax::attributeUnsupported;
        const auto* size = value.getIf<platform::CGSize>();
        if (size == nullptr || !isValidSize(*size))
            return ax::illegalArgument;
        // An application keeps a window it is asked to make smaller than its title bar at least
        // that tall, and wide enough for the title bar to be taken.
        resizeTo({std::max(size->width, WindowServer::titleBarReach),
                  std::max(size->height, WindowServer::titleBarHeight)});
        moveTo(reachable(*frame()));
        return ax::success;
    }
    if (attribute == ax::attribute::main) {
        const auto* main = value.getIf<bool>();
        if (main == nullptr)
            return ax::illegalArgument;
        // Writing false changes nothing, as on the system.
        if (*main)
            makeMain();
        return ax::success;
    }
    if (attribute == ax::attribute::minimized || attribute == ax::attribute::fullscreen) {
        const ax::Result<bool> settable = isSettable(attribute);
        if (!settable.ok())
            return settable.error();
        if (!settable.value())
            return ax::attributeUnsupported;
        const auto* flag = value.getIf<bool>();
        if (flag == nullptr)
            return ax::illegalArgument;
        if (attribute == ax::attribute::minimized) {
            minimize(*flag);
        } else {
            setFullScreen(*flag);
        }
        return ax::success;
    }
    return Node::write(attribute, value);
}

std::vector<std::shared_ptr<WindowNode>> listedWindows(const WindowServer& server,
                                                       desktop_calls::ProcessId pid) {
    std::vector<std::shared_ptr<WindowNode>> result;
    for (const auto& node : server.windowsOf(pid)) {
        auto window = std::dynamic_pointer_cast<WindowNode>(node);
        // Windows of spaces the displays do not show are not reported.
        if (window && !window->isLeavingFullScreen() && server.isOnShownSpace(*window))
            result.push_back(std::move(window));
    }
    return result;
}

std::shared_ptr<WindowNode> mainWindowOf(const WindowServer& server, desktop_calls::ProcessId pid) {
    for (auto& window : listedWindows(server, pid)) {
        if (!window->isMinimized())
            return window;
    }
    return nullptr;
}

}  // namespace zoral::sim
