#pragma once

// How long the main queue could not serve anything (a callback of the event tap among others): a
// beat every hundredth of a second of virtual time, and the time each beat came late. Measures
// from its making to its end; the main queue's own work that takes no time adds nothing.

#include <memory>

#include "platform/dispatch.h"
#include "platform/scheduler.h"

namespace zoral::engine::testing {

class MainQueueBlockedTime {
public:
    static constexpr double beat = 0.01;

    MainQueueBlockedTime() : state_(std::make_shared<State>()) {
        state_->last = platform::uptimeSeconds();
        next(state_);
    }
    ~MainQueueBlockedTime() { state_->stopped = true; }
    MainQueueBlockedTime(const MainQueueBlockedTime&) = delete;
    MainQueueBlockedTime& operator=(const MainQueueBlockedTime&) = delete;

    double seconds() const { return state_->blocked; }

private:
    struct State {
        double last = 0;
        double blocked = 0;
        bool stopped = false;
    };
    static void next(const std::shared_ptr<State>& state) {
        platform::DispatchQueue::main().asyncAfter(platform::DispatchTime::now() + beat, [state] {
            if (state->stopped)
                return;
            const double now = platform::uptimeSeconds();
            // Late by less than a beat is the clock's rounding, not a wait.
            if (now - state->last - beat > beat / 2)
                state->blocked += now - state->last - beat;
            state->last = now;
            next(state);
        });
    }

    std::shared_ptr<State> state_;
};

}  // namespace zoral::engine::testing
