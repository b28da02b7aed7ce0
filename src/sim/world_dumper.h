#pragma once

// What a world is now, captured as the description a world file gives, so that written in the
// file's notation (sim/world_file.h dumps it) it loads back into an equal world.

namespace zoral::sim {

class World;
struct WorldDescription;

// Throws SystemSettingsError when the system settings in the home cannot be read.
WorldDescription captureWorld(World& world);

}  // namespace zoral::sim
