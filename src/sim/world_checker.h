#pragma once

// What a world file may say beyond what each key's own reading checks: what the file names must
// exist, what must be unique is, and nothing clashes with the world the file joins. A fault is
// refused at its place in the file.

namespace zoral::sim {

class World;
struct WorldDescription;

// Throws json_codec::FormatError naming the place of the first fault; reads the world, changes
// nothing.
void checkWorldDescription(World& world, const WorldDescription& description);

}  // namespace zoral::sim
