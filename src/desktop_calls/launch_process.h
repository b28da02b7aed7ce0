#pragma once

// Starting a program as a process of its own, as the system's call does it: the program's own
// start (platform/process_launcher.h) describes the process; the simulated desktop (sim/) defines
// the call, and starts the process for real where the program runs on the machine's clock.

#include "platform/process_launcher.h"

namespace zoral::desktop_calls {

void launchProcess(const platform::ProcessLaunch& launch);

}  // namespace zoral::desktop_calls
