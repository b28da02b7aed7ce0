#include "worlds/script.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"
#include "sim/json_codec.h"
#include "sim/world.h"
#include "worlds/steps.h"

namespace zoral::worlds {

using platform::Json;
using sim::json_codec::fail;
using sim::json_codec::Place;

namespace {

void runStep(sim::World& world, const Json& entry, const ExtraSteps& extraSteps) {
    if (!entry.is_object() || entry.size() != 1)
        fail({}, "a step is an object with one key, the step's name");
    const std::string verb = entry.begin().key();
    for (const auto& [name, step] : steps()) {
        if (name == verb) {
            step(world, entry.begin().value(), Place().key(verb));
            return;
        }
    }
    if (const auto extra = extraSteps.find(verb); extra != extraSteps.end()) {
        try {
            extra->second(entry.begin().value());
        } catch (const ScriptError& error) {
            fail(Place().key(verb), error.what());
        }
        return;
    }
    std::vector<std::string_view> names;
    for (const auto& step : steps())
        names.push_back(step.first);
    for (const auto& extra : extraSteps)
        names.push_back(extra.first);
    fail(Place().key(verb), "unknown step (expected " +
                                sim::json_codec::joinedNames(names.data(), names.size()) + ")");
}

}  // namespace

void runScript(const Json& script, const ExtraSteps& extraSteps) {
    if (!script.is_array())
        throw ScriptError("a script is a JSON array of steps");
    sim::World& world = sim::World::current();
    for (std::size_t step = 0; step < script.size(); ++step) {
        try {
            runStep(world, script[step], extraSteps);
        } catch (const sim::json_codec::FormatError& error) {
            throw ScriptError("step " + std::to_string(step + 1) + ": " + error.what());
        }
    }
}

}  // namespace zoral::worlds
