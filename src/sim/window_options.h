#pragma once

// How the window server shows a window: a value that the world keeps for each process as well,
// apart from the window server itself.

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

}  // namespace zoral::sim
