#pragma once

// What the tests of worlds/ share: the world they run on.

namespace zoral::worlds {

// The repository's default world: two displays, an editor and a browser with their windows, the
// Dock.
inline constexpr const char* defaultWorld = ZORAL_FIXTURES_DIR "/worlds/default.json";

}  // namespace zoral::worlds
