#pragma once

// Which spaces each display has, in its order, and which of them it shows now: what the window
// server asks to know whether a window's space is on screen. What changes it (switching, full
// screen, displays that go, Mission Control) is the spaces' (sim/spaces.h), above the window
// server.

#include <cstdint>
#include <string>
#include <vector>

namespace zoral::sim {

struct SimSpace {
    std::int64_t id = 0;
    // An application in full screen, not a desktop.
    bool fullScreen = false;

    friend bool operator==(const SimSpace&, const SimSpace&) = default;
};

struct DisplaySpaces {
    // The display's UUID, as the window server names it.
    std::string identifier;
    std::int64_t current = 0;
    std::vector<SimSpace> spaces;

    friend bool operator==(const DisplaySpaces&, const DisplaySpaces&) = default;
};

class SpaceLayout {
public:
    std::vector<DisplaySpaces>& displays() { return displays_; }
    const std::vector<DisplaySpaces>& displays() const { return displays_; }
    DisplaySpaces* find(const std::string& identifier);
    const DisplaySpaces* find(const std::string& identifier) const;
    // Whether a display shows the space now; a space no display lists is shown.
    bool isShown(std::int64_t spaceId) const;

private:
    std::vector<DisplaySpaces> displays_;
};

}  // namespace zoral::sim
