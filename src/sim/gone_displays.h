#pragma once

// What follows when displays go, above the parts it moves: the windows of every level come onto
// the displays that remain as the displays relocate them (a window in full screen fills its new
// display, and the frame it returns to comes over too), then the spaces of each display that went
// join the home display's.

#include <string>
#include <vector>

#include "sim/display_removal.h"

namespace zoral::sim {

class Spaces;
class WindowServer;

class GoneDisplays final : public DisplayRemoval {
public:
    GoneDisplays(WindowServer& server, Spaces& spaces) : server_(server), spaces_(spaces) {}

    void windowsLeaveDisplays(const Relocate& relocate, const std::vector<std::string>& gone,
                              const std::string& home) override;

private:
    WindowServer& server_;
    Spaces& spaces_;
};

}  // namespace zoral::sim
