#pragma once

// Pictures of the simulated desktop, for a person who would rather look than read frames: the
// displays as the user sees them (the menu bar with the front application's menus and the status
// items, the Dock, the windows in their order with their title and tab bars, the program's own
// windows as the toolkit paints them, the pointer), written as PNG. This is the simulated
// desktop's screen, not something the program shows.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zoral::sim {
class World;
class Node;
}  // namespace zoral::sim

namespace zoral::worlds {

// Paints the world's displays and writes them as one PNG; the error says why nothing was written.
// Displays lie where the world places them; the picture is scaled down when they are wider than
// a few thousand pixels. A caption, when given, is a band of text under the displays.
std::optional<std::string> writeDesktopPicture(sim::World& world, const std::filesystem::path& file,
                                               const std::string& caption = {});

// The text the element keeps for the attribute; empty when it keeps none, or no text.
std::string stringAttribute(const sim::Node& node, std::string_view attribute);

}  // namespace zoral::worlds
