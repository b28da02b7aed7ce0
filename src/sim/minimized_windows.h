#pragma once

// Who shows minimised windows besides the windows themselves (the Dock, with a tile for each):
// told by each window as it is minimised, restored or closed, so that the windows need not know
// who it is.

#include <memory>

namespace zoral::sim {

class WindowNode;

class MinimizedWindowsWatcher {
public:
    virtual ~MinimizedWindowsWatcher() = default;
    virtual void windowMinimized(const std::shared_ptr<WindowNode>& window) = 0;
    virtual void windowRestored(const WindowNode& window) = 0;
};

// The world's watcher, none until one is installed. A component of the world.
struct MinimizedWindows {
    MinimizedWindowsWatcher* watcher = nullptr;
};

}  // namespace zoral::sim
