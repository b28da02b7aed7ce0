#pragma once

// The kinds of element the world makes for its processes and for the system, which compute what
// they answer from the parts above the world: the world makes and registers each through this.

#include <memory>

#include "desktop_calls/accessibility.h"

namespace zoral::sim {

class Node;

class ProcessElements {
public:
    virtual ~ProcessElements() = default;

    // The application element of a process.
    virtual std::shared_ptr<Node> makeApplication(desktop_calls::ProcessId pid) = 0;
    // The system-wide element.
    virtual std::shared_ptr<Node> makeSystemWide() = 0;
};

}  // namespace zoral::sim
