#pragma once

// What the simulated workspace knows of each process beyond the world's process record: its
// bundle's location, its activation policy and whether it is hidden. The active application is
// the front-most process that is a regular application and not hidden.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop_calls/workspace.h"
#include "sim/journal.h"
#include "sim/process_life.h"
#include "sim/world.h"

namespace zoral::sim {

struct Timing;

struct ApplicationInfo {
    std::optional<std::string> bundleURL;
    desktop_calls::ActivationPolicy activationPolicy = desktop_calls::ActivationPolicy::regular;
    bool hidden = false;
    // Answers a termination request by staying.
    bool refusesTermination = false;
};

// A component of the world: workspace(world).
class Workspace final : public ProcessLife {
public:
    Workspace(World& world, Journal& journal, const Timing& timing)
        : world_(world), journal_(journal), timing_(timing) {}
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // The process's information, made with the defaults on first use.
    ApplicationInfo& info(desktop_calls::ProcessId pid) { return infos_[pid]; }
    ApplicationInfo infoOf(desktop_calls::ProcessId pid) const;
    bool isHidden(desktop_calls::ProcessId pid) const;

    std::optional<desktop_calls::ProcessId> frontmost() const;

    // Brings the process in front (unhiding it), as an activation does once it has happened:
    // with all its windows, or (as a click on one of them does) with none but the clicked one.
    void activateNow(desktop_calls::ProcessId pid, bool allWindows = true);
    // Hides or shows the process at once: what a world starts with, or a test sets up.
    void setHidden(desktop_calls::ProcessId pid, bool hidden);
    // Hides or shows it as the system does, after the world's latency for it.
    void requestHidden(desktop_calls::ProcessId pid, bool hidden);

    // --- ProcessLife
    // The process is an accessory application: never the active one.
    void makeAccessory(desktop_calls::ProcessId pid) override;
    // The workspace's announcement that the process has ended, on the main queue's next turn; the
    // world calls it as the process goes, whatever ended it.
    void announceTermination(const Process& process) override;

    // Bundles on disk, running or not: URL to bundle identifier.
    void installBundle(std::string url, std::string bundleIdentifier) {
        bundles_[std::move(url)] = std::move(bundleIdentifier);
    }
    std::optional<std::string> bundleIdentifierAt(std::string_view url) const;
    const std::map<std::string, std::string, std::less<>>& bundles() const { return bundles_; }
    std::optional<desktop_calls::ProcessId> processWithBundleURL(std::string_view url) const;

    // The requests the program made, from the world's journal.
    std::vector<WorkspaceRequest> requests() const;
    void record(WorkspaceRequest request);
    desktop_calls::RunningApplication record(const Process& process) const;

private:
    World& world_;
    Journal& journal_;
    const Timing& timing_;
    std::map<desktop_calls::ProcessId, ApplicationInfo> infos_;
    std::map<std::string, std::string, std::less<>> bundles_;
};

inline Workspace& workspace(World& world) {
    return world.component<Workspace>();
}

}  // namespace zoral::sim
