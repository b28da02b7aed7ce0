#pragma once

// One session event tap with its run-loop source on the main run loop, as the core uses it. The
// handler decides for every tapped event: the event to deliver it, nothing to swallow it. When the
// system disables the tap (time-out or user input) the tap logs the interruption, enables itself
// again and tells its owner. Made on the main thread; invalidated by its owner, or else when it is
// released, once.

#include <functional>
#include <memory>
#include <optional>

#include "desktop_calls/event_tap.h"
#include "desktop_calls/events.h"
#include "platform/run_loop.h"

namespace zoral::engine {

class Tap : public std::enable_shared_from_this<Tap> {
protected:
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    using Handler = std::function<std::optional<desktop_calls::CGEvent>(
        desktop_calls::NSEventType type, const desktop_calls::CGEvent& event)>;

    // Creates the tap at the session's chain and serves it on the current run loop in the common
    // modes; none when the tap or its source cannot be made. `reenabled` runs after the tap was
    // enabled again following a disabling by the system.
    static std::shared_ptr<Tap> make(desktop_calls::CGEventTapOptions options,
                                     desktop_calls::CGEventTapPlacement placement,
                                     desktop_calls::CGEventMask mask, Handler handler,
                                     std::function<void()> reenabled = {});

    Tap(Passkey, Handler handler, std::function<void()> reenabled);
    virtual ~Tap();
    Tap(const Tap&) = delete;
    Tap& operator=(const Tap&) = delete;

    desktop_calls::CFMachPortRef port() const { return tap_; }

    // Takes the source off the run loop and invalidates the port; logs "CGEventTap: invalidated".
    // Once: a tap invalidated already stays silent.
    virtual void invalidate();

    // The callback: re-enables the tap after the system disabled it, else asks the handler.
    std::optional<desktop_calls::CGEvent> handleEvent(desktop_calls::CGEventType type,
                                                      const desktop_calls::CGEvent& event);

private:
    std::optional<desktop_calls::CGEvent> internalHandler(desktop_calls::CGEventType type,
                                                          const desktop_calls::CGEvent& event);

    Handler handler_;
    std::function<void()> reenabled_;
    desktop_calls::CFMachPortRef tap_;
    std::shared_ptr<platform::RunLoopSource> source_;
    int handling_ = 0;
    bool released_ = false;
    bool invalidated_ = false;
};

}  // namespace zoral::engine
