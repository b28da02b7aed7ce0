#include "engine/actions/app_switcher.h"

#include <array>
#include <optional>

#include "desktop/key.h"
#include "desktop/press_state.h"
#include "desktop/synthetic_input.h"
#include "desktop_calls/events.h"
#include "platform/process_state.h"
#include "platform/scheduler.h"

namespace zoral::engine {

namespace {

using desktop::Key;
using desktop::PressState;
using desktop_calls::CGEventFlags;

// Main thread only, like every synthetic key of the program.
struct CommandHeld {
    // Uptime seconds of the last Command key-down posted, and of its up (none while it is down).
    std::optional<double> downAt;
    std::optional<double> upAt;
    // invokeAppSwitcher left it down.
    bool held = false;
};

CommandHeld& commandState() {
    return platform::processPart<CommandHeld>();
}

bool& commandHeld() {
    return commandState().held;
}

void postCommand(PressState state) {
    constexpr std::array keys{Key::command};
    const std::array states{state};
    CommandHeld& command = commandState();
    if (state == PressState::down) {
        command.downAt = platform::uptimeSeconds();
        command.upAt.reset();
    }
    desktop::postKeyCombination(keys, states);
    if (state == PressState::up) {
        command.upAt = platform::uptimeSeconds();
        command.held = false;
    }
}

void postTab(CGEventFlags flags) {
    constexpr std::array keys{Key::tab};
    constexpr std::array states{PressState::down, PressState::up};
    desktop::postKeyCombination(keys, states, flags);
}

}  // namespace

void postCmdTab(desktop::Direction direction) {
    postCommand(PressState::down);
    postTab(direction == desktop::Direction::left
                ? CGEventFlags::maskCommand | CGEventFlags::maskShift
                : CGEventFlags::maskCommand);
    postCommand(PressState::up);
}

void invokeAppSwitcher() {
    postCommand(PressState::down);
    commandHeld() = true;
    postTab(CGEventFlags::maskCommand);
    // A scroll of no distance keeps the switcher's panel up while Command stays down.
    if (const auto scroll = desktop_calls::eventCreateScrollWheelEvent(
            desktop_calls::CGScrollEventUnit::pixel, 0, 0)) {
        desktop::postEvent(*scroll);
    }
}

void exitAppSwitcher() {
    postCommand(PressState::up);
}

bool isAppSwitcherCommandHeld() {
    return commandHeld();
}

bool wasCommandPostedDownAt(double timestamp) {
    const CommandHeld& command = commandState();
    return command.downAt && *command.downAt <= timestamp &&
           (!command.upAt || timestamp <= *command.upAt);
}

void releaseHeldAppSwitcherCommand() {
    if (commandHeld())
        postCommand(PressState::up);
}

}  // namespace zoral::engine
