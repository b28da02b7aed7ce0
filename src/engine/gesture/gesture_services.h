#pragma once

// What a gesture is handed to do its work: the action resolution, which answers what the gesture's
// origin, directions, phases and modifiers select now (the gesture applies the answer); the
// executor, which performs an action and gives its outcome; the tooltips; and the engine's
// settings, which the core that makes the gesture reads too. The real ones are the resolution
// tables, the action executor and the tooltip controller; tests hand recording stand-ins.

#include <memory>

#include "engine/actions/action_performer.h"
#include "engine/model/engine_settings.h"
#include "engine/resolution/action_resolver.h"
#include "engine/tooltips/tooltips.h"

namespace zoral::engine {

struct GestureServices {
    std::shared_ptr<ActionResolver> resolver;
    std::shared_ptr<ActionPerformer> performer;
    std::shared_ptr<Tooltips> tooltips;
    std::shared_ptr<const EngineSettings> settings;
};

}  // namespace zoral::engine
