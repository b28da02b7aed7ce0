#pragma once

// The program as the `zoral` executable runs it, over the desktop handed to it: the application
// delegate with its menus, status item, preferences window and engine, the toolkit that draws
// them, and the desktop they live on.
//
// One program runs per home. Made, it has read the desktop (and the user's actions, when a script
// gives them), taken the home's lock, loaded the desktop and built the delegate; when another
// program holds the lock, it has asked that one to reopen instead and `run` only says so. `run`
// launches it, at once or at the script's launch step, plays the script, keeps it running until
// it quits, and says its last word; meanwhile a second start reopens it (the preferences window
// shows). Its parts end in the reverse order of their making, which the order of the members
// below holds: the system tray and the toolkit's loop, then the delegate with its engine, then
// what the delegate uses (its menus and tooltips), the home's lock, the desktop they watch, the
// signal watch and last the scheduler.
//
// On the machine's clock its alerts are windows of its own that a person answers, and a relaunch
// starts the program again for real once this one has ended. Main thread only.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_delegate.h"
#include "app/status_bar_item_controller.h"
#include "app/status_menus.h"
#include "engine/tooltips/tooltip_controller.h"
#include "platform/application_instance.h"
#include "platform/json.h"
#include "platform/scheduler.h"
#include "platform/user_defaults_termination.h"
#include "preferences/window/preferences_window_controller.h"
#include "program/desktop.h"
#include "ui/system/system_tray.h"
#include "ui/widgets/alert_window.h"
#include "ui/widgets/event_pump.h"

namespace zoral::program {

class Program {
public:
    struct Options {
        bool virtualClock = false;
        // The program's own arguments, which a relaunch gives again.
        std::vector<std::string> arguments;
    };

    // Unwinds the run from the main queue once the program has terminated on a signal's request:
    // no std::exception, so that nothing on the way takes it for an error of a step.
    struct TerminationRequest {
        int signal;
    };

    // Throws for a desktop (or the user's actions) that cannot be read or is refused, and for an
    // X display that the toolkit is to draw on and that cannot be reached (before the home's lock
    // is taken).
    Program(std::unique_ptr<Desktop> desktop, Options options);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Throws for a step of the script that fails, with the script's name; TerminationRequest
    // when a signal ended the program.
    void run();

    // What a start says when a program runs in the home already.
    static constexpr std::string_view alreadyRunningLine =
        "Zoral is already running: showing its window.";
    // Where the home keeps the lock of its one program.
    static std::filesystem::path instanceDirectory(const std::filesystem::path& home);

private:
    // Reads the desktop, takes the home's lock, then loads the desktop, registers the settings'
    // defaults and readies the program's process. Loads nothing when another program holds the
    // lock.
    void takeHome();
    std::shared_ptr<app::AppDelegate> makeDelegate();
    void launch();
    void playScript();
    // The reopen event, once the program has launched.
    void reopen();

    Options options_;
    // Without a graphical session the program's windows are drawn offscreen.
    bool graphical_;
    platform::ScopedScheduler scheduler_;
    // For the signal watch and the window, which may outlive the delegate.
    std::weak_ptr<app::AppDelegate> running_;
    // Before the toolkit starts threads of its own; gone before the scheduler it hands to.
    const platform::UserDefaultsTermination termination_;
    std::unique_ptr<Desktop> desktop_;
    // The home's lock while this is the program that runs there (none without a home, or when
    // the lock could not be made).
    std::unique_ptr<platform::ApplicationInstance> instance_;
    bool alreadyRunning_ = false;
    // The tooltips' windows go with the program, before the toolkit that draws them: the one
    // controller, and what the engine draws on (the controller, or the desktop's tooltips over it).
    std::shared_ptr<engine::TooltipController> tooltipController_;
    std::shared_ptr<engine::Tooltips> tooltips_;
    // The menus and their controllers live as long as the program.
    app::MainNib nib_;
    std::shared_ptr<app::StatusBarItemController> statusItem_;
    // The program's windows go with it when it ends.
    std::weak_ptr<preferences::PreferencesWindowController> preferencesWindow_;
    std::shared_ptr<app::AppDelegate> delegate_;
    // On the machine's clock the alerts show as windows; they go before the windows they are on.
    std::unique_ptr<ui::AlertWindows> alertWindows_;
    // On the machine's clock the main run loop waits with the toolkit, for the window system's
    // events and the program's deadlines together; the virtual clock never waits.
    std::optional<ui::ToolkitEventLoop> toolkitLoop_;
    // Where the session has a system tray, the status item shows there too, on the machine's
    // clock (the tray answers the user at the machine's pace).
    std::unique_ptr<ui::SystemTray> tray_;
    bool launched_ = false;
    // A reopen request that came before the launch.
    bool reopenAtLaunch_ = false;
};

}  // namespace zoral::program
