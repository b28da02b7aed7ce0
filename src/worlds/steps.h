#pragma once

// The steps of scripts that the runner knows by their names (worlds/script.h describes them):
// each reads its arguments, refusing them with their place, and does what it says to the world.

#include <span>
#include <string_view>
#include <utility>

#include "platform/json.h"
#include "sim/json_codec.h"

namespace zoral::sim {
class World;
}

namespace zoral::worlds {

using Step = void (*)(sim::World&, const platform::Json&, const sim::json_codec::Place&);

// The steps by their names, in the order of their description.
std::span<const std::pair<std::string_view, Step>> steps();

}  // namespace zoral::worlds
