#pragma once

// What performing an action gives back: the origin as the action left it, so that a chained
// gesture goes on from the window the action raised or made, and whether the action went as asked.

#include "engine/model/origin.h"

namespace zoral::engine {

struct ActionOutcome {
    Origin origin;
    // False only when the action lacked its operand or its operation failed.
    bool succeeded = true;
};

}  // namespace zoral::engine
