#pragma once

// What a gesture asks when it runs its action: perform it for the origin and say how it went. The
// action executor is the real one; tests hand stand-ins.

#include "engine/actions/action_outcome.h"
#include "engine/model/action.h"
#include "engine/model/origin.h"
#include "promises/guarantee.h"

namespace zoral::engine {

class ActionPerformer {
public:
    virtual ~ActionPerformer() = default;
    virtual promises::Guarantee<ActionOutcome> perform(const Origin& origin,
                                                       const Action& action) = 0;
};

}  // namespace zoral::engine
