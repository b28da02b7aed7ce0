#pragma once

// The owner of one local event monitor (desktop_calls/local_events.h): it starts the monitor, and
// the monitor goes when the owner does. There is no stop: an owner that is done drops its
// LocalEventMonitor. Main thread only.

#include <functional>
#include <memory>
#include <optional>

#include "desktop_calls/local_events.h"

namespace zoral::shortcuts::GlobalShortcuts {

class LocalEventMonitor {
public:
    // Gets each event of the mask: the event to pass on, or none to swallow it.
    using Callback =
        std::function<std::optional<desktop_calls::NSEvent>(const desktop_calls::NSEvent&)>;

    LocalEventMonitor(desktop_calls::NSEventMask events, Callback callback);
    ~LocalEventMonitor();
    LocalEventMonitor(const LocalEventMonitor&) = delete;
    LocalEventMonitor& operator=(const LocalEventMonitor&) = delete;

    // Adds the monitor; returns this owner.
    LocalEventMonitor& start();

    desktop_calls::NSEventMask events() const { return events_; }

private:
    desktop_calls::NSEventMask events_;
    // Shared with the monitor's handler, which may outlive this owner while an event is on its way.
    std::shared_ptr<Callback> callback_;
    // The system holds the monitor; this owner only removes it.
    std::weak_ptr<desktop_calls::EventMonitor> monitor_;
};

}  // namespace zoral::shortcuts::GlobalShortcuts
