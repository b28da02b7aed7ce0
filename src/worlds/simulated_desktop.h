#pragma once

// The program's desktop on this machine: a world of the simulated desktop, made from a world file
// and, when given, with the user's actions of a script and pictures of the displays as gestures
// go. The world is the current one for as long as the desktop lives. The simulated system keeps
// its login items in the home between runs, unless the world gives its own. Main thread only.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json.h"
#include "program/desktop.h"
#include "sim/system_commands.h"
#include "sim/world.h"

namespace zoral::worlds {

class PicturingTooltips;

class SimulatedDesktop final : public program::Desktop {
public:
    struct Options {
        std::string world;
        std::optional<std::string> script;
        // Where the pictures of the desktop go; none unless given.
        std::optional<std::filesystem::path> pictures;
    };

    explicit SimulatedDesktop(Options options);
    ~SimulatedDesktop() override;
    SimulatedDesktop(const SimulatedDesktop&) = delete;
    SimulatedDesktop& operator=(const SimulatedDesktop&) = delete;

    // Reads the world file and the script: a script is read with its world, before the desktop is
    // made.
    void read() override;
    void load(const std::optional<std::filesystem::path>& home) override;
    void startProgramProcess() override;
    void answerSystemCommands(bool startsProcesses) override;
    void installUpdater(const program::BundledUpdater& updater) override;
    // With a folder for pictures, the picturing tooltips stand between.
    std::shared_ptr<engine::Tooltips> tooltipsOver(
        std::shared_ptr<engine::Tooltips> tooltips) override;
    void presentAlerts(desktop_calls::AlertPresenter* presenter) override;
    bool scriptHasStep(std::string_view name) const override;
    // The script's steps and the program's, which refuse a step as the script's own do.
    void playScript(const program::Steps& programSteps) override;
    // How many pictures were written, and where, when they were asked for.
    void sayLastWord() override;

private:
    Options options_;
    sim::ScopedWorld world_;
    platform::Json description_;
    std::optional<platform::Json> script_;
    std::optional<sim::ScopedSystemCommands> systemCommands_;
    std::shared_ptr<PicturingTooltips> picturing_;
};

}  // namespace zoral::worlds
