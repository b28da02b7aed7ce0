#pragma once

// The resolution on the desktop: for each question a gesture asks, the resolution tables over the
// desktop model's answers for the gesture's origin, read afresh, since the desktop changes between
// two resolutions, and the engine's settings. It keeps nothing of the gestures it answers.

#include <functional>
#include <memory>

#include "engine/model/engine_settings.h"
#include "engine/model/origin.h"
#include "engine/resolution/action_resolver.h"
#include "engine/resolution/resolution.h"
#include "engine/resolution/resolution_query.h"

namespace zoral::engine {

class DesktopActionResolver final : public ActionResolver {
public:
    // Makes the query one resolution asks; by default the desktop model's answers.
    using QueryFactory = std::function<std::unique_ptr<ResolutionQuery>(const Origin&)>;

    explicit DesktopActionResolver(std::shared_ptr<const EngineSettings> settings);
    explicit DesktopActionResolver(QueryFactory makeQuery);

    Resolution resolve(const Origin& origin, const GestureState& state) override;

private:
    QueryFactory makeQuery_;
};

}  // namespace zoral::engine
