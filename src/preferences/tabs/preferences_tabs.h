#pragma once

// The tabs of the preferences window.

#include <memory>

#include "app/program_controls.h"
#include "preferences/window/sidebar_tab.h"

namespace zoral::preferences {

// One new controller for each tab, in sidebar order; the tabs that act on the program hold it
// weakly.
SidebarTabs makePreferencesTabs(const std::weak_ptr<app::ProgramControls>& program);

}  // namespace zoral::preferences
