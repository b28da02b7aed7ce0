#pragma once

// What the program needs of the desktop it runs on beyond the system's calls, which go through
// desktop_calls/: the desktop made of what it was given, the program as one of its processes, the
// system's commands and the update framework that come with the program, what stands between
// the engine and its tooltips, where the alerts show, and the user's actions when a script plays
// them. The program's composition (program/program.h) runs over one handed to it; on this
// machine that is a world of the simulated desktop (worlds/simulated_desktop.h). Main thread
// only.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/json.h"

namespace zoral::desktop_calls {
class AlertPresenter;
}

namespace zoral::engine {
class Tooltips;
}

namespace zoral::program {

// A step of the program's own that refuses its arguments, or what cannot be done now.
class StepError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The steps of the user's actions that the program answers itself, by their names: each reads
// its arguments and throws StepError.
using Step = std::function<void(const platform::Json& arguments)>;
using Steps = std::map<std::string, Step, std::less<>>;

// How the update framework that comes with the program starts out.
struct BundledUpdater {
    std::string feedAddress;
    bool checksByItself = false;
    // Seconds between the checks it makes by itself.
    double checkInterval = 0;
};

class Desktop {
public:
    virtual ~Desktop() = default;

    // Reads what the desktop is made of; throws for what cannot be read. The program asks before
    // it takes the home's lock, so that such a fault leaves nothing in the home.
    virtual void read() = 0;
    // Makes the desktop of what was read, for the program that runs in the home (none without
    // one): what the system keeps in the home between runs comes from there. Throws for what is
    // refused, with the place of the fault.
    virtual void load(const std::optional<std::filesystem::path>& home) = 0;
    // The program becomes a process of the desktop.
    virtual void startProgramProcess() = 0;
    // The system answers the program's commands (the shell's, the processes it starts) for as
    // long as the desktop lives; with `startsProcesses` the processes are started for real.
    virtual void answerSystemCommands(bool startsProcesses) = 0;
    virtual void installUpdater(const BundledUpdater& updater) = 0;

    // The tooltips the engine draws on: those given, or the desktop's own that stand between
    // them and the engine.
    virtual std::shared_ptr<engine::Tooltips> tooltipsOver(
        std::shared_ptr<engine::Tooltips> tooltips) = 0;
    // The alerts show through the presenter, as windows a person answers; with none the
    // desktop answers them as the user's actions say.
    virtual void presentAlerts(desktop_calls::AlertPresenter* presenter) = 0;

    // Whether the user's actions hold a step of that name; none do without a script.
    virtual bool scriptHasStep(std::string_view name) const = 0;
    // Plays the user's actions, the program's own steps among them; nothing without a script.
    // Throws for a step that fails, with the script's name and the step's place.
    virtual void playScript(const Steps& programSteps) = 0;

    // The program has ended and its work is done: the desktop's last line on the run, if any.
    virtual void sayLastWord() = 0;
};

}  // namespace zoral::program
