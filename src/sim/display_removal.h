#pragma once

// What becomes of the windows when displays go. The displays know where a frame on a display that
// went lies now; the windows that move and the spaces that follow them belong to the parts above
// (the window server answers), so the displays name neither.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace zoral::sim {

// Where a frame on a display that went lies now, with the frame (top-left coordinates) of the
// display that holds it there.
struct Relocation {
    platform::CGRect frame;
    platform::CGRect displayFrame;
};
// None when the frame stays where it is.
using Relocate = std::function<std::optional<Relocation>(const platform::CGRect&)>;

class DisplayRemoval {
public:
    virtual ~DisplayRemoval() = default;
    // Moves every window as relocated, then hands the spaces of each display that went (by
    // identifier) to the home display.
    virtual void windowsLeaveDisplays(const Relocate& relocate,
                                      const std::vector<std::string>& gone,
                                      const std::string& home) = 0;
};

}  // namespace zoral::sim
