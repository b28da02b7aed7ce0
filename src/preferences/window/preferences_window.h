#pragma once

// The preferences window the system calls for: built in code from system 11 on, from its
// interface description before. Main thread only.

#include <memory>

#include "preferences/window/preferences_window_controller.h"

namespace zoral::preferences {

// Whether the system takes the window built in code, and not the one from its description.
bool usesCodeBuiltPreferencesWindow();

// Makes the window's controller, which opens the window.
std::shared_ptr<PreferencesWindowController> makePreferencesWindow(
    PreferencesEnvironment environment);

}  // namespace zoral::preferences
