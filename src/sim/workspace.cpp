// The platform's workspace calls, answered from the simulated world's processes.

#include "sim/workspace.h"

#include <functional>
#include <string>
#include <utility>

#include "platform/dispatch.h"
#include "platform/process_state.h"
#include "sim/timing.h"

namespace zoral::sim {

namespace {
std::optional<std::string> nonEmpty(const std::string& text) {
    return text.empty() ? std::nullopt : std::optional(text);
}
}  // namespace

ApplicationInfo Workspace::infoOf(desktop_calls::ProcessId pid) const {
    auto found = infos_.find(pid);
    return found == infos_.end() ? ApplicationInfo{} : found->second;
}

bool Workspace::isHidden(desktop_calls::ProcessId pid) const {
    auto found = infos_.find(pid);
    return found != infos_.end() && found->second.hidden;
}

std::vector<WorkspaceRequest> Workspace::requests() const {
    return journal_.recordsOf<WorkspaceRequest>();
}

void Workspace::record(WorkspaceRequest request) {
    journal_.record(request);
}

std::optional<desktop_calls::ProcessId> Workspace::frontmost() const {
    for (desktop_calls::ProcessId pid : world_.processIds()) {
        const auto found = infos_.find(pid);
        if (found == infos_.end() ||
            (found->second.activationPolicy == desktop_calls::ActivationPolicy::regular &&
             !found->second.hidden)) {
            return pid;
        }
    }
    return std::nullopt;
}

std::optional<std::string> Workspace::bundleIdentifierAt(std::string_view url) const {
    if (auto found = bundles_.find(url); found != bundles_.end())
        return found->second;
    return std::nullopt;
}

std::optional<desktop_calls::ProcessId> Workspace::processWithBundleURL(
    std::string_view url) const {
    for (desktop_calls::ProcessId pid : world_.processIds()) {
        if (infoOf(pid).bundleURL == url)
            return pid;
    }
    return std::nullopt;
}

void Workspace::activateNow(desktop_calls::ProcessId pid, bool allWindows) {
    if (world_.process(pid) == nullptr)
        return;
    setHidden(pid, false);
    const auto before = frontmost();
    world_.bringToFront(pid, allWindows);
    if (before != frontmost()) {
        world_.postNotification(*world_.process(pid)->application,
                                ax::notification::applicationActivated);
    }
}

void Workspace::setHidden(desktop_calls::ProcessId pid, bool hidden) {
    Process* process = world_.process(pid);
    if (process == nullptr || info(pid).hidden == hidden)
        return;
    info(pid).hidden = hidden;
    world_.postNotification(*process->application, hidden ? ax::notification::applicationHidden
                                                          : ax::notification::applicationShown);
}

void Workspace::requestHidden(desktop_calls::ProcessId pid, bool hidden) {
    platform::DispatchQueue::main().asyncAfter(platform::DispatchTime::now() + timing_.hide,
                                               [weakWorld = world_.weak(), pid, hidden] {
                                                   if (const auto owner = weakWorld.lock())
                                                       workspace(*owner).setHidden(pid, hidden);
                                               });
}

void Workspace::makeAccessory(desktop_calls::ProcessId pid) {
    info(pid).activationPolicy = desktop_calls::ActivationPolicy::accessory;
}

void Workspace::announceTermination(const Process& process) {
    platform::DispatchQueue::main().async(
        [weakWorld = world_.weak(), application = record(process)] {
            if (weakWorld.expired())
                return;
            desktop_calls::workspaceNotificationCenter().post(
                std::string(desktop_calls::workspaceDidTerminateApplicationNotification), nullptr,
                {{std::string(desktop_calls::workspaceApplicationKey), application}});
        });
}

desktop_calls::RunningApplication Workspace::record(const Process& process) const {
    const ApplicationInfo info = infoOf(process.pid);
    return desktop_calls::RunningApplication{
        .processIdentifier = process.pid,
        .bundleIdentifier = nonEmpty(process.bundleIdentifier),
        .bundleURL = info.bundleURL,
        .localizedName = nonEmpty(process.name),
        .activationPolicy = info.activationPolicy,
        .active = frontmost() == process.pid,
        .hidden = info.hidden,
    };
}

}  // namespace zoral::sim

namespace zoral::desktop_calls {

using sim::World;

std::optional<RunningApplication> runningApplicationWithProcessIdentifier(ProcessId pid) {
    World& world = World::current();
    const sim::Process* process = world.process(pid);
    if (process == nullptr)
        return std::nullopt;
    return sim::workspace(world).record(*process);
}

namespace {

struct WorkspaceCenter {
    platform::NotificationCenter center;
};

}  // namespace

platform::NotificationCenter& workspaceNotificationCenter() {
    return platform::processPart<WorkspaceCenter>().center;
}

ProcessId currentProcessIdentifier() {
    return World::current().programProcess().pid;
}

std::optional<RunningApplication> frontmostApplication() {
    World& world = World::current();
    const auto pid = sim::workspace(world).frontmost();
    return pid ? runningApplicationWithProcessIdentifier(*pid) : std::nullopt;
}

std::vector<RunningApplication> runningApplications() {
    World& world = World::current();
    std::vector<RunningApplication> records;
    for (ProcessId pid : world.processIds())
        records.push_back(sim::workspace(world).record(*world.process(pid)));
    return records;
}

std::vector<RunningApplication> runningApplicationsWithBundleIdentifier(
    std::string_view bundleIdentifier) {
    std::vector<RunningApplication> records = runningApplications();
    std::erase_if(records, [&](const RunningApplication& record) {
        return record.bundleIdentifier != bundleIdentifier;
    });
    return records;
}

namespace {

// Records the request and, when the process is there, runs its effect after the delay.
bool request(sim::WorkspaceRequest::Kind kind, const RunningApplication& application,
             ApplicationActivationOptions options, double delay,
             std::function<void(World&, sim::Workspace&, ProcessId)> effect) {
    World& world = World::current();
    const ProcessId pid = application.processIdentifier;
    sim::workspace(world).record(
        {kind, pid, options, platform::DispatchTime::now().uptimeSeconds()});
    if (world.process(pid) == nullptr)
        return false;
    // The effect belongs to this world: it does nothing once the world is gone.
    platform::DispatchQueue::main().asyncAfter(
        platform::DispatchTime::now() + delay,
        [weakWorld = world.weak(), pid, effect = std::move(effect)] {
            const auto owner = weakWorld.lock();
            if (owner && owner->process(pid) != nullptr)
                effect(*owner, sim::workspace(*owner), pid);
        });
    return true;
}

}  // namespace

std::optional<std::string> bundleIdentifierOfBundleAt(std::string_view fileURL) {
    World& world = World::current();
    sim::Workspace& workspace = sim::workspace(world);
    if (auto identifier = workspace.bundleIdentifierAt(fileURL))
        return identifier;
    // A running application's bundle is on disk too.
    if (auto pid = workspace.processWithBundleURL(fileURL)) {
        const sim::Process* process = world.process(*pid);
        if (process != nullptr && !process->bundleIdentifier.empty())
            return process->bundleIdentifier;
    }
    return std::nullopt;
}

bool activate(const RunningApplication& application, ApplicationActivationOptions options) {
    const double delay = World::current().component<sim::Timing>().activation;
    return request(
        sim::WorkspaceRequest::Kind::activate, application, options, delay,
        [](World&, sim::Workspace& workspace, ProcessId pid) { workspace.activateNow(pid); });
}

bool hide(const RunningApplication& application) {
    const double delay = World::current().component<sim::Timing>().hide;
    return request(
        sim::WorkspaceRequest::Kind::hide, application, {}, delay,
        [](World&, sim::Workspace& workspace, ProcessId pid) { workspace.setHidden(pid, true); });
}

bool unhide(const RunningApplication& application) {
    const double delay = World::current().component<sim::Timing>().hide;
    return request(
        sim::WorkspaceRequest::Kind::unhide, application, {}, delay,
        [](World&, sim::Workspace& workspace, ProcessId pid) { workspace.setHidden(pid, false); });
}

bool terminate(const RunningApplication& application) {
    const double delay = World::current().component<sim::Timing>().termination;
    return request(sim::WorkspaceRequest::Kind::terminate, application, {}, delay,
                   [](World& world, sim::Workspace& workspace, ProcessId pid) {
                       if (!workspace.infoOf(pid).refusesTermination)
                           world.removeProcess(pid);
                   });
}

bool isTerminated(const RunningApplication& application) {
    return World::current().process(application.processIdentifier) == nullptr;
}

}  // namespace zoral::desktop_calls
