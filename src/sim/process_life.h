#pragma once

// The workspace's share in a process's life, told by the world: the program's own process is an
// accessory application, and every process that goes has its end announced, whatever ended it.

#include "desktop_calls/accessibility.h"

namespace zoral::sim {

struct Process;

class ProcessLife {
public:
    virtual ~ProcessLife() = default;

    // The process (the program's own) is an accessory application.
    virtual void makeAccessory(desktop_calls::ProcessId pid) = 0;
    // Told as the process goes, while its record still stands.
    virtual void announceTermination(const Process& process) = 0;
};

}  // namespace zoral::sim
