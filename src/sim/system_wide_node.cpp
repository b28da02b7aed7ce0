#include "sim/system_wide_node.h"

#include "sim/workspace.h"
#include "sim/world.h"

namespace zoral::sim {

ax::Result<ax::Value> SystemWideNode::read(std::string_view attribute) const {
    const auto owner = world();
    if (!owner)
        return ax::invalidUIElement;
    if (attribute == ax::attribute::focusedApplication && stored(attribute) == nullptr) {
        const auto active = workspace(*owner).frontmost();
        const Process* process = active ? owner->process(*active) : nullptr;
        if (process == nullptr)
            return ax::noValue;
        return ax::Value(process->application->element());
    }
    return Node::read(attribute);
}

std::vector<std::string> SystemWideNode::attributeNames() const {
    auto names = Node::attributeNames();
    names.emplace_back(ax::attribute::focusedApplication);
    return names;
}

}  // namespace zoral::sim
