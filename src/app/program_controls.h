#pragma once

// What the program's windows and menus ask of the program around them: the preferences window,
// a new engine, a relaunch, the end, the status item. The application delegate implements it and
// owns them, so they hold it weakly; with the program gone they do nothing. Main thread only.

#include "app/preferences_presenter.h"
#include "app/status_item_controller.h"

namespace zoral::app {

class ProgramControls {
public:
    virtual ~ProgramControls() = default;

    // Made on first use.
    virtual PreferencesPresenter& preferencesController() = 0;
    // Replaces the engine, for settings that the engine reads at start only.
    virtual void restartCore() = 0;
    // Starts the program again after the delay and terminates this one.
    virtual void relaunch(double delay) = 0;
    // Ends the program: the one way its menus and windows quit it.
    virtual void terminate() = 0;
    virtual StatusItemController& statusItem() const = 0;

protected:
    ProgramControls() = default;
    ProgramControls(const ProgramControls&) = default;
    ProgramControls& operator=(const ProgramControls&) = default;
};

}  // namespace zoral::app
