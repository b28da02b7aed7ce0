#include "shortcuts/local_event_monitor.h"

#include <utility>

namespace zoral::shortcuts::GlobalShortcuts {

LocalEventMonitor::LocalEventMonitor(desktop_calls::NSEventMask events, Callback callback)
    : events_(events), callback_(std::make_shared<Callback>(std::move(callback))) {}

LocalEventMonitor::~LocalEventMonitor() {
    if (const auto monitor = monitor_.lock())
        desktop_calls::removeMonitor(monitor);
}

LocalEventMonitor& LocalEventMonitor::start() {
    monitor_ = desktop_calls::addLocalMonitorForEvents(
        events_,
        [callback = callback_](const desktop_calls::NSEvent& event) { return (*callback)(event); });
    return *this;
}

}  // namespace zoral::shortcuts::GlobalShortcuts
