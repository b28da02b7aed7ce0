// The program: its composition (program/), the application delegate and what it needs, run over a
// world of the simulated desktop (worlds/) made here and handed to it. It starts up, lives on the
// scheduler's clock and ends through its own termination path, whether the user quits or the
// system asks it to end (SIGINT, SIGTERM).

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/process_state.h"
#include "platform/user_defaults.h"
#include "platform/user_defaults_termination.h"
#include "program/program.h"
#include "ui/widgets/application.h"
#include "worlds/simulated_desktop.h"

namespace {

constexpr std::string_view usage =
    R"(usage: zoral [WORLD.json] [--script SCRIPT.json] [--virtual-clock] [--pictures DIR] [--help]

Runs Zoral on a world of the simulated desktop: WORLD.json, or the repository's default world
(two displays, an editor and a browser with their windows, the Dock). The program's log goes to
standard output.

Without a script the program runs on the machine's clock until it is told to end: SIGINT
(Control-C) or SIGTERM ends it the way quitting from its menu does (snapped windows put back, the
event tap stopped, "Zoral: Exiting...").

With --script, the user's actions of SCRIPT.json play at their times: hands and hardware input,
the Accessibility permission granted or taken away, displays plugged in and out, the appearance,
a shortcut recorded, {"quit": {}} (the steps after it see the desktop the program left),
{"waitForFile": PATH} (on the machine's clock, the steps after it wait until the file exists: a
driver outside the program, one that clicks its windows, says so when its part is done; a program
that ends by itself meanwhile, by its Quit or a relaunch, ends the script there). The
steps are those of the world runner (src/worlds/script.h), but the engine is the program's
own: it comes and goes with the permission. The program starts before the first step, or at the
step {"launch": {}}, so that the steps before it set the world up (a first launch without the
permission: {"trusted": false}). --virtual-clock runs the same as fast as the machine allows, the
same way every time; the program then quits when the script is over.

With --pictures DIR the simulated displays are drawn as the user would see them (the menu bar, the
Dock, the windows in their order, the pointer and the program's tooltips) into DIR as PNG files,
when a gesture proposes an action and when it has ended: gesture-001-proposed.png,
gesture-001-ended.png, ... DIR is made when missing.

The settings live in the simulated user's home, $XDG_DATA_HOME/zoral/home
(~/.local/share/zoral/home), and stay there between runs: the first run is a first launch. One
program runs per home: a second start asks the running one to show its window, says so and ends.
Relative paths are read from the current directory.

Exit status: 0 when the program ran and quit (or showed the running one), 1 when a file or folder
cannot be used (with the place of the fault) or the X display named by DISPLAY cannot be reached
(the windows are drawn offscreen when no display is named), 2 for wrong arguments; a program ended
by a signal ends by that signal.
)";

// Fills the arguments, or returns the exit status to end with.
std::optional<int> parse(int argc, char** argv, zoral::program::Program::Options& arguments,
                         zoral::worlds::SimulatedDesktop::Options& desktop,
                         std::optional<std::string>& world) {
    const auto wrong = [](const std::string& why) {
        std::cerr << "zoral: " << why << "\n" << usage;
        return 2;
    };
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            std::cout << usage;
            return 0;
        } else if (!optionsEnded && argument == "--virtual-clock") {
            arguments.virtualClock = true;
        } else if (!optionsEnded && argument == "--script") {
            if (i + 1 == argc)
                return wrong("--script needs a file");
            if (desktop.script)
                return wrong("one script only");
            desktop.script = argv[++i];
        } else if (!optionsEnded && argument == "--pictures") {
            if (i + 1 == argc)
                return wrong("--pictures needs a folder");
            desktop.pictures = std::filesystem::absolute(argv[++i]);
        } else if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
            return wrong("unknown option " + argument);
        } else if (world) {
            return wrong("one world only");
        } else {
            world = argument;
        }
    }
    return std::nullopt;
}

// Makes the pictures' folder when missing; the error to end with, when it is no folder.
std::optional<std::string> preparePicturesFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (std::filesystem::exists(folder, error) && !std::filesystem::is_directory(folder, error))
        return folder.string() + ": not a folder";
    std::filesystem::create_directories(folder, error);
    if (error)
        return folder.string() + ": cannot make the folder: " + error.message();
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zoral;
    platform::ProcessState state;
    program::Program::Options options;
    worlds::SimulatedDesktop::Options desktop;
    std::optional<std::string> world;
    if (const auto status = parse(argc, argv, options, desktop, world))
        return *status;
    if (desktop.pictures) {
        if (const auto fault = preparePicturesFolder(*desktop.pictures)) {
            std::cerr << "zoral: --pictures " << *fault << "\n";
            return 1;
        }
    }
    desktop.world = world.value_or(ZORAL_DEFAULT_WORLD);
    options.arguments.assign(argv + 1, argv + argc);
    try {
        program::Program running(std::make_unique<worlds::SimulatedDesktop>(std::move(desktop)),
                                 std::move(options));
        running.run();
    } catch (const program::Program::TerminationRequest& request) {
        (void)platform::UserDefaults::synchronizeAll();
        platform::UserDefaultsTermination::endBySignal(request.signal);
    } catch (const std::exception& error) {
        std::cerr << "zoral: " << error.what() << "\n";
        ui::endApplication();
        return 1;
    }
    // The program's windows are gone: the toolkit ends before its globals do.
    ui::endApplication();
    // The quit path: what waits for its save is saved before the process ends.
    (void)platform::UserDefaults::synchronizeAll();
    return 0;
}
