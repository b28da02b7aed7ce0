#pragma once

// The bounds of the numbers that describe a world, shared by world files, the world runner's
// scripts and the hardware's steps, so that what one of them writes the others read. Displays
// have the bounds of real hardware; the rest of the coordinate space is wider than any desktop,
// and narrow enough that nothing downstream (single precision, 32-bit conversions, a picture of
// the displays, a run of the clock) meets a value it cannot hold. world_file.h lists where each
// applies.

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

namespace zoral::sim::bounds {

// Seconds of a latency, a rest, a hold or a pause: what takes longer has hung, which a process's
// "hung" says.
inline constexpr double longestDuration = 60 * 60;
// Points of a coordinate on the desktop (a point, an origin, an offset within a window): beyond it
// no display lies, and single precision no longer keeps whole points apart.
inline constexpr double farthestCoordinate = 1e9;
// Points of a length (a width, a height): the span of the coordinates.
inline constexpr double longestLength = 2 * farthestCoordinate;
// A display's width and height, from one point to the side of the largest displays made (16K).
inline constexpr double largestDisplaySide = 16384;
// Every edge of a display lies this near the origin: eight of the largest displays in a row,
// either way, more than any desktop arranges.
inline constexpr double farthestDisplayEdge = 8 * largestDisplaySide;
// Event flags and key codes are 32-bit numbers.
inline constexpr std::int64_t largest32Bits = std::numeric_limits<std::uint32_t>::max();
// Parts of the system's version: three digits, more than any release has had.
inline constexpr std::int64_t largestVersionPart = 999;

// A bound as messages write it: 3600, 16384, 1e+09, 2147483647 (short, unless that loses digits).
inline std::string boundText(double value) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%g", value);
    if (std::strtod(text.data(), nullptr) != value)
        std::snprintf(text.data(), text.size(), "%.17g", value);
    return text.data();
}

// Why the value lies outside [least, most] ("must be from 0 to 3600 seconds"), or nothing.
inline std::string outside(double value, double least, double most, std::string_view unit = {}) {
    if (value >= least && value <= most)
        return {};
    std::string why = "must be from " + boundText(least) + " to " + boundText(most);
    if (!unit.empty())
        why += " " + std::string(unit);
    return why;
}

}  // namespace zoral::sim::bounds
