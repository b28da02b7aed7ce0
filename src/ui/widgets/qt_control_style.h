#pragma once

// The look of the toolkit's controls: the toolkit's own style, with two changes that let a person
// find every control in both appearances.
//
// - The marks that set a control apart from the window where no text does (a checkbox's box, a
//   slider's tick marks, a text field's frame) take the named colour "ControlEdge", which stands
//   at least 3:1 against the window's background.
// - The control that has the keyboard's focus wears a ring just outside its edges, in the accent
//   colour, or in the named colour "KeyboardFocus" where the accent stands fainter than 3:1
//   against the window's background. Where the control fills its container, the ring lies just
//   inside its edges.
//
// Main thread only.

class QStyle;

namespace zoral::ui {

// A new style for the application (which takes it over).
QStyle* makeControlStyle();

}  // namespace zoral::ui
