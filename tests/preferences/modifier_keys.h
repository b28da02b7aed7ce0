#pragma once

// The modifier keys the tests hold and choose, by the names of their keys.

#include "settings/modifier_flags.h"

namespace zoral::preferences::testing {

inline constexpr settings::ModifierFlags shift = settings::ModifierFlags::shift;
inline constexpr settings::ModifierFlags fn = settings::ModifierFlags::function;
inline constexpr settings::ModifierFlags control = settings::ModifierFlags::control;
inline constexpr settings::ModifierFlags option = settings::ModifierFlags::option;
inline constexpr settings::ModifierFlags command = settings::ModifierFlags::command;

}  // namespace zoral::preferences::testing
