#include "worlds/step_codecs.h"

#include <utility>

#include "sim/element_names.h"
#include "sim/world.h"
#include "sim/world_file.h"

namespace zoral::worlds {

namespace ax = desktop_calls::ax;
using platform::Json;
using sim::json_codec::fail;
using sim::json_codec::Place;

ax::Element elementNamed(sim::World& world, const std::string& name, const Place& at) {
    const auto element = sim::elementNamed(world, name);
    if (!element)
        fail(at.key("element"), "no element is named \"" + name + "\"");
    return *element;
}

sim::Process& processOf(sim::World& world, const Json& arguments, const Place& at) {
    const std::int64_t pid = sim::json_codec::read<std::int64_t>(arguments, at);
    sim::Process* process = std::in_range<desktop_calls::ProcessId>(pid)
                                ? world.process(static_cast<desktop_calls::ProcessId>(pid))
                                : nullptr;
    if (process == nullptr)
        fail(at, "no process has the pid " + std::to_string(pid));
    return *process;
}

}  // namespace zoral::worlds
