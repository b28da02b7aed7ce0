#pragma once

// The tabs of the preferences window.

#include "preferences/window/preferences_environment.h"
#include "preferences/window/sidebar_tab.h"

namespace zoral::preferences {

// One new controller for each tab, in sidebar order; the tabs that act on the program hold it
// weakly, the General tab rebuilds the program's tooltips.
SidebarTabs makePreferencesTabs(const PreferencesEnvironment& environment);

}  // namespace zoral::preferences
