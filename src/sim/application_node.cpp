#include "sim/application_node.h"

#include <algorithm>

#include "sim/enhanced_interface.h"
#include "sim/window_node.h"
#include "sim/window_server.h"
#include "sim/workspace.h"
#include "sim/world.h"

namespace zoral::sim {

std::shared_ptr<ApplicationNode> applicationNodeOf(World& world, desktop_calls::ProcessId pid) {
    const Process* process = world.process(pid);
    return process != nullptr ? std::dynamic_pointer_cast<ApplicationNode>(process->application)
                              : nullptr;
}

std::vector<std::shared_ptr<WindowNode>> ApplicationNode::windows() const {
    std::vector<std::shared_ptr<WindowNode>> result;
    const auto owner = world();
    if (!owner)
        return result;
    const WindowServer& server = WindowServer::of(*owner);
    for (const auto& node : server.windowsOf(pid())) {
        auto window = std::dynamic_pointer_cast<WindowNode>(node);
        // Windows of spaces the displays do not show are not reported.
        if (window && !window->isLeavingFullScreen() && server.isOnShownSpace(*window))
            result.push_back(std::move(window));
    }
    return result;
}

std::shared_ptr<WindowNode> ApplicationNode::mainWindow() const {
    for (const auto& window : windows()) {
        if (!window->isMinimized())
            return window;
    }
    return nullptr;
}

std::shared_ptr<WindowNode> ApplicationNode::openWindow() {
    const auto owner = world();
    if (!owner)
        return nullptr;
    auto window = owner->makeNode<WindowNode>(pid(), WindowServer::of(*owner).allocateNumber());
    window->set(ax::attribute::title, std::string("Untitled"));
    window->set(ax::attribute::minimized, false);
    window->setSettable(ax::attribute::minimized);
    window->resizeTo({800, 600});
    // Cascaded from the current main window.
    if (auto main = mainWindow()) {
        const platform::CGRect frame = *main->frame();
        window->moveTo({frame.origin.x + 20, frame.origin.y + 20});
    }
    appendChild(window);
    owner->postNotification(*window, ax::notification::windowCreated);
    owner->postNotification(*this, ax::notification::mainWindowChanged);
    owner->postNotification(*this, ax::notification::focusedWindowChanged);
    return window;
}

void ApplicationNode::bringToFront(const std::shared_ptr<WindowNode>& window) {
    if (const auto owner = world())
        WindowServer::of(*owner).orderFrontOfApplication(*window);
}

ax::Result<ax::Value> ApplicationNode::read(std::string_view attribute) const {
    const auto owner = world();
    if (!owner)
        return ax::invalidUIElement;
    if (stored(attribute) == nullptr) {
        if (attribute == ax::attribute::windows) {
            ax::Value::Array elements;
            for (const auto& window : windows())
                elements.emplace_back(window->element());
            return ax::Value(std::move(elements));
        }
        if (attribute == ax::attribute::frontmost) {
            return ax::Value(workspace(*owner).frontmost() == pid());
        }
        if (attribute == ax::attribute::hidden)
            return ax::Value(workspace(*owner).infoOf(pid()).hidden);
        if (attribute == EnhancedInterface::attribute) {
            if (const auto enhanced = owner->component<EnhancedInterface>().value(pid()))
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
    const auto owner = world();
    if (!owner)
        return ax::invalidUIElement;
    if (stored(attribute) == nullptr && attribute == EnhancedInterface::attribute) {
        const auto* flag = value.getIf<bool>();
        if (flag == nullptr)
            return ax::illegalArgument;
        owner->component<EnhancedInterface>().write(pid(), *flag);
        return ax::success;
    }
    if (stored(attribute) == nullptr &&
        (attribute == ax::attribute::frontmost || attribute == ax::attribute::hidden)) {
        const auto* flag = value.getIf<bool>();
        if (flag == nullptr)
            return ax::illegalArgument;
        if (attribute == ax::attribute::hidden) {
            workspace(*owner).requestHidden(pid(), *flag);
        } else if (*flag) {
            // Writing false changes nothing, as on the system.
            workspace(*owner).activateNow(pid());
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
