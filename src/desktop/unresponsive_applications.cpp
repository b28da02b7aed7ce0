#include "desktop/unresponsive_applications.h"

#include <cstdint>
#include <map>

#include "desktop/ax_vocabulary.h"
#include "desktop/screen.h"
#include "desktop/ui_element.h"
#include "desktop/window.h"
#include "desktop_calls/screens.h"
#include "desktop_calls/workspace.h"
#include "platform/dispatch_time.h"
#include "platform/process_state.h"
#include "platform/scheduler.h"

namespace zoral::desktop {

namespace ax = desktop_calls::ax;

namespace {

// The window server's level of the menu bar: windows of higher levels lie over it.
constexpr std::int64_t mainMenuLayer = 24;

bool isInMenuBar(platform::CGPoint point) {
    const double primaryHeight = primaryDisplayHeight();
    for (const desktop_calls::NSScreen& screen : desktop_calls::NSScreen::screens()) {
        // Bottom-left coordinates: the menu bar is what the visible frame leaves at the top.
        const platform::CGRect& frame = screen.frame();
        const double thickness = frame.maxY() - screen.visibleFrame().maxY();
        if (thickness <= 0)
            continue;
        const platform::CGRect bar{frame.minX(), primaryHeight - frame.maxY(), frame.width(),
                                   thickness};
        if (bar.containsPoint(point))
            return true;
    }
    return false;
}

std::optional<desktop_calls::ProcessId> frontApplication() {
    const auto front = desktop_calls::frontmostApplication();
    return front ? std::optional(front->processIdentifier) : std::nullopt;
}

}  // namespace

struct UnresponsiveApplications::State {
    struct Held {
        // Uptime seconds of the last time-out.
        double since = 0;
        // Names the one chain of checks that serves this hold.
        std::uint64_t checks = 0;
    };

    // Whether the application is still held, for the chain of checks named.
    bool holds(desktop_calls::ProcessId pid, std::uint64_t checks) const ZORAL_REQUIRES(mutex) {
        const auto found = held.find(pid);
        return found != held.end() && found->second.checks == checks;
    }

    mutable platform::Mutex mutex;
    std::map<desktop_calls::ProcessId, Held> held ZORAL_GUARDED_BY(mutex);
    std::uint64_t nextChecks ZORAL_GUARDED_BY(mutex) = 1;
};

UnresponsiveApplications::UnresponsiveApplications() : state_(std::make_shared<State>()) {}

UnresponsiveApplications& UnresponsiveApplications::shared() {
    return platform::processPart<UnresponsiveApplications>();
}

void UnresponsiveApplications::timedOut(desktop_calls::ProcessId pid) {
    std::uint64_t checks = 0;
    {
        const platform::MutexLock lock(state_->mutex);
        State::Held& held = state_->held[pid];
        held.since = platform::uptimeSeconds();
        if (held.checks != 0)
            return;
        checks = held.checks = state_->nextChecks++;
    }
    axQueue().asyncAfter(
        platform::DispatchTime::now() + checkInterval,
        [weak = std::weak_ptr<State>(state_), pid, checks] { check(weak, pid, checks); });
}

void UnresponsiveApplications::answered(desktop_calls::ProcessId pid) {
    const platform::MutexLock lock(state_->mutex);
    state_->held.erase(pid);
}

bool UnresponsiveApplications::isUnresponsive(desktop_calls::ProcessId pid) const {
    const platform::MutexLock lock(state_->mutex);
    const auto found = state_->held.find(pid);
    return found != state_->held.end() && platform::uptimeSeconds() - found->second.since < holdFor;
}

bool UnresponsiveApplications::any() const {
    const platform::MutexLock lock(state_->mutex);
    return !state_->held.empty();
}

void UnresponsiveApplications::forgetAll() {
    const platform::MutexLock lock(state_->mutex);
    state_->held.clear();
}

std::shared_ptr<UnresponsiveApplications::State> UnresponsiveApplications::stillHolds(
    const std::weak_ptr<State>& weak, desktop_calls::ProcessId pid, std::uint64_t checks) {
    auto state = weak.lock();
    if (!state)
        return nullptr;
    const platform::MutexLock lock(state->mutex);
    return state->holds(pid, checks) ? state : nullptr;
}

void UnresponsiveApplications::check(const std::weak_ptr<State>& weak, desktop_calls::ProcessId pid,
                                     std::uint64_t checks) {
    // Answered (or forgotten) meanwhile: nothing to check.
    if (!stillHolds(weak, pid, checks))
        return;
    // Off the main thread: the wait keeps nobody's input waiting.
    const ax::Element application = ax::createApplication(pid);
    bool answers = false;
    bool gone = !application;
    if (application) {
        (void)ax::setMessagingTimeout(application, checkTimeout);
        const auto role = ax::copyAttributeValue(application, platform::rawValue(Attribute::role));
        answers = role.ok() || isAnswer(role.error());
        gone = !role.ok() && role.error() == ax::invalidUIElement;
    }
    const auto state = stillHolds(weak, pid, checks);
    if (!state)
        return;
    {
        const platform::MutexLock lock(state->mutex);
        if (!state->holds(pid, checks))
            return;
        if (answers || gone) {
            // It answers again, or no longer runs: either way there is nothing to wait for.
            state->held.erase(pid);
            return;
        }
        // It let the check time out, or nobody could ask it (the permission is gone): held on.
        state->held[pid].since = platform::uptimeSeconds();
    }
    axQueue().asyncAfter(platform::DispatchTime::now() + checkInterval,
                         [weak, pid, checks] { check(weak, pid, checks); });
}

bool isAnswer(ax::Error error) {
    switch (error) {
        // No answer came, or the system answered for the application: without the permission it
        // asks nobody, and an element that is gone names no one to ask.
        case ax::cannotComplete:
        case ax::apiDisabled:
        case ax::invalidUIElement:
            return false;
        default:
            return true;
    }
}

std::optional<desktop_calls::ProcessId> hitTestOwner(platform::CGPoint point) {
    const desktop_calls::ProcessId self = desktop_calls::currentProcessIdentifier();
    bool menuBarAsked = false;
    for (const OnScreenWindow& window : Window::onScreenWindowsOfEveryLayer()) {
        if (!menuBarAsked && window.layer < mainMenuLayer) {
            menuBarAsked = true;
            if (isInMenuBar(point))
                return frontApplication();
        }
        if (window.ownerPid != self && window.bounds.containsPoint(point))
            return window.ownerPid;
    }
    if (!menuBarAsked && isInMenuBar(point))
        return frontApplication();
    return std::nullopt;
}

}  // namespace zoral::desktop
