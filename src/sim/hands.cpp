#include "sim/hands.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "desktop_calls/key_codes.h"
#include "platform/scheduler.h"
#include "sim/input_devices.h"
#include "sim/input_pipeline.h"
#include "sim/status_bar.h"
#include "sim/window_drags.h"
#include "sim/window_node.h"
#include "sim/window_server.h"
#include "sim/world.h"

namespace zoral::sim {

namespace {

using desktop_calls::CGEvent;
using desktop_calls::CGEventFlags;
using desktop_calls::CGEventType;
using desktop_calls::CGMouseButton;
using desktop_calls::NSEventPhase;
using desktop_calls::NSTouchPhase;
using platform::CGPoint;

std::uint64_t bit(CGMouseButton button) {
    return std::uint64_t{1} << (static_cast<std::uint32_t>(button) & 63U);
}

CGPoint along(CGPoint start, CGPoint delta, double fraction) {
    return {start.x + delta.x * fraction, start.y + delta.y * fraction};
}

}  // namespace

Hands::Hands(World& world, InputPipeline& pipeline, InputDevices& devices,
             SystemStatusBar& statusBar)
    : world_(world), pipeline_(pipeline), devices_(devices), statusBar_(statusBar), queue_("HID") {}

void Hands::setHeldModifiers(CGEventFlags flags) {
    held_ = flags & modifierKeyFlags;
}

Hands& Hands::of(World& world) {
    return world.component<Hands>();
}

CGEvent Hands::make(CGEventType type) const {
    return pipeline_.hardwareEvent(type);
}

void Hands::enter(CGEvent event) {
    pipeline_.enter({.event = std::move(event),
                     .source = InputSource::hardware,
                     .tap = std::nullopt,
                     .heldByHands = held_});
}

void Hands::later(double delay, std::function<void(Hands&)> step) {
    if (delay <= 0) {
        step(*this);
        return;
    }
    queue(delay, std::move(step));
}

void Hands::queue(double delay, std::function<void(Hands&)> step) {
    ++stepsToCome_;
    queue_.asyncAfter(platform::DispatchTime::now() + std::max(delay, 0.0),
                      [&hands = *this, weakWorld = world_.weak(), step = std::move(step)] {
                          // The hands are the world's: while it lives, so do they.
                          const auto world = weakWorld.lock();
                          if (!world)
                              return;
                          --hands.stepsToCome_;
                          step(hands);
                      });
}

void Hands::movePointer(CGPoint location) {
    const std::uint64_t held = devices_.pressedMouseButtons();
    CGEventType type = CGEventType::mouseMoved;
    CGMouseButton button = CGMouseButton::left;
    if ((held & bit(CGMouseButton::left)) != 0) {
        type = CGEventType::leftMouseDragged;
    } else if ((held & bit(CGMouseButton::right)) != 0) {
        type = CGEventType::rightMouseDragged;
        button = CGMouseButton::right;
    } else if (held != 0) {
        type = CGEventType::otherMouseDragged;
        button = static_cast<CGMouseButton>(std::countr_zero(held));
    }
    CGEvent event = make(type);
    event.location = location;
    event.mouseButton = button;
    enter(std::move(event));
}

void Hands::pressButton(CGMouseButton button) {
    changeButton(button, true);
}

void Hands::releaseButton(CGMouseButton button) {
    changeButton(button, false);
}

void Hands::changeButton(CGMouseButton button, bool down) {
    const CGEventType type = button == CGMouseButton::left
                                 ? (down ? CGEventType::leftMouseDown : CGEventType::leftMouseUp)
                             : button == CGMouseButton::right
                                 ? (down ? CGEventType::rightMouseDown : CGEventType::rightMouseUp)
                                 : (down ? CGEventType::otherMouseDown : CGEventType::otherMouseUp);
    CGEvent event = make(type);
    event.mouseButton = button;
    enter(std::move(event));
}

void Hands::changeModifier(const ModifierKeyPair& key, bool down, bool rightHand) {
    CGEventFlags held = devices_.heldModifierFlags();
    // A key comes up on the hand that holds it.
    const bool right = down ? rightHand : !key.rightBit.isEmpty() && held.contains(key.rightBit);
    const CGEventFlags deviceBit = right ? key.rightBit : key.leftBit;
    held = down ? held | key.flag | deviceBit : held & ~(key.flag | key.leftBit | key.rightBit);
    CGEvent event = make(CGEventType::flagsChanged);
    event.keyCode = right ? key.right : key.left;
    event.flags = held | CGEventFlags::maskNonCoalesced;
    enter(std::move(event));
}

void Hands::holdModifiers(CGEventFlags flags, bool rightHand) {
    // The hands let go only of the keys they hold: one the program holds down (the app switcher's
    // Command) is no hand's to lift.
    const CGEventFlags ownKeys = held_;
    held_ = flags & modifierKeyFlags;
    for (auto key = modifierKeyPairs.rbegin(); key != modifierKeyPairs.rend(); ++key) {
        const bool held = devices_.heldModifierFlags().contains(key->flag);
        if (held && ownKeys.contains(key->flag) && !flags.contains(key->flag))
            changeModifier(*key, false, rightHand);
    }
    for (const ModifierKeyPair& key : modifierKeyPairs) {
        const bool held = devices_.heldModifierFlags().contains(key.flag);
        if (!held && flags.contains(key.flag))
            changeModifier(key, true, rightHand);
    }
}

void Hands::releaseModifiers(CGEventFlags flags) {
    held_ = held_ & ~flags;
    for (auto key = modifierKeyPairs.rbegin(); key != modifierKeyPairs.rend(); ++key) {
        if (flags.contains(key->flag) && devices_.heldModifierFlags().contains(key->flag))
            changeModifier(*key, false, false);
    }
}

void Hands::keyDown(desktop_calls::CGKeyCode code, bool repeat) {
    CGEvent event = make(CGEventType::keyDown);
    event.keyCode = code;
    event.autorepeat = repeat;
    enter(std::move(event));
}

void Hands::keyUp(desktop_calls::CGKeyCode code) {
    CGEvent event = make(CGEventType::keyUp);
    event.keyCode = code;
    enter(std::move(event));
}

void Hands::pressKey(desktop_calls::CGKeyCode code) {
    keyDown(code);
    keyUp(code);
}

void Hands::scroll(CGPoint delta, NSEventPhase phase, NSEventPhase momentumPhase) {
    CGEvent event = make(CGEventType::scrollWheel);
    event.scrollingDeltaX = delta.x;
    event.scrollingDeltaY = delta.y;
    event.scrollDeltaAxis1 = static_cast<std::int32_t>(delta.y);
    event.scrollDeltaAxis2 = static_cast<std::int32_t>(delta.x);
    event.isDirectionInvertedFromDevice = natural_;
    event.phase = phase;
    event.momentumPhase = momentumPhase;
    enter(std::move(event));
}

void Hands::gesture(NSTouchPhase touches, std::optional<desktop_calls::NSEventType> kind,
                    double magnification, NSEventPhase phase, int fingers) {
    CGEvent event = make(desktop_calls::gestureEventType);
    event.gestureType = kind;
    event.magnification = magnification;
    event.phase = phase;
    if (fingers == 1) {
        event.touches = {{.identity = 1, .phase = touches, .normalizedPosition = {0.5, 0.5}}};
    } else {
        event.touches = {{.identity = 1, .phase = touches, .normalizedPosition = {0.4, 0.5}},
                         {.identity = 2, .phase = touches, .normalizedPosition = {0.6, 0.5}}};
    }
    enter(std::move(event));
}

void Hands::magnify(double magnification, NSEventPhase phase) {
    gesture(phase == NSEventPhase::began   ? NSTouchPhase::began
            : phase == NSEventPhase::ended ? NSTouchPhase::ended
                                           : NSTouchPhase::moved,
            desktop_calls::NSEventType::magnify, magnification, phase);
}

void Hands::scrollStroke(CGPoint deltaPerStep, int steps, int momentumSteps, double interval) {
    steps = std::max(steps, 1);
    for (int i = 0; i < steps; ++i) {
        later(i * interval, [=](Hands& hands) {
            const bool first = i == 0;
            hands.gesture(first ? NSTouchPhase::began : NSTouchPhase::moved,
                          desktop_calls::NSEventType::gesture, 0, NSEventPhase::none);
            hands.scroll(deltaPerStep, first ? NSEventPhase::began : NSEventPhase::changed);
        });
    }
    later(steps * interval, [](Hands& hands) {
        hands.gesture(NSTouchPhase::ended, desktop_calls::NSEventType::gesture, 0,
                      NSEventPhase::none);
        hands.scroll({}, NSEventPhase::ended);
    });
    for (int j = 1; j <= momentumSteps; ++j) {
        const double fraction = 1.0 / static_cast<double>(1 << std::min(j, 30));
        later((steps + j) * interval, [=](Hands& hands) {
            hands.scroll(along({}, deltaPerStep, fraction), NSEventPhase::none,
                         j == 1 ? NSEventPhase::began : NSEventPhase::changed);
        });
    }
    if (momentumSteps > 0) {
        later((steps + momentumSteps + 1) * interval,
              [](Hands& hands) { hands.scroll({}, NSEventPhase::none, NSEventPhase::ended); });
    }
}

void Hands::pinchStroke(double magnificationPerStep, int steps, double interval) {
    steps = std::max(steps, 1);
    for (int i = 0; i < steps; ++i) {
        later(i * interval, [=](Hands& hands) {
            hands.magnify(magnificationPerStep,
                          i == 0 ? NSEventPhase::began : NSEventPhase::changed);
        });
    }
    later(steps * interval, [](Hands& hands) { hands.magnify(0, NSEventPhase::ended); });
}

void Hands::drag(CGPoint grip, CGPoint delta, int moves, CGEventFlags flags, double interval) {
    moves = std::max(moves, 1);
    // The drag presses only the keys not down yet, and at its end lets go of those alone: a key
    // that another hand holds, or lets go of meanwhile, is that hand's.
    const CGEventFlags held = devices_.heldModifierFlags();
    const CGEventFlags pressed = flags & ~held;
    const CGEventFlags ownKeys = held_;
    holdModifiers(held | flags);
    // What the device held may be the program's: the hands hold theirs and the drag's.
    held_ = ownKeys | (flags & modifierKeyFlags);
    movePointer(grip);
    pressButton(CGMouseButton::left);
    for (int i = 1; i <= moves; ++i) {
        later(i * interval, [=](Hands& hands) {
            hands.movePointer(
                along(grip, delta, static_cast<double>(i) / static_cast<double>(moves)));
        });
    }
    // Only letting go: what the device holds then may be the program's, and a key it lets go of
    // as the drag's keys come up is no hand's to press again.
    later((moves + 1) * interval, [pressed](Hands& hands) {
        hands.releaseButton(CGMouseButton::left);
        hands.releaseModifiers(pressed);
    });
}

void Hands::dragWindow(const WindowNode& window, CGPoint delta, int moves, CGEventFlags flags,
                       double interval) {
    const platform::CGRect frame = *window.frame();
    drag({frame.midX(), frame.minY() + WindowServer::titleBarHeight / 2}, delta, moves, flags,
         interval);
}

void Hands::resizeWindow(const WindowNode& window, std::uint8_t edges, CGPoint delta, int moves,
                         CGEventFlags flags, double interval) {
    drag(gripOf(*window.frame(), edges), delta, moves, flags, interval);
}

bool Hands::clickStatusItem(const desktop_calls::StatusItem& item, CGMouseButton button) {
    const auto frame = statusBar_.frameOf(item);
    if (!frame)
        return false;
    movePointer({frame->midX(), frame->midY()});
    pressButton(button);
    releaseButton(button);
    return true;
}

bool Hands::dragStatusItemOut(const desktop_calls::StatusItem& item, double distance, int moves,
                              double interval) {
    const auto frame = statusBar_.frameOf(item);
    if (!frame)
        return false;
    drag({frame->midX(), frame->midY()}, {0, distance}, moves, CGEventFlags::maskCommand, interval);
    return true;
}

bool Hands::chooseMenuItem(const std::vector<std::string>& titles) {
    return statusBar_.choose(titles);
}

}  // namespace zoral::sim
