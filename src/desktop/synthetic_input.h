#pragma once

// Synthetic keyboard and mouse input: key combinations pressed and released, and left-button
// drags. Every event gets its modifier flags by one rule (applyModifierFlags), and every posting
// routine sleeps on the calling thread after each event, so that the receiving application sees
// the events apart: 0.01 s after each key event and after a drag's press and release, the caller's
// step delay after each drag step.

#include <cstdint>
#include <optional>
#include <span>

#include "desktop/key.h"
#include "desktop/press_state.h"
#include "desktop_calls/accessibility.h"
#include "desktop_calls/events.h"
#include "platform/geometry.h"

namespace zoral::desktop {

// The modifier keys the program sets or clears on its events: shift, control, option, command and
// the secondary function flag.
inline constexpr desktop_calls::CGEventFlags ownedModifierFlags =
    desktop_calls::CGEventFlags::maskShift | desktop_calls::CGEventFlags::maskControl |
    desktop_calls::CGEventFlags::maskAlternate | desktop_calls::CGEventFlags::maskCommand |
    desktop_calls::CGEventFlags::maskSecondaryFn;

// What the program's own events carry in their source user-data field ("Zoral" in ASCII): its
// event tap passes such events on untouched, since they are meant for the system and the
// applications, never the user's input to the engine.
inline constexpr std::int64_t postedEventMark = 0x5A6F72616C;

inline bool isPostedByProgram(const desktop_calls::CGEvent& event) {
    return event.sourceUserData == postedEventMark;
}

// Marks the event as the program's own and posts it: to the process when one is given, else to
// the hardware event stream. Everything the program posts goes through here.
void postEvent(desktop_calls::CGEvent event,
               std::optional<desktop_calls::ProcessId> pid = std::nullopt);

// The pause after each posted key event and after a drag's press and release.
inline constexpr double syntheticEventDelay = 0.01;

// A drag takes one step per point of its longer axis, but no more than this.
inline constexpr std::int64_t maxDragSteps = 10'000;

// On a freshly created event: clears the modifier keys the user may hold, adds the given flags and
// the non-coalesced flag. Other bits the event carries (caps lock, numeric pad, help) stay.
void applyModifierFlags(desktop_calls::CGEvent& event, desktop_calls::CGEventFlags flags);

// With down among the states: a key-down event for each code in order; then, with up among them,
// a key-up event for each code in reverse order. The events go to the process when one is given,
// else to the hardware event stream. No other state posts anything.
void postKeys(std::span<const desktop_calls::CGKeyCode> codes, std::span<const PressState> states,
              desktop_calls::CGEventFlags flags = {},
              std::optional<desktop_calls::ProcessId> pid = std::nullopt);

// postKeys with the keys' codes.
void postKeyCombination(std::span<const Key> keys, std::span<const PressState> states,
                        desktop_calls::CGEventFlags flags = {},
                        std::optional<desktop_calls::ProcessId> pid = std::nullopt);

// A mouse event of the type (of the left button, with no modifier keys) at the location, posted to
// the hardware event stream, and then the pause; neither when the event cannot be made.
void postMouseEvent(desktop_calls::CGEventType type, platform::CGPoint location,
                    double pause = syntheticEventDelay);

// A left-button press at the start, drag events from the start to start + delta in one-point steps
// along the longer axis (both ends included, so a drag by (30, -10) has 31), and the release at
// start + delta. A drag shorter than a point has one step, at the start. Nothing is posted when
// the start or the delta is not finite.
void postMouseDrag(platform::CGPoint start, platform::CGPoint delta, double stepDelay);

}  // namespace zoral::desktop
