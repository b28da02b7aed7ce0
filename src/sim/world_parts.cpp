// Which part of the simulated desktop answers each question that the world, or a part below the
// one that answers, asks without naming who answers. Bound as the world is made; each part is
// made on its first question, as its own accessor would make it.

#include "sim/application_node.h"
#include "sim/display_removal.h"
#include "sim/process_elements.h"
#include "sim/process_life.h"
#include "sim/process_windows.h"
#include "sim/system_wide_node.h"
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
    bind<ProcessElements, ElementKinds>();
    bind<ProcessLife, Workspace>();
    bind<ProcessWindows, WindowServer>();
    // The windows move when displays go, and the spaces follow them.
    bind<DisplayRemoval, WindowServer>();
}

}  // namespace zoral::sim
