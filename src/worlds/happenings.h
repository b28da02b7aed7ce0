#pragma once

// What happens to the world while the steps after a "meanwhile" step run: an application stops
// answering or quits, a window closes, a display goes or comes, the permission or a setting
// changes. The step reads and checks everything at once and makes it happen that many seconds
// on, on the clock that the next steps run; what it names may be gone by then, and then nothing
// happens.

#include <functional>
#include <string>

#include "platform/json.h"
#include "sim/json_codec.h"

namespace zoral::sim {
class World;
}

namespace zoral::worlds {

// The happening that the key names, read from its value; it happens to the world it is given
// then. Refused at its place when the value does not fit or names nothing of the world.
std::function<void(sim::World&)> happening(sim::World& world, const std::string& what,
                                           const platform::Json& value,
                                           const sim::json_codec::Place& at);

}  // namespace zoral::worlds
