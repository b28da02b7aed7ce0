#include "sim/gone_displays.h"

#include <memory>

#include "sim/spaces.h"
#include "sim/window_node.h"
#include "sim/window_server.h"

namespace zoral::sim {

void GoneDisplays::windowsLeaveDisplays(const Relocate& relocate,
                                        const std::vector<std::string>& gone,
                                        const std::string& home) {
    // Windows of every level come over: floating windows, panels and utility windows as well as
    // the normal ones.
    for (const ServerWindow& entry : server_.windows()) {
        const auto window = std::dynamic_pointer_cast<WindowNode>(entry.node);
        if (!window || window->isDestroyed())
            continue;
        // The frame it returns to from full screen must lie on a display that exists.
        if (const auto restore = window->frameBeforeFullScreen()) {
            if (const auto moved = relocate(*restore))
                window->setFrameBeforeFullScreen(moved->frame);
        }
        const auto moved = relocate(*window->frame());
        if (!moved)
            continue;
        if (window->isFullScreen()) {
            window->resizeTo(moved->displayFrame.size);
            window->moveTo(moved->displayFrame.origin);
            continue;
        }
        window->moveTo(moved->frame.origin);
    }
    for (const std::string& identifier : gone)
        spaces_.displayRemoved(identifier, home);
}

}  // namespace zoral::sim
