#pragma once

// The application element of a simulated process. Unless a world stores them,
// it computes "AXWindows" (its windows on the spaces the displays show, in the
// window server's order, front-most first), "AXMainWindow" and
// "AXFocusedWindow" (the front-most of them that is not minimised); "AXFrontmost" and
// "AXHidden" come from the workspace, and writing them activates or hides.
// "AXEnhancedUserInterface" is kept, and every write recorded, by the world's
// EnhancedInterface component.

#include <memory>
#include <vector>

#include "sim/node.h"

namespace zoral::sim {

class Displays;
class EnhancedInterface;
class WindowNode;
class WindowServer;
class Workspace;

// The parts of the desktop an application element acts through, handed to each application
// element its world makes (a part of the world).
struct ApplicationSurroundings {
    WindowServer& server;
    Workspace& workspace;
    EnhancedInterface& enhanced;
    const Displays& displays;
};

class ApplicationNode : public Node {
public:
    static constexpr std::string_view role = ax::role::application;
    using Surroundings = ApplicationSurroundings;

    explicit ApplicationNode(desktop_calls::ProcessId pid) : Node(pid, std::string(role)) {}
    // Its world hands it the parts it acts through as it makes it.
    void surround(ApplicationSurroundings& surroundings) { surroundings_ = &surroundings; }

    // Front-most first; a window on its way out of full screen, or on a space no display shows,
    // is not listed.
    std::vector<std::shared_ptr<WindowNode>> windows() const;
    std::shared_ptr<WindowNode> mainWindow() const;
    // Opens a new, untitled window in front of the others, as an application
    // does when asked for one.
    std::shared_ptr<WindowNode> openWindow();
    // Puts the window in front of the application's other windows.
    void bringToFront(const std::shared_ptr<WindowNode>& window);

    ax::Result<ax::Value> read(std::string_view attribute) const override;
    ax::Result<bool> isSettable(std::string_view attribute) const override;
    ax::Error write(std::string_view attribute, const ax::Value& value) override;
    std::vector<std::string> attributeNames() const override;

private:
    // The parts the element acts through while its world lives; none before or after.
    ApplicationSurroundings* surroundings() const;

    ApplicationSurroundings* surroundings_ = nullptr;
};

// The application element of a running process; none when the process has gone.
std::shared_ptr<ApplicationNode> applicationNodeOf(World& world, desktop_calls::ProcessId pid);

}  // namespace zoral::sim
