#pragma once

// The toolkit's events (input from a window system, posted layout and paint requests, the
// toolkit's timers) are delivered as work of the program's main queue, so the program's scheduler
// stays the one clock. Tests deliver what they need at once. On the machine's clock, the main run
// loop waits in the toolkit's event dispatcher, which wakes for the window system's events and
// for the program's own work and deadlines alike: nothing polls.
//
// Main thread only, but for `wake`.

#include <chrono>
#include <memory>
#include <optional>

#include "platform/run_loop.h"

namespace zoral::ui {

// Delivers the toolkit's pending events now, without waiting for more.
void processToolkitEvents();

// While it lives, the current scheduler's main run loop waits with the toolkit on the machine's
// clock. It goes before the scheduler.
class ToolkitEventLoop final : public platform::RunLoopWaiter {
public:
    ToolkitEventLoop();
    ~ToolkitEventLoop() override;
    ToolkitEventLoop(const ToolkitEventLoop&) = delete;
    ToolkitEventLoop& operator=(const ToolkitEventLoop&) = delete;

    void wait(std::optional<std::chrono::nanoseconds> timeout) override;
    void wake() override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace zoral::ui
