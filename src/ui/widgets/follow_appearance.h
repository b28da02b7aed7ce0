#pragma once

// The program's windows, popovers, sheets, menus and tooltips follow the system's appearance: the
// toolkit's palette is made from the catalogue colours of the current appearance, and at every
// change of the system's theme the palette is made again and every view hears of it
// (View::viewDidChangeEffectiveAppearance), so that what a view resolved for itself is resolved
// anew. Main thread only.

namespace zoral::ui {

// Starts following the appearance in this process state, taking the current one now; nothing
// when it already follows. Every view calls it as it is made.
void followSystemAppearance();

}  // namespace zoral::ui
