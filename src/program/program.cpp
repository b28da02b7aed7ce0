#include "program/program.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "app/versioning.h"
#include "desktop/ax_access.h"
#include "engine/assembly/engine.h"
#include "engine/tooltips/live_tooltip_window.h"
#include "platform/bundle.h"
#include "platform/dispatch.h"
#include "platform/home.h"
#include "platform/output.h"
#include "platform/process_launcher.h"
#include "platform/run_loop.h"
#include "preferences/window/preferences_window.h"
#include "settings/defaults.h"
#include "settings/defaults_keys.h"
#include "ui/widgets/application.h"

namespace zoral::program {

namespace {

// Ends a script whose program ended by itself while the script waited for its driver.
struct ProgramEnded {};

// How long a start waits for a program that holds the home's lock and takes no request (one
// that is ending) before it gives up.
constexpr std::chrono::milliseconds instancePatience{10000};

}  // namespace

Program::Program(std::unique_ptr<Desktop> desktop, Options options)
    : options_(std::move(options)),
      graphical_(ui::prepareToolkit()),
      scheduler_(options_.virtualClock ? platform::Scheduler::ClockKind::virtualTime
                                       : platform::Scheduler::ClockKind::wallTime),
      termination_([this](int signal) {
          platform::DispatchQueue::main().async([this, signal] {
              if (const auto delegate = running_.lock())
                  delegate->terminate();
              throw TerminationRequest{signal};
          });
      }),
      desktop_(std::move(desktop)) {
    const std::unique_ptr<ui::DisplayHold> display = ui::DisplayHold::reach();
    takeHome();
    desktop_->answerSystemCommands(/*startsProcesses=*/!options_.virtualClock);
    if (alreadyRunning_)
        return;
    // The update framework comes with the program, checking daily by itself as it starts out;
    // the About tab's update options change it.
    desktop_->installUpdater({.feedAddress = std::string(app::UpdaterSettings::feedAddress),
                              .checksByItself = true,
                              .checkInterval = 86400});

    // The program's one tooltip controller: the engine draws with it (through what the desktop
    // puts between), the preferences rebuild it at a new size.
    tooltipController_ =
        engine::TooltipController::make(std::make_shared<engine::LiveTooltipWindow>());
    tooltips_ = desktop_->tooltipsOver(tooltipController_);
    nib_ = app::loadMainNib();
    statusItem_ = std::make_shared<app::StatusBarItemController>(nib_.statusMenu);
    if (!options_.virtualClock)
        toolkitLoop_.emplace();
    delegate_ = makeDelegate();
    running_ = delegate_;
    nib_.connect(delegate_);
    statusItem_->setProgram(delegate_);
    if (!options_.virtualClock) {
        alertWindows_ = std::make_unique<ui::AlertWindows>();
        desktop_->presentAlerts(alertWindows_.get());
    }
}

std::shared_ptr<app::AppDelegate> Program::makeDelegate() {
    return app::AppDelegate::make({
        .statusItem = statusItem_,
        .makePreferencesController =
            [this] {
                auto made = preferences::makePreferencesWindow(
                    preferences::PreferencesEnvironment{.access = &desktop::AXAccess::shared(),
                                                        .tooltips = *tooltipController_,
                                                        .program = running_});
                preferencesWindow_ = made;
                return made;
            },
        .makeEngine = [tooltips = tooltips_] { return engine::Engine::start(tooltips); },
        .endApplication =
            [this] {
                // A start from now on waits for this program's end and then runs.
                if (instance_)
                    instance_->stopListening();
                if (const auto window = preferencesWindow_.lock())
                    window->close();
                platform::RunLoop::main().stop();
            },
        .relaunchCommand = platform::ProcessLaunch{.executable = platform::executablePath(),
                                                   .arguments = options_.arguments},
    });
}

Program::~Program() {
    if (alertWindows_)
        desktop_->presentAlerts(nullptr);
}

std::filesystem::path Program::instanceDirectory(const std::filesystem::path& home) {
    return home / "Library" / "Running";
}

void Program::takeHome() {
    // Read before the lock is taken: a file that cannot be used ends the start before it
    // leaves anything in the home.
    desktop_->read();
    const std::optional<std::filesystem::path> home = platform::homeDirectory();
    if (home) {
        try {
            instance_ = platform::ApplicationInstance::claim(
                instanceDirectory(*home), platform::Bundle::main().bundleIdentifier(),
                instancePatience);
            if (!instance_) {
                alreadyRunning_ = true;
                return;
            }
            if (const auto& refused = instance_->withoutLock())
                std::cerr << "zoral: runs without the home's lock: " << *refused << "\n";
        } catch (const std::system_error& error) {
            // A program that runs and does not answer is not run beside.
            if (error.code() == std::errc::device_or_resource_busy)
                throw;
            std::cerr << "zoral: runs without the home's lock, beside any other program there: "
                      << error.what() << "\n";
        }
    }
    desktop_->load(home);
    for (const auto* key : settings::Defaults::Keys::all())
        key->registerDefault();
    desktop_->startProgramProcess();
}

void Program::launch() {
    launched_ = true;
    delegate_->applicationWillFinishLaunching();
    delegate_->applicationDidFinishLaunching();
    if (graphical_ && !options_.virtualClock && ui::SystemTray::isAvailable() &&
        statusItem_->statusItem()) {
        tray_ = std::make_unique<ui::SystemTray>(statusItem_->statusItem());
    }
    // The requests of starts made since the lock was taken come now.
    if (instance_)
        instance_->listen([this] { reopen(); });
}

void Program::reopen() {
    if (delegate_->isTerminated())
        return;
    const auto preferences = preferencesWindow_.lock();
    const bool visible =
        preferences && preferences->isWindowLoaded() && preferences->window()->isVisible();
    (void)delegate_->applicationShouldHandleReopen(visible);
}

void Program::run() {
    if (alreadyRunning_) {
        platform::output::printLine(alreadyRunningLine);
        return;
    }
    // A script may set the desktop up before the user starts the program.
    if (!desktop_->scriptHasStep("launch"))
        launch();
    playScript();
    if (!launched_)
        launch();
    if (!delegate_->isTerminated()) {
        if (options_.virtualClock) {
            // Nobody is left to quit it.
            scheduler_->runUntilIdle();
            delegate_->terminate();
        } else {
            platform::RunLoop::main().run();
        }
    }
    tray_.reset();
    toolkitLoop_.reset();
    scheduler_->runUntilIdle();
    desktop_->sayLastWord();
    // The engine goes before the world it watches, after the program's last word.
    platform::output::setSink([](std::string_view) {});
}

void Program::playScript() {
    const auto noArguments = [](const platform::Json& step) {
        if (!step.is_object() || !step.empty())
            throw StepError("takes {}");
    };
    const Steps programSteps{
        {"launch",
         [&](const platform::Json& step) {
             noArguments(step);
             if (launched_)
                 throw StepError("the program was launched already");
             launch();
         }},
        {"waitForFile",
         [&](const platform::Json& step) {
             if (!step.is_string())
                 throw StepError("takes a path");
             if (options_.virtualClock)
                 throw StepError("waits on the machine's clock only");
             // A look every tenth of a second, only while a driver's script waits.
             const std::filesystem::path path = step.get<std::string>();
             while (!std::filesystem::exists(path)) {
                 // The program ended by itself meanwhile (its Quit, a relaunch): so does the
                 // script.
                 if (delegate_->isTerminated())
                     throw ProgramEnded{};
                 scheduler_->runFor(0.1);
             }
         }},
        {"quit",
         [&](const platform::Json& step) {
             noArguments(step);
             if (!launched_ || delegate_->isTerminated())
                 throw StepError("the program is not running");
             delegate_->terminate();
         }},
    };
    try {
        desktop_->playScript(programSteps);
    } catch (const ProgramEnded&) {
    }
}

}  // namespace zoral::program
