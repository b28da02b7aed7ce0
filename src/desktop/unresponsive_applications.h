#pragma once

// The applications the program takes as not answering. An application that lets a call time out
// keeps whoever asks it waiting for the whole messaging time-out, call after call, and on the main
// thread that is the user's input waiting: the event tap's callback, the gestures. So once a call
// to an application times out, the main thread asks it nothing more (its calls fail at once with
// CannotComplete) until it answers again or `holdFor` seconds pass. Meanwhile a check off the main
// thread, on axQueue, asks it again every `checkInterval` seconds: an answer (to the check or to
// any other call) ends the hold at once, another time-out, or a call the system refuses without
// the permission, renews it, and an application that no longer runs is forgotten. So over an
// application that stays hung the main thread waits once, and an application that answers again is
// asked again within a second or so.
//
// Process-wide (a part of the process's state); thread-safe.

#include <cstdint>
#include <memory>
#include <optional>

#include "desktop_calls/accessibility.h"
#include "platform/geometry.h"
#include "platform/thread_safety.h"

namespace zoral::desktop {

class UnresponsiveApplications {
public:
    // Seconds an application stays taken as not answering after its last time-out: longer than
    // a check's round (its interval and its own time-out) with room to spare, so that the checks
    // keep an application that stays hung held without a gap; short enough that, should the
    // checks not come, the program asks again soon (at worst one time-out every few seconds).
    static constexpr double holdFor = 3.0;
    // Seconds from a time-out to the next check; a hang that ends is found out this soon.
    static constexpr double checkInterval = 1.0;
    // Seconds a check waits for its answer.
    static constexpr float checkTimeout = 0.5f;

    UnresponsiveApplications();

    static UnresponsiveApplications& shared();

    // A call to the application waited out its time-out: it is held as not answering, and a check
    // is on its way unless one is already.
    void timedOut(desktop_calls::ProcessId pid);
    // The application answered a call: it is no longer held.
    void answered(desktop_calls::ProcessId pid);
    // Whether the application is held as not answering now.
    bool isUnresponsive(desktop_calls::ProcessId pid) const;
    // Whether any application is (so that the cost of finding whose element a call would reach is
    // paid only then).
    bool any() const;
    // Forgets every application, as a new set of processes begins (the soaks' next world).
    void forgetAll();

private:
    struct State;
    // The state, while the application is held for the chain of checks named.
    static std::shared_ptr<State> stillHolds(const std::weak_ptr<State>& weak,
                                             desktop_calls::ProcessId pid, std::uint64_t checks);
    static void check(const std::weak_ptr<State>& weak, desktop_calls::ProcessId pid,
                      std::uint64_t checks);

    std::shared_ptr<State> state_;
};

// Whether a call that came back with the error (success among them) heard from the application:
// a value, or an error of its own (an attribute it does not support, no value). Not a time-out, a
// refusal of the system without the permission, nor an element that is gone.
bool isAnswer(desktop_calls::ax::Error error);

// The process whose element a hit test at the point (top-left coordinates) asks for it, as the
// window server's list of windows on screen tells without asking any application: the owner of
// the front-most window there, the program's own windows (which let the pointer through) aside,
// or, over a menu bar that no window above it covers, the front application. None over nothing.
std::optional<desktop_calls::ProcessId> hitTestOwner(platform::CGPoint point);

}  // namespace zoral::desktop
