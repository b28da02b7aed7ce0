#pragma once

// The application's delegate, the root owner of the running program. When launching has finished
// it starts up in a fixed order: the program's identifier, the cursor in the background, the
// system-wide element's time-out, the screens, the ignored system components, the migrations,
// the status item, onboarding, then the engine as the Accessibility permission allows it, and the
// observers of the appearance, the displays and the display shortcut. Afterwards it rebuilds the
// engine at every permission report, rebuilds the screens and re-snaps windows when the
// appearance or the displays change, and sends the displays to sleep and wakes them on the
// shortcut's key-up. Terminating un-snaps every window and stops the event tap.
//
// Everything here runs on the main thread. The observers stay for the delegate's life (the
// program's), and go with it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/preferences_presenter.h"
#include "app/program_controls.h"
#include "app/status_item_controller.h"
#include "desktop/system_appearance.h"
#include "engine/assembly/engine.h"
#include "engine/input/zoral_core.h"
#include "platform/notification_center.h"
#include "platform/process_launcher.h"
#include "shortcuts/name.h"

namespace zoral::app {

class AppDelegate final : public ProgramControls, public std::enable_shared_from_this<AppDelegate> {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    // What the delegate is built with: the controllers of the later parts of the program, how
    // the engine is made and how the process ends.
    struct Parts {
        std::shared_ptr<StatusItemController> statusItem;
        // Made on first use.
        std::function<std::shared_ptr<PreferencesPresenter>()> makePreferencesController;
        // The engine (engine::Engine::start with the program's tooltips), or none without the
        // permission; a delegate not given it runs without one.
        std::function<std::unique_ptr<engine::Engine>()> makeEngine;
        // Ends the application once it has terminated (stops its run loop); nothing unless given.
        std::function<void()> endApplication;
        // The running build; the main bundle's unless given.
        std::optional<std::int64_t> build;
        // How the program is started again; the running executable without arguments unless
        // given. The delay is the relaunch's own.
        std::optional<platform::ProcessLaunch> relaunchCommand;
    };

    enum class TerminateReply { now };

    static std::shared_ptr<AppDelegate> make(Parts parts);
    AppDelegate(Passkey, Parts parts);
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // --- The application's calls
    void applicationWillFinishLaunching() {}
    void applicationDidFinishLaunching() { startUp(); }
    // The user opens the program again while it runs: the preferences come forward.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    TerminateReply applicationShouldTerminate();
    void applicationWillTerminate();

    // The application's terminate: the two calls above, then the application ends. Quitting from
    // a menu and the system's request to end (a signal) both come here; a second request while
    // terminating does nothing.
    void terminate() override;
    // Starts the program again after the delay, without a shell, and terminates this one.
    void relaunch(double delay) override;

    // --- Start-up and the reactions it subscribes
    void startUp();
    void accessibilityChanged(bool isTrusted);
    void appearanceChanged(desktop::SystemAppearance appearance);
    void screenParametersChanged(bool countChanged, bool framesChanged);
    void delayedResnap();
    void fixPinchAndSwipeAction();
    // Start-up step: the welcome tour or "What's New" when due.
    void onboardBuild();

    // --- What the delegate owns
    // The core of the engine the delegate runs: there while the permission is granted. The
    // delegate holds the whole engine (the core with the settings it follows and the parts its
    // gestures are handed), which goes with its core.
    engine::ZoralCore* zoralCore() const { return engine_ ? engine_->core().get() : nullptr; }
    // Replaces the engine as a permission report does (the settings that the engine reads at
    // start changed).
    void restartCore() override;
    StatusItemController& statusItem() const override { return *parts_.statusItem; }
    PreferencesPresenter& preferencesController() override;
    bool hasPreferencesController() const { return preferencesController_ != nullptr; }
    std::int64_t build() const;
    bool isTerminated() const { return terminated_; }

private:
    void printSeparator() const;

    Parts parts_;
    std::unique_ptr<engine::Engine> engine_;
    std::shared_ptr<PreferencesPresenter> preferencesController_;
    platform::ObserverToken themeObservation_;
    platform::ObserverToken screenObservation_;
    bool terminating_ = false;
    bool terminated_ = false;
};

// The global shortcut that sends the displays to sleep and wakes them; no default.
const shortcuts::GlobalShortcuts::Name& fixPinchAndSwipe();

// The command the shortcut runs.
inline constexpr std::string_view displaySleepCommand =
    "pmset displaysleepnow; sleep 0.2; caffeinate -u -t 1";

}  // namespace zoral::app
