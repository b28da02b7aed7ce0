#pragma once

// How the window server shows a window: a value that the world keeps for each process as well,
// apart from the window server itself; and what an application's window brings to the window
// server as it joins it.

#include <cstdint>

namespace zoral::sim {

// The system's window levels (higher levels lie in front), by the names of their level keys.
namespace windowLevel {
inline constexpr int normal = 0;
inline constexpr int floating = 3;
inline constexpr int dock = 20;
inline constexpr int mainMenu = 24;
inline constexpr int status = 25;
inline constexpr int popUpMenu = 101;
inline constexpr int overlay = 102;
inline constexpr int assistiveTechHigh = 1500;
}  // namespace windowLevel

// What the window server keeps of a window besides its place in the order.
struct WindowOptions {
    int level = windowLevel::normal;
    // Lets the pointer through: never hit, as a window that ignores mouse events.
    bool clickThrough = false;
    // Shown on every space of its display (the Dock, the menu bar, the program's tooltips).
    bool allSpaces = false;

    friend bool operator==(const WindowOptions&, const WindowOptions&) = default;
};

// A window that comes with its number and its level, as an application's windows do; the window
// server numbers any other element it is given.
class NumberedWindow {
public:
    virtual ~NumberedWindow() = default;
    // The window server's number for the window.
    virtual std::int64_t windowNumber() const = 0;
    // The level it asks for as it joins the window server.
    virtual int initialLevel() const = 0;
};

}  // namespace zoral::sim
