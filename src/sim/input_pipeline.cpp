#include "sim/input_pipeline.h"

#include <algorithm>

#include "platform/scheduler.h"
#include "sim/displays.h"
#include "sim/hot_keys.h"
#include "sim/input_devices.h"
#include "sim/window_server.h"
#include "sim/workspace.h"
#include "sim/world.h"

namespace zoral::sim {

namespace {

using desktop_calls::CGEventType;
using desktop_calls::CGMouseButton;

bool isKey(CGEventType type) {
    return type == CGEventType::keyDown || type == CGEventType::keyUp ||
           type == CGEventType::flagsChanged;
}

// The button a mouse event is about, for the events that carry one.
std::optional<CGMouseButton> buttonOf(const desktop_calls::CGEvent& event) {
    switch (event.type) {
        case CGEventType::leftMouseDown:
        case CGEventType::leftMouseUp:
        case CGEventType::leftMouseDragged:
            return CGMouseButton::left;
        case CGEventType::rightMouseDown:
        case CGEventType::rightMouseUp:
        case CGEventType::rightMouseDragged:
            return CGMouseButton::right;
        case CGEventType::otherMouseDown:
        case CGEventType::otherMouseUp:
        case CGEventType::otherMouseDragged:
            return event.mouseButton;
        default:
            return std::nullopt;
    }
}

bool isStatusItem(const Node& window) {
    const ax::Value* subrole = window.stored(ax::attribute::subrole);
    const auto* text = subrole != nullptr ? subrole->getIf<std::string>() : nullptr;
    return window.role() == ax::role::menuBarItem && text != nullptr &&
           *text == ax::subrole::menuExtra;
}

bool isRelease(CGEventType type) {
    return type == CGEventType::leftMouseUp || type == CGEventType::rightMouseUp ||
           type == CGEventType::otherMouseUp;
}

}  // namespace

InputPipeline::InputPipeline(World& world, InputDevices& devices, const Displays& displays,
                             HotKeys& hotKeys, WindowServer& server, Workspace& workspace)
    : world_(world),
      devices_(devices),
      displays_(displays),
      hotKeys_(hotKeys),
      server_(server),
      workspace_(workspace) {
    registerReceivers();
}

InputPipeline& InputPipeline::of(World& world) {
    return world.component<InputPipeline>();
}

desktop_calls::CGEvent InputPipeline::hardwareEvent(desktop_calls::CGEventType type) const {
    desktop_calls::CGEvent event;
    event.type = type;
    event.location = devices_.pointer();
    event.flags = devices_.heldModifierFlags() | desktop_calls::CGEventFlags::maskNonCoalesced;
    event.timestamp = platform::uptimeSeconds();
    return event;
}

void InputPipeline::enterFromHardware(desktop_calls::CGEvent event) {
    enter({.event = std::move(event), .source = InputSource::hardware, .tap = std::nullopt});
}

void InputPipeline::enter(InputEvent input) {
    // The devices' state is the hardware's: it follows an event as the event comes, not when the
    // event gets past the taps. An event that waits behind a tap still busy with another has
    // pressed or let go of its key all the same, and the keyboard's next event carries that.
    if (input.source == InputSource::hardware || input.tap)
        devices_.follow(input.event);
    waiting_.push_back(std::move(input));
    if (passing_)
        return;
    passing_ = true;
    struct Done {
        bool& passing;
        ~Done() { passing = false; }
    } done{passing_};
    while (!waiting_.empty()) {
        InputEvent next = std::move(waiting_.front());
        waiting_.pop_front();
        pass(std::move(next));
    }
}

void InputPipeline::pass(InputEvent input) {
    desktop_calls::CGEvent event = std::move(input.event);
    if (input.source == InputSource::posted && !input.tap) {
        // Posted to one process: it alone sees it, as it was posted.
        if (event.targetPid)
            route(event, event.targetPid);
        return;
    }
    event.targetPid.reset();
    event.unflippedLocation = displays_.flipped(event.location);
    // Events posted after the session's annotations pass the session's taps by.
    if (input.tap != desktop_calls::CGEventTapLocation::annotatedSession) {
        const auto taps = taps_;
        for (const auto& weak : taps) {
            const auto tap = weak.lock();
            if (!tap)
                continue;
            auto passed = tap->filter(event);
            if (!passed)
                return;
            event = std::move(*passed);
        }
    }
    if (input.source == InputSource::hardware &&
        (event.type == CGEventType::keyDown || event.type == CGEventType::keyUp)) {
        if (typed_.size() == keptTypedKeys)
            typed_.pop_front();
        typed_.push_back({platform::uptimeSeconds(), event, input.heldByHands});
    }
    route(event, std::nullopt);
}

void InputPipeline::addTap(const std::shared_ptr<EventTap>& tap, bool atHead) {
    if (atHead) {
        taps_.push_front(tap);
    } else {
        taps_.push_back(tap);
    }
}

void InputPipeline::removeTap(const EventTap& tap) {
    std::erase_if(taps_, [&](const std::weak_ptr<EventTap>& weak) {
        const auto held = weak.lock();
        return !held || held.get() == &tap;
    });
}

void InputPipeline::addSystemKeyHandler(SystemKeyHandler handler) {
    systemKeyHandlers_.push_back(std::move(handler));
}

void InputPipeline::addApplicationKeyHandler(KeyHandler handler) {
    applicationKeyHandlers_.push_back(std::move(handler));
}

void InputPipeline::addPressHandler(Receiver receiver, PressHandler handler) {
    pressHandlers_[receiver].push_back(std::move(handler));
}

void InputPipeline::addTrackingHandler(TrackingHandler handler) {
    trackingHandlers_.push_back(std::move(handler));
}

void InputPipeline::routePressesOf(desktop_calls::ProcessId pid, Receiver receiver) {
    processReceivers_[pid] = receiver;
}

bool InputPipeline::offerToTracking(const desktop_calls::CGEvent& event) {
    const auto handlers = trackingHandlers_;
    for (const auto& handler : handlers) {
        if (handler(world_, event))
            return true;
    }
    return false;
}

void InputPipeline::route(const desktop_calls::CGEvent& event,
                          std::optional<desktop_calls::ProcessId> target) {
    if (isKey(event.type)) {
        routeKey(event, target);
        return;
    }
    const auto button = buttonOf(event);
    if (!button)
        return;
    if (isButtonPress(event.type)) {
        routePress(event, target);
        return;
    }
    const GrabKey key{target, *button};
    const auto found = grabs_.find(key);
    if (found == grabs_.end())
        return;
    // Held here, so that a grab that ends itself lives to the end of its call.
    const std::shared_ptr<PointerGrab> grab = found->second;
    if (isRelease(event.type)) {
        grabs_.erase(found);
        grab->released(event);
    } else {
        grab->dragged(event);
    }
}

void InputPipeline::routeKey(const desktop_calls::CGEvent& event,
                             std::optional<desktop_calls::ProcessId> target) {
    if (!target) {
        if (hotKeys_.offerKeyEvent(event))
            return;
        const auto handlers = systemKeyHandlers_;
        for (const auto& handler : handlers) {
            if (handler(world_, event))
                return;
        }
        if (offerToTracking(event))
            return;
        target = workspace_.frontmost();
        if (!target)
            return;
    }
    const auto handlers = applicationKeyHandlers_;
    for (const auto& handler : handlers) {
        if (handler(world_, event, *target))
            return;
    }
}

void InputPipeline::routePress(const desktop_calls::CGEvent& event,
                               std::optional<desktop_calls::ProcessId> target) {
    const CGMouseButton button = *buttonOf(event);
    // A new press of the button ends what the last one began.
    if (const auto last = grabs_.find(GrabKey{target, button}); last != grabs_.end()) {
        const std::shared_ptr<PointerGrab> ended = last->second;
        grabs_.erase(last);
        ended->ended();
    }
    if (!target && offerToTracking(event)) {
        // The menu takes what follows of the press too.
        grabs_[GrabKey{target, button}] = std::make_shared<PointerGrab>();
        return;
    }
    const auto element = server_.hitTest(event.location, target);
    if (!element)
        return;
    Press press{event, element, server_.windowHolding(*element), element->pid()};
    const auto routed = processReceivers_.find(press.pid);
    const Process* owner = world_.process(press.pid);
    std::vector<Receiver> receivers;
    if ((owner != nullptr && owner->application == element) ||
        (press.window && press.window->role() == ax::role::menuBar)) {
        receivers = {Receiver::menuBar};
    } else if (press.window && isStatusItem(*press.window)) {
        // A status item is the status bar's: pressing it activates nobody.
        receivers = {Receiver::statusBar};
    } else if (routed != processReceivers_.end()) {
        receivers = {routed->second};
    } else {
        receivers = {Receiver::application, Receiver::windowServer};
        // A left press brings the window in front and its application with it; with Command
        // held the window is only dragged, as on the system.
        if (!target && button == CGMouseButton::left &&
            !event.flags.contains(desktop_calls::CGEventFlags::maskCommand) && press.window) {
            workspace_.activateNow(press.pid, false);
            server_.orderFront(*press.window);
        }
    }
    for (const Receiver receiver : receivers) {
        const auto handlers = pressHandlers_[receiver];
        for (const auto& handler : handlers) {
            if (auto grab = handler(world_, press)) {
                grabs_[GrabKey{target, button}] = std::move(grab);
                return;
            }
        }
    }
}

}  // namespace zoral::sim
