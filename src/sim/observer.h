#pragma once

// The simulated accessibility observer: the registrations of one observer of
// one process, and the queue of notifications that its run-loop source
// delivers on the main run loop.

#include <deque>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <tuple>

#include "desktop_calls/accessibility.h"

namespace zoral::sim {

class Node;

class SimObserver : public std::enable_shared_from_this<SimObserver> {
public:
    // Observers are made only through make(), which wires the run-loop source.
    static desktop_calls::ax::ObserverRef make(desktop_calls::ProcessId pid,
                                               desktop_calls::ax::ObserverCallback callback);
    SimObserver(desktop_calls::ProcessId pid, desktop_calls::ax::ObserverCallback callback);
    ~SimObserver();
    SimObserver(const SimObserver&) = delete;
    SimObserver& operator=(const SimObserver&) = delete;

    desktop_calls::ProcessId pid() const { return pid_; }
    const std::shared_ptr<platform::RunLoopSource>& source() const { return source_; }

    desktop_calls::ax::Error add(desktop_calls::ax::Element element, std::string notification,
                                 desktop_calls::ax::ObserverUserData userData);
    desktop_calls::ax::Error remove(desktop_calls::ax::Element element,
                                    const std::string& notification);
    bool isRegistered(desktop_calls::ax::Element element, const std::string& notification) const;
    std::size_t registrationCount() const { return registrations_.size(); }

    // Queues the notification of the element when it is registered on the element or one of its
    // ancestors (lineage: the element first, then its ancestors, as the tree was when the
    // application posted it); the run loop delivers it next.
    void offer(std::span<const desktop_calls::ax::Element> lineage, const std::string& notification,
               const desktop_calls::ax::Info& info);

private:
    struct Registration {
        desktop_calls::ax::Element element;
        std::string notification;
        desktop_calls::ax::ObserverUserData userData;
    };
    struct Pending {
        desktop_calls::ax::Element registeredOn;
        desktop_calls::ax::Element element;
        std::string notification;
        desktop_calls::ax::Info info;
    };

    void deliverPending();
    const Registration* find(desktop_calls::ax::Element element,
                             const std::string& notification) const;

    const desktop_calls::ProcessId pid_;
    desktop_calls::ax::ObserverCallback callback_;
    std::vector<Registration> registrations_;
    std::deque<Pending> pending_;
    std::shared_ptr<platform::RunLoopSource> source_;
};

}  // namespace zoral::sim

namespace zoral::desktop_calls::ax {
// The platform's observer is the simulated one.
class Observer : public sim::SimObserver {
public:
    using sim::SimObserver::SimObserver;
};
}  // namespace zoral::desktop_calls::ax
