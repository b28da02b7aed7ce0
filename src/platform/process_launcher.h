#pragma once

// Starting a program as a process of its own, without a shell: the executable is given its
// arguments as they are, so no character of a path or an argument is ever interpreted. The
// program may ask for the start to wait a moment. The call returns at once and reports nothing.
//
// `launchProcess`, the system's call as the program makes it, is one of the desktop calls
// (desktop_calls/launch_process.h). `startProcessAfterExit` is the machine's own: it really starts
// the process, and the simulated desktop calls it where the program runs on the machine's clock.

#include <string>
#include <vector>

namespace zoral::platform {

struct ProcessLaunch {
    std::string executable;
    std::vector<std::string> arguments;
    // Seconds between the request and the start; the start waits besides until the requesting
    // process has ended, so that a program that starts itself again has let go of what it held
    // (its lock, its files) when the new one starts.
    double delay = 0;

    friend bool operator==(const ProcessLaunch&, const ProcessLaunch&) = default;
};

// Starts the process in a session of its own, with this process's environment, working directory
// and standard streams, once the delay has passed and this process has ended, however it ends.
// False when nothing could be made to wait for the start; an executable that cannot run fails
// later, without a word, as the system's start does.
bool startProcessAfterExit(const ProcessLaunch& launch);

}  // namespace zoral::platform
