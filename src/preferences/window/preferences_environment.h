#pragma once

// What the preferences window and its tabs need of the program around them.

#include <memory>

#include "app/program_controls.h"

namespace zoral::desktop {
class AXAccess;
}

namespace zoral::engine {
class TooltipController;
}

namespace zoral::preferences {

struct PreferencesEnvironment {
    // The Accessibility permission; not owned, it must outlive the controller.
    desktop::AXAccess* access = nullptr;
    // The program's one tooltip controller, the one its engine draws with: a new tooltip size
    // rebuilds its windows. Not owned, it must outlive the controller. No default: a window
    // with a controller of its own would rebuild windows no gesture shows.
    engine::TooltipController& tooltips;
    // What the tabs act on, and what the window's Quit ends; weak, the program owns the window.
    std::weak_ptr<app::ProgramControls> program = {};
};

}  // namespace zoral::preferences
