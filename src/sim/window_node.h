#pragma once

// A top-level window of a simulated application. Its position and size are
// its stored "AXPosition" and "AXSize", always a finite point and a finite,
// non-negative size: a value of another kind is not stored. Writes act as on
// the real system: a size is kept within the window's limits (a fixed-size
// window refuses it), the window is kept where its title bar stays reachable
// on a display (WindowServer::reachableOrigin), a value of the wrong kind is
// an illegal argument, and a change sends the moved or resized notifications
// ("AXMoved" and "AXWindowMoved", "AXResized" and "AXWindowResized"), whoever
// made it. "AXFrame" follows from the two. "AXMain" says whether it is its
// application's main window, and writing true makes it so; "AXMinimized"
// minimises and restores it, and "AXFullScreen" enters and leaves full
// screen, each after the world's latency for it. Each of the last two is
// settable when the world says so.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "sim/node.h"
#include "sim/window_options.h"

namespace zoral::sim {

class Displays;
class Spaces;
class WindowServer;
struct MinimizedWindows;
struct Timing;

// The parts of the desktop a window acts through, handed to each window its world makes (a part
// of the world).
struct WindowSurroundings {
    WindowServer& server;
    Spaces& spaces;
    const Displays& displays;
    const Timing& timing;
    MinimizedWindows& minimized;
};

struct WindowLimits {
    std::optional<platform::CGSize> minimum;
    std::optional<platform::CGSize> maximum;
    // Refuses every size: the size attribute is not settable.
    bool fixedSize = false;

    friend bool operator==(const WindowLimits&, const WindowLimits&) = default;
};

class WindowNode : public Node, public NumberedWindow {
public:
    static constexpr std::string_view role = ax::role::window;
    using Surroundings = WindowSurroundings;

    WindowNode(desktop_calls::ProcessId pid, std::int64_t windowNumber, WindowLimits limits = {});
    // Its world hands it the parts it acts through as it makes it.
    void surround(WindowSurroundings& surroundings) { surroundings_ = &surroundings; }

    // The window server's number for the window.
    std::int64_t windowNumber() const override { return windowNumber_; }
    const WindowLimits& limits() const { return limits_; }
    void setLimits(WindowLimits limits);
    // The window server's level: 0 for ordinary windows. Before the window is placed on the
    // desktop, the level it will be given.
    int layer() const;
    void setLayer(int layer);
    int initialLevel() const override { return layer_; }

    platform::CGPoint position() const;
    platform::CGSize size() const;
    std::optional<platform::CGRect> frame() const override;

    bool isMinimized() const;
    // Minimises or restores the window at once, with the notification; the frame is kept. What
    // a world starts with, or what a test sets up.
    void setMinimized(bool minimized);
    // Minimises or restores the window as the system does: after the world's latency for it.
    void minimize(bool minimized);
    bool isFullScreen() const;
    // True from leaving full screen until the window is back: meanwhile its
    // application does not list it.
    bool isLeavingFullScreen() const { return transition_ == Transition::leavingFullScreen; }
    // Fills the display that holds the window's centre on a full-screen space of its own, or
    // leaves full screen and returns to the frame it had, after the world's latency for each.
    void setFullScreen(bool fullScreen);
    // The frame the window goes back to when it leaves full screen; what a world starts with.
    std::optional<platform::CGRect> frameBeforeFullScreen() const { return frameBeforeFullScreen_; }
    void setFrameBeforeFullScreen(std::optional<platform::CGRect> frame) {
        frameBeforeFullScreen_ = frame;
    }

    // Closes the window: it tells its observers it is destroyed, leaves its
    // application and, with everything in it, answers nothing any more.
    void close();

    // Makes it its application's main window, in front of the others.
    void makeMain();
    // Whether it is its application's main window: the front-most of the windows its application
    // lists that is not minimised.
    bool isMain() const;

    // Moves and resizes as a user would, with the notifications.
    void moveTo(platform::CGPoint position);
    void resizeTo(platform::CGSize size);
    platform::CGSize clamped(platform::CGSize size) const;

    void set(std::string_view attribute, ax::Value value) override;
    ax::Result<ax::Value> read(std::string_view attribute) const override;
    std::vector<std::string> attributeNames() const override;
    ax::Result<bool> isSettable(std::string_view attribute) const override;
    ax::Error write(std::string_view attribute, const ax::Value& value) override;

private:
    // What the window is on its way to; one change at a time.
    enum class Transition { none, minimizing, restoring, enteringFullScreen, leavingFullScreen };

    bool storedFlag(std::string_view attribute) const;
    // The parts the window acts through while its world lives; none before or after.
    WindowSurroundings* surroundings() const;
    // The application element it belongs to, when it is one of an application's windows.
    std::shared_ptr<Node> application() const;
    // Where the window server lets the program put a window of the frame.
    platform::CGPoint reachable(platform::CGRect frame) const;
    void notifyFrameChanged(bool moved, bool resized);
    // Runs the change after the delay, unless the window or its world is gone by then.
    void after(double delay, Transition transition, std::function<void(WindowNode&)> change);
    void enterFullScreen();
    void leaveFullScreen();

    const std::int64_t windowNumber_;
    WindowSurroundings* surroundings_ = nullptr;
    WindowLimits limits_;
    int layer_ = 0;
    std::optional<platform::CGRect> frameBeforeFullScreen_;
    Transition transition_ = Transition::none;
};

// The windows of the process that its application lists, front-most first: not those on their way
// out of full screen, nor those on a space no display shows.
std::vector<std::shared_ptr<WindowNode>> listedWindows(const WindowServer& server,
                                                       desktop_calls::ProcessId pid);
// The front-most of them that is not minimised.
std::shared_ptr<WindowNode> mainWindowOf(const WindowServer& server, desktop_calls::ProcessId pid);

}  // namespace zoral::sim
