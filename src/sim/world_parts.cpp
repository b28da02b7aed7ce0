// Which part of the simulated desktop answers each question that the world, or a part below the
// one that answers, asks without naming who answers; and what the window server, the spaces, the
// windows and the application elements are handed as they are made. Bound as the world is made;
// each part is made on its first use, the parts it is handed first.

#include <memory>

#include "sim/alerts.h"
#include "sim/application_node.h"
#include "sim/cursor.h"
#include "sim/display_removal.h"
#include "sim/displays.h"
#include "sim/enhanced_interface.h"
#include "sim/event_taps.h"
#include "sim/gone_displays.h"
#include "sim/hands.h"
#include "sim/hot_keys.h"
#include "sim/input_devices.h"
#include "sim/input_pipeline.h"
#include "sim/journal.h"
#include "sim/local_event_monitors.h"
#include "sim/menu_bar.h"
#include "sim/minimized_windows.h"
#include "sim/process_elements.h"
#include "sim/process_life.h"
#include "sim/process_windows.h"
#include "sim/program_windows.h"
#include "sim/space_layout.h"
#include "sim/spaces.h"
#include "sim/status_bar.h"
#include "sim/system_commands.h"
#include "sim/system_wide_node.h"
#include "sim/tabs.h"
#include "sim/timing.h"
#include "sim/window_node.h"
#include "sim/window_server.h"
#include "sim/workspace.h"
#include "sim/world.h"

namespace zoral::sim {

namespace {

// The application element of each process and the system-wide element, as the world registers
// them.
class ElementKinds final : public ProcessElements {
public:
    explicit ElementKinds(World& world) : world_(world) {}

    std::shared_ptr<Node> makeApplication(desktop_calls::ProcessId pid) override {
        return world_.makeNode<ApplicationNode>(pid);
    }
    std::shared_ptr<Node> makeSystemWide() override {
        return world_.makeNode<SystemWideNode>(World::systemWidePid);
    }

private:
    World& world_;
};

}  // namespace

void World::bindParts() {
    // Who is handed what: each part the parts it uses, below it.
    makeWith<InputDevices, Journal, Displays>();
    makeWith<Workspace, Journal, Timing>();
    makeWith<EnhancedInterface, Journal>();
    makeWith<DisplayPower, Journal>();
    makeWith<Alerts, Journal>();
    makeWith<Cursor, Workspace>();
    makeWith<WindowServer, Displays, Workspace, SpaceLayout>();
    makeWith<Spaces, SpaceLayout, WindowServer, Displays, Workspace>();
    makeWith<GoneDisplays, WindowServer, Spaces>();
    makeWith<WindowSurroundings, WindowServer, Spaces, Displays, Timing, MinimizedWindows>();
    makeWith<ApplicationSurroundings, WindowServer, Workspace, EnhancedInterface, Displays>();
    makeWith<InputPipeline, InputDevices, Displays, HotKeys, WindowServer, Workspace>();
    makeWith<EventTaps, InputPipeline>();
    makeWith<MenuBar, WindowServer, Displays, InputDevices>();
    makeWith<SystemStatusBar, MenuBar, WindowServer, Displays, LocalEventMonitors>();
    makeWith<Hands, InputPipeline, InputDevices, SystemStatusBar>();
    makeWith<ProgramWindows, WindowServer, Displays>();
    makeWith<Tabs, WindowServer>();

    bind<ProcessElements, ElementKinds>();
    bind<ProcessLife, Workspace>();
    bind<ProcessWindows, WindowServer>();
    // The windows move when displays go, and the spaces follow them.
    bind<DisplayRemoval, GoneDisplays>();
}

}  // namespace zoral::sim
