#pragma once

// What a gesture asks whenever its state changes: the resolution for that state. The answer is a
// value, and the gesture applies it itself (its grid spans, the application switcher and a tab
// taken for its window move on, then it proposes, clears or cancels): a resolver never sees the
// gesture, only the origin it started at and its state as the resolution reads it. The resolution
// tables over the desktop's answers are the real one; tests hand stand-ins.

#include "engine/model/origin.h"
#include "engine/resolution/resolution.h"

namespace zoral::engine {

class ActionResolver {
public:
    virtual ~ActionResolver() = default;
    // The resolution for a gesture in the state that started at the origin.
    virtual Resolution resolve(const Origin& origin, const GestureState& state) = 0;
};

}  // namespace zoral::engine
