#include "desktop/synthetic_input.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "base/saturating_cast.h"
#include "platform/scheduler.h"

namespace zoral::desktop {

namespace {

using desktop_calls::CGEvent;
using desktop_calls::CGEventFlags;
using desktop_calls::CGEventTapLocation;
using desktop_calls::CGEventType;
using desktop_calls::CGMouseButton;
using platform::CGPoint;

bool contains(std::span<const PressState> states, PressState state) {
    return std::find(states.begin(), states.end(), state) != states.end();
}

void postKey(desktop_calls::CGKeyCode code, bool keyDown, CGEventFlags flags,
             std::optional<desktop_calls::ProcessId> pid) {
    std::optional<CGEvent> event = desktop_calls::eventCreateKeyboardEvent(code, keyDown);
    if (!event)
        return;
    applyModifierFlags(*event, flags);
    postEvent(std::move(*event), pid);
    platform::sleepFor(syntheticEventDelay);
}

bool isFinite(CGPoint point) {
    return std::isfinite(point.x) && std::isfinite(point.y);
}

}  // namespace

void postEvent(CGEvent event, std::optional<desktop_calls::ProcessId> pid) {
    event.sourceUserData = postedEventMark;
    if (pid) {
        desktop_calls::eventPostToPid(*pid, event);
    } else {
        desktop_calls::eventPost(CGEventTapLocation::hid, event);
    }
}

void postMouseEvent(CGEventType type, CGPoint location, double pause) {
    std::optional<CGEvent> event =
        desktop_calls::eventCreateMouseEvent(type, location, CGMouseButton::left);
    if (!event)
        return;
    applyModifierFlags(*event, {});
    postEvent(std::move(*event));
    platform::sleepFor(pause);
}

void applyModifierFlags(CGEvent& event, CGEventFlags flags) {
    event.flags = (event.flags & ~ownedModifierFlags) | flags | CGEventFlags::maskNonCoalesced;
}

void postKeys(std::span<const desktop_calls::CGKeyCode> codes, std::span<const PressState> states,
              CGEventFlags flags, std::optional<desktop_calls::ProcessId> pid) {
    if (contains(states, PressState::down)) {
        for (const desktop_calls::CGKeyCode code : codes)
            postKey(code, true, flags, pid);
    }
    if (contains(states, PressState::up)) {
        for (auto code = codes.rbegin(); code != codes.rend(); ++code)
            postKey(*code, false, flags, pid);
    }
}

void postKeyCombination(std::span<const Key> keys, std::span<const PressState> states,
                        CGEventFlags flags, std::optional<desktop_calls::ProcessId> pid) {
    std::vector<desktop_calls::CGKeyCode> codes;
    codes.reserve(keys.size());
    for (const Key key : keys)
        codes.push_back(keyCode(key));
    postKeys(codes, states, flags, pid);
}

void postMouseDrag(CGPoint start, CGPoint delta, double stepDelay) {
    if (!isFinite(start) || !isFinite(delta))
        return;
    if (!std::isfinite(stepDelay) || stepDelay < 0)
        stepDelay = 0;
    const std::int64_t steps =
        std::min(std::max(base::saturatingCast<std::int64_t>(std::fabs(delta.x)),
                          base::saturatingCast<std::int64_t>(std::fabs(delta.y))),
                 maxDragSteps);
    const CGPoint end{start.x + delta.x, start.y + delta.y};

    postMouseEvent(CGEventType::leftMouseDown, start, syntheticEventDelay);
    for (std::int64_t i = 0; i <= steps; ++i) {
        // With no whole step the one drag event stays at the start rather than dividing by 0.
        const double fraction =
            steps == 0 ? 0.0 : static_cast<double>(i) / static_cast<double>(steps);
        postMouseEvent(CGEventType::leftMouseDragged,
                       {start.x + fraction * delta.x, start.y + fraction * delta.y}, stepDelay);
    }
    postMouseEvent(CGEventType::leftMouseUp, end, syntheticEventDelay);
}

}  // namespace zoral::desktop
