#pragma once

// A report of the program's windows for the checks that drive the program on a screen: what each
// window shows and whether a person can read it. A tool that tests, off unless the environment
// names a file for it in ZORAL_VIEW_REPORT.
//
// The file holds, for every window on screen, a line
//     window W H "TITLE"
// (the window's size in points), then for every table in it
//     table ROWS SELECTED
// and for every control or text in it
//     item X Y W H needs NW NH reach RX RY RW RH "TEXT"
// (with "row" in place of "item" for the texts in a table's rows, which follow its line)
// where X Y W H is where it stands in the window, NW NH the room its content needs (the text's
// extent at the label's width, or the size the control asks for), and RX RY RW RH the part of it
// that can be brought into the window's sight, scrolling what a person sees can scroll. Every
// scroll view adds a line
//     scroll X Y W H range HX VY
// with how far it scrolls across and down. The control with the keyboard's focus, and the focus
// ring while it is shown (where it is drawn), end the window's lines:
//     focus X Y W H "TEXT"
//     ring X Y W H
// Lengths are whole points.
//
// Main thread only.

#include <string>

namespace zoral::ui {

// The report of the windows on screen now.
std::string describeWindows();

// Writes the report to the file named by ZORAL_VIEW_REPORT whenever it changes, checking a few
// times a second; nothing when the variable is not set. Needs the toolkit's application.
void startViewReportWhenAsked();

}  // namespace zoral::ui
