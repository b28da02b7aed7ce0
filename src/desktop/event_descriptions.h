#pragma once

// How log lines spell event types, phases and modifier flags: a type by its case name ("keyDown",
// "magnify", or "@unknown(n)" for a number without a case); a set of flags or phases by its raw
// value followed by the names of its members, as in CGEventFlags(1179648)["shift", "cmd"].

#include <string>

#include "desktop_calls/events.h"
#include "settings/modifier_flags.h"

namespace zoral::desktop {

std::string description(desktop_calls::CGEventFlags flags);
// "NSEventFlags(...)": the application toolkit's spelling of the same bits.
std::string description(settings::ModifierFlags flags);
// A phase, or a set of phases or-ed together.
std::string description(desktop_calls::NSEventPhase phase);
std::string description(desktop_calls::CGEventType type);
std::string description(desktop_calls::NSEventType type);

}  // namespace zoral::desktop
