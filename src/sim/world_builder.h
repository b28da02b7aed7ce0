#pragma once

// Making a world from a world file's description once it has been checked against itself and
// against the world it joins (sim/world_checker.h): nothing here can fail.

namespace zoral::sim {

class World;
struct LoginItemsDescription;
struct WorldDescription;

// Adds what the description says to the world, the system settings aside (the home holds them).
void buildWorld(World& world, const WorldDescription& description);
// Makes the world's login items what the description says, the session's list included.
void setLoginItems(World& world, const LoginItemsDescription& description);

}  // namespace zoral::sim
