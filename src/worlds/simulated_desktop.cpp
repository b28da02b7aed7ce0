#include "worlds/simulated_desktop.h"

#include <string>
#include <utility>

#include "platform/output.h"
#include "sim/alerts.h"
#include "sim/login_items.h"
#include "sim/world_file.h"
#include "worlds/picturing_tooltips.h"
#include "worlds/script.h"

namespace zoral::worlds {

namespace {

// Where the home keeps the simulated system's login items.
std::filesystem::path loginItemsFile(const std::filesystem::path& home) {
    return home / "Library" / "LoginItems.json";
}

}  // namespace

SimulatedDesktop::SimulatedDesktop(Options options) : options_(std::move(options)) {}

SimulatedDesktop::~SimulatedDesktop() = default;

void SimulatedDesktop::read() {
    description_ = sim::readJsonFile(options_.world);
    if (options_.script)
        script_ = sim::readJsonFile(*options_.script);
}

void SimulatedDesktop::load(const std::optional<std::filesystem::path>& home) {
    try {
        sim::loadWorld(*world_, description_);
    } catch (const sim::WorldFileError& error) {
        throw sim::WorldFileError(options_.world + ": " + error.what());
    }
    // The system keeps its login items from one run to the next; a world that gives its own
    // starts from those.
    if (home) {
        sim::LoginItems::of(*world_).keepIn(
            loginItemsFile(*home),
            !(description_.is_object() && description_.contains("loginItems")));
    }
}

void SimulatedDesktop::startProgramProcess() {
    world_->programProcess();
}

void SimulatedDesktop::answerSystemCommands(bool startsProcesses) {
    systemCommands_.emplace(startsProcesses);
}

void SimulatedDesktop::installUpdater(const program::BundledUpdater& updater) {
    sim::Updater::of(*world_).setState(
        sim::Updater::State{.feedURL = updater.feedAddress,
                            .automaticallyChecksForUpdates = updater.checksByItself,
                            .updateCheckInterval = updater.checkInterval});
}

std::shared_ptr<engine::Tooltips> SimulatedDesktop::tooltipsOver(
    std::shared_ptr<engine::Tooltips> tooltips) {
    if (!options_.pictures)
        return tooltips;
    picturing_ = std::make_shared<PicturingTooltips>(*options_.pictures);
    picturing_->drawOver(std::move(tooltips));
    return picturing_;
}

void SimulatedDesktop::presentAlerts(desktop_calls::AlertPresenter* presenter) {
    sim::Alerts::of(*world_).setPresenter(presenter);
}

bool SimulatedDesktop::scriptHasStep(std::string_view name) const {
    if (!script_ || !script_->is_array())
        return false;
    for (const auto& step : *script_) {
        if (step.is_object() && step.contains(name))
            return true;
    }
    return false;
}

void SimulatedDesktop::playScript(const program::Steps& programSteps) {
    if (!script_)
        return;
    ExtraSteps extraSteps;
    for (const auto& [name, step] : programSteps) {
        extraSteps.emplace(name, [&run = step](const platform::Json& arguments) {
            try {
                run(arguments);
            } catch (const program::StepError& error) {
                throw ScriptError(error.what());
            }
        });
    }
    try {
        runScript(*script_, extraSteps);
    } catch (const ScriptError& error) {
        throw ScriptError(*options_.script + ": " + error.what());
    }
}

void SimulatedDesktop::sayLastWord() {
    // The system's own files of the run are on disk before the last line; a failed save is said.
    (void)sim::LoginItems::of(*world_).synchronize();
    if (picturing_)
        platform::output::printLine(picturing_->summary());
}

}  // namespace zoral::worlds
