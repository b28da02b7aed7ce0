#pragma once

// The modifier flags the input tests hold, by the names of their keys.

#include "desktop_calls/events.h"

namespace zoral::engine::testing {

inline constexpr desktop_calls::CGEventFlags fn = desktop_calls::CGEventFlags::maskSecondaryFn;
inline constexpr desktop_calls::CGEventFlags option = desktop_calls::CGEventFlags::maskAlternate;
inline constexpr desktop_calls::CGEventFlags control = desktop_calls::CGEventFlags::maskControl;

}  // namespace zoral::engine::testing
