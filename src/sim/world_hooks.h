#pragma once

// What the world asks of the parts of the simulated desktop built on it. Each is defined by the
// part that answers it, so that the world names none of their types; a part made on first use is
// made by the call, as its own accessor would make it.

#include <memory>

#include "desktop_calls/accessibility.h"

namespace zoral::sim {

class Node;
class World;
struct Process;

// The application element of a new process, made and registered by the world (application_node).
std::shared_ptr<Node> makeApplicationNode(World& world, platform::ProcessId pid);
// The system-wide element (system_wide_node).
std::shared_ptr<Node> makeSystemWideNode(World& world);

// The workspace's share in a process's life (workspace).
void announceTermination(World& world, const Process& process);
void makeAccessory(World& world, platform::ProcessId pid);

// What the window server hears of the processes and their top-level elements (window_server).
class ProcessWindows {
public:
    virtual ~ProcessWindows() = default;
    static ProcessWindows& of(World& world);

    virtual void attach(const std::shared_ptr<Node>& node) = 0;
    virtual void detach(const Node& node) = 0;
    virtual void detachProcess(platform::ProcessId pid) = 0;
    // Every window of the process in front of (behind) the other processes' windows of their
    // levels, keeping their own order.
    virtual void orderProcessFront(platform::ProcessId pid) = 0;
    virtual void orderProcessBack(platform::ProcessId pid) = 0;
    // The process changed its place among the others while its windows stayed where they were.
    virtual void processMoved(platform::ProcessId pid) = 0;
};

}  // namespace zoral::sim
