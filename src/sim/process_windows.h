#pragma once

// What the window server hears of the processes and their top-level elements from the world, as
// a process's application gains and loses children and the process moves among the others: the
// world knows no more of the window server than this.

#include <memory>

#include "desktop_calls/accessibility.h"

namespace zoral::sim {

class Node;

class ProcessWindows {
public:
    virtual ~ProcessWindows() = default;

    virtual void attach(const std::shared_ptr<Node>& node) = 0;
    virtual void detach(const Node& node) = 0;
    virtual void detachProcess(desktop_calls::ProcessId pid) = 0;
    // Every window of the process in front of (behind) the other processes' windows of their
    // levels, keeping their own order.
    virtual void orderProcessFront(desktop_calls::ProcessId pid) = 0;
    virtual void orderProcessBack(desktop_calls::ProcessId pid) = 0;
    // The process changed its place among the others while its windows stayed where they were.
    virtual void processMoved(desktop_calls::ProcessId pid) = 0;
};

}  // namespace zoral::sim
