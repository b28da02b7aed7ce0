#pragma once

// What a node tells the world that made it when its children come and go, so that the window
// server learns of each application's windows: the node knows no more of the world than this.

#include <memory>

namespace zoral::sim {

class Node;

class TreeChanges {
public:
    virtual ~TreeChanges() = default;
    virtual void childAttached(const Node& parent, const std::shared_ptr<Node>& child) = 0;
    virtual void childDetached(const Node& parent, const Node& child) = 0;
};

}  // namespace zoral::sim
