#include "sim/keyboard_effects.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "desktop_calls/key_codes.h"
#include "sim/application_node.h"
#include "sim/input_pipeline.h"
#include "sim/window_node.h"
#include "sim/workspace.h"
#include "sim/world.h"

namespace zoral::sim {

namespace {

using desktop_calls::CGEventFlags;
using desktop_calls::CGEventType;

// The switcher's state while Command is held after a Tab.
struct Switcher {
    std::optional<std::size_t> selection;
};

std::vector<desktop_calls::ProcessId> switchableApplications(World& world) {
    std::vector<desktop_calls::ProcessId> result;
    const Workspace& apps = workspace(world);
    for (desktop_calls::ProcessId pid : world.processIds()) {
        if (apps.infoOf(pid).activationPolicy == desktop_calls::ActivationPolicy::regular)
            result.push_back(pid);
    }
    return result;
}

bool switcher(World& world, const desktop_calls::CGEvent& event) {
    Switcher& state = world.component<Switcher>();
    const bool command = event.flags.contains(CGEventFlags::maskCommand);
    if (state.selection && !command &&
        (event.type == CGEventType::flagsChanged || event.type == CGEventType::keyUp)) {
        // Command released: the selection comes to the front; the release goes on.
        const auto candidates = switchableApplications(world);
        if (*state.selection < candidates.size())
            workspace(world).activateNow(candidates[*state.selection]);
        state.selection.reset();
        return false;
    }
    if (event.type != CGEventType::keyDown || !command ||
        event.keyCode != desktop_calls::virtualKey::tab) {
        return false;
    }
    const auto candidates = switchableApplications(world);
    if (candidates.empty())
        return true;
    const std::size_t count = candidates.size();
    const bool backwards = event.flags.contains(CGEventFlags::maskShift);
    const std::size_t current = state.selection.value_or(0);
    state.selection = backwards ? (current + count - 1) % count : (current + 1) % count;
    return true;
}

bool applicationShortcut(World& world, const desktop_calls::CGEvent& event,
                         desktop_calls::ProcessId target) {
    if (event.type != CGEventType::keyDown || !event.flags.contains(CGEventFlags::maskCommand))
        return false;
    const Process* process = world.process(target);
    if (process == nullptr)
        return false;
    auto application = std::dynamic_pointer_cast<ApplicationNode>(process->application);
    if (event.keyCode == desktop_calls::virtualKey::ansiH &&
        event.flags.contains(CGEventFlags::maskAlternate)) {
        // Option-Command-H: the application hides every other one and stays.
        for (desktop_calls::ProcessId other : switchableApplications(world)) {
            if (other != target)
                workspace(world).requestHidden(other, true);
        }
    } else if (event.keyCode == desktop_calls::virtualKey::ansiH) {
        workspace(world).requestHidden(target, true);
    } else if (event.keyCode == desktop_calls::virtualKey::ansiW) {
        if (application) {
            if (auto main = application->mainWindow())
                main->close();
        }
    } else if (event.keyCode == desktop_calls::virtualKey::ansiN) {
        if (application)
            application->openWindow();
    } else {
        return false;
    }
    return true;
}

}  // namespace

void registerKeyboardEffects(InputPipeline& pipeline) {
    pipeline.addSystemKeyHandler(switcher);
    pipeline.addApplicationKeyHandler(applicationShortcut);
}

}  // namespace zoral::sim
