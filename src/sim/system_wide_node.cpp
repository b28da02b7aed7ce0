#include "sim/system_wide_node.h"

#include "sim/workspace.h"
#include "sim/world.h"
#include "sim/world_hooks.h"

namespace zoral::sim {

std::shared_ptr<Node> makeSystemWideNode(World& world) {
    return world.makeNode<SystemWideNode>(World::systemWidePid);
}

ax::Result<ax::Value> SystemWideNode::read(World& world, std::string_view attribute) const {
    if (attribute == ax::attribute::focusedApplication && stored(attribute) == nullptr) {
        const auto active = workspace(world).frontmost(world);
        const Process* process = active ? world.process(*active) : nullptr;
        if (process == nullptr)
            return ax::noValue;
        return ax::Value(process->application->element());
    }
    return Node::read(world, attribute);
}

std::vector<std::string> SystemWideNode::attributeNames() const {
    auto names = Node::attributeNames();
    names.emplace_back(ax::attribute::focusedApplication);
    return names;
}

}  // namespace zoral::sim
