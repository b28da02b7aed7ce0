#include "engine/input/zoral_core.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "base/run_after_delay.h"
#include "desktop/ax_access.h"
#include "desktop/synthetic_input.h"
#include "engine/actions/app_switcher.h"
#include "engine/gesture/gesture.h"
#include "engine/gesture/origin_classification.h"
#include "engine/model/modifier.h"
#include "platform/dispatch.h"
#include "platform/process_state.h"

namespace zoral::engine {

namespace {

using desktop::Key;
using desktop_calls::CGEvent;
using desktop_calls::CGEventFlags;
using desktop_calls::NSEventPhase;
using desktop_calls::NSEventType;
using desktop_calls::NSTouchPhase;

// Written on every modifier change; main thread only.
struct ModifierKeyDown {
    bool flag = false;
};

bool& modifierKeyDownFlag() {
    return platform::processPart<ModifierKeyDown>().flag;
}

// Seconds after the last two-finger contact within which a scroll or pinch is the trackpad's.
constexpr double trackpadContactWindow = 0.2;
// A scroll cancelled by the trackpad ends the gesture this much later, unless a pinch takes over.
constexpr double cancelledScrollDelay = 0.1;
// The end of a double tap follows its start after this long.
constexpr double smartMagnifyDelay = 0.01;

// Time stamps come from a clock of whole nanoseconds: their differences are compared as such, so
// that 0.2 seconds apart is not 0.19999999999 by the rounding of seconds.
double wholeNanoseconds(double seconds) {
    return std::round(seconds * 1e9);
}

// Gestures on these origins leave their events to the system.
bool blocksEvents(OriginType type) {
    return type != OriginType::tab && type != OriginType::menubar &&
           type != OriginType::menubarFS && type != OriginType::mcSpace;
}

// The keys the keyboard sends with fn held, read as the keys they shift.
Key unshifted(Key key) {
    switch (key) {
        case Key::enter:
            return Key::return_;
        case Key::fwdDelete:
            return Key::delete_;
        case Key::home:
            return Key::arrowLeft;
        case Key::end:
            return Key::arrowRight;
        case Key::pageUp:
            return Key::arrowUp;
        case Key::pageDown:
            return Key::arrowDown;
        default:
            return key;
    }
}

// Whether the event carries the Command the app switcher holds down and no Command of the user's:
// the Command is the whole session's while the program holds it, and a key the user's own hand
// holds is marked by the keyboard with its device bit.
bool carriesOnlyProgramsCommand(const CGEvent& event) {
    return wasCommandPostedDownAt(event.timestamp) &&
           event.flags.contains(CGEventFlags::maskCommand) &&
           (event.flags &
            (CGEventFlags::maskDeviceLeftCommand | CGEventFlags::maskDeviceRightCommand))
               .isEmpty();
}

bool isTouching(NSTouchPhase phase) {
    return phase == NSTouchPhase::began || phase == NSTouchPhase::moved ||
           phase == NSTouchPhase::stationary;
}

}  // namespace

ZoralCore::ZoralCore(Passkey, GestureServices services)
    : settings_(services.settings),
      touchDispatchItem_{platform::DispatchQueue::main(), [] {}},
      services_(std::move(services)),
      keyCodes_(settings_ && settings_->hotkeys()
                    ? hotkeysKeyCodes(settings_->hotkeyArrow(), settings_->hotkeyUndo())
                    : std::set<desktop_calls::CGKeyCode>{}),
      heldModifiers_(desktop_calls::eventSourceFlagsState()) {
    if (!settings_)
        throw std::invalid_argument("a core needs the engine's settings");
}

// The touch item cancels its work as it goes.
ZoralCore::~ZoralCore() = default;

bool ZoralCore::permitted() {
    return desktop::AXAccess::shared().isTrusted();
}

bool ZoralCore::modifierKeyDown() {
    return modifierKeyDownFlag();
}

void ZoralCore::createTap() {
    const auto options = settings_->activeTap() ? desktop_calls::CGEventTapOptions::defaultTap
                                                : desktop_calls::CGEventTapOptions::listenOnly;
    // The handler holds the core: the tap calls into it until the tap is invalidated.
    eventTap_ = Tap::make(
        options, desktop_calls::CGEventTapPlacement::headInsertEventTap, eventMask,
        [core = shared_from_this()](NSEventType, const CGEvent& event) {
            return core->handleEvent(event);
        },
        [weak = weak_from_this()] {
            if (const auto core = weak.lock())
                core->returnToIdle();
        });
}

std::optional<CGEvent> ZoralCore::closingRule(const CGEvent& event) const {
    if (gestureBlock_)
        return std::nullopt;
    return event;
}

bool ZoralCore::holdsSuperModifier(CGEventFlags flags) const {
    const auto super = settings_->superModifier().rawValue();
    return (flags.rawValue() & CGEventFlags::maskDeviceIndependent.rawValue() & super) == super;
}

std::optional<CGEvent> ZoralCore::handleEvent(const CGEvent& event) {
    // What the program posts (a space move's Control-arrow, the switcher's Command-Tab, an Escape)
    // is meant for the system: taken here, it would start gestures while the user holds the super
    // modifier, and never reach the system.
    if (desktop::isPostedByProgram(event))
        return event;
    if (const auto own = withoutProgramsCommand(event))
        return dispatch(*own);
    return dispatch(event);
}

std::optional<CGEvent> ZoralCore::withoutProgramsCommand(const CGEvent& event) {
    // The Command the app switcher holds down, for a step or held open, is the whole session's:
    // every key the user types meanwhile comes with it (a W would close the front window), even
    // one that reaches the tap after the switcher let Command go.
    if (event.type != desktop_calls::CGEventType::keyDown || !carriesOnlyProgramsCommand(event))
        return std::nullopt;
    CGEvent own = event;
    own.flags = own.flags & ~CGEventFlags::maskCommand;
    return own;
}

std::optional<CGEvent> ZoralCore::dispatch(const CGEvent& event) {
    // The platform's event is the toolkit's too: the conversion cannot fail here.
    const NSEventType type = desktop_calls::toolkitType(event);
    if (std::find(handledTypes.begin(), handledTypes.end(), type) == handledTypes.end())
        return event;
    if (type != NSEventType::flagsChanged && settings_->requireSuperMod() &&
        !holdsSuperModifier(event.flags)) {
        return event;
    }
    if (!settings_->tapMagicMouse()) {
        if (type == NSEventType::gesture &&
            std::count_if(event.touches.begin(), event.touches.end(),
                          [](const auto& touch) { return isTouching(touch.phase); }) >= 2) {
            lastTrackpadEvent_ = event.timestamp;
            return event;
        }
        if ((type == NSEventType::scrollWheel || type == NSEventType::magnify ||
             type == NSEventType::smartMagnify) &&
            !(wholeNanoseconds(event.timestamp - lastTrackpadEvent_) <
              wholeNanoseconds(trackpadContactWindow))) {
            return event;  // from a mouse
        }
    }
    switch (type) {
        case NSEventType::keyDown:
            return handleKeyDown(event);
        case NSEventType::flagsChanged:
            return handleFlagsChanged(event);
        case NSEventType::scrollWheel:
            return handleScroll(event);
        case NSEventType::magnify:
            touchDispatchItem_.cancel();
            handleTouchEvent(event, eventsOwnPhase);
            return closingRule(event);
        case NSEventType::smartMagnify:
            handleTouchEvent(event, NSEventPhase::began);
            touchDispatchItem_.schedule(smartMagnifyDelay, [weak = weak_from_this(), event] {
                if (const auto core = weak.lock())
                    core->handleTouchEvent(event, NSEventPhase::ended);
            });
            return closingRule(event);
        default:
            return closingRule(event);
    }
}

std::optional<CGEvent> ZoralCore::handleKeyDown(const CGEvent& event) {
    const bool buttonless = event.mouseButton == desktop_calls::CGMouseButton::left;
    if (!keyCodes_.contains(event.keyCode)) {
        if (event.keyCode == desktop_calls::virtualKey::escape && buttonless && !event.autorepeat)
            cancelGestures();
        return closingRule(event);
    }
    const auto pressed = desktop::keyFromCode(event.keyCode);
    if (!buttonless || event.autorepeat || !pressed)
        return closingRule(event);
    // The modifiers held are the modifier keys', not the key event's flags: the keyboard sets the
    // function bit on the arrows and the navigation keys by themselves (Home alone would count as
    // fn held), and a key the program posts carries the flags it chose.
    const Key key = modifierKeyDownFlag() ? unshifted(*pressed) : *pressed;
    if (holdsSuperModifier(heldModifiers_))
        handleKeyEvent(key, heldModifiers_, NSEventPhase::changed);
    return closingRule(event);
}

std::optional<CGEvent> ZoralCore::handleFlagsChanged(const CGEvent& change) {
    // The modifiers are the user's hands: a change made while the app switcher holds Command
    // carries it, and the program never sees its own Command go up. The system gets the change as
    // it came, Command and all, so that the switcher stays up.
    CGEvent event = change;
    if (carriesOnlyProgramsCommand(event))
        event.flags = event.flags & ~CGEventFlags::maskCommand;
    if (touchEngine_)
        touchEngine_->updateModifiers(event);
    heldModifiers_ = event.flags;
    const std::uint64_t held =
        event.flags.rawValue() & CGEventFlags::maskDeviceIndependent.rawValue();
    modifierKeyDownFlag() = held != 0;
    const auto roles =
        settings_->modifiersFromFlags(settings::ModifierFlags(event.flags.rawValue()));
    // The hotkey gesture ends once the super modifier that started it is no longer held, whatever
    // roles remain, and with nothing held at all (a role configured with no flags matches then):
    // else the keyboard would stay swallowed.
    const bool nothingHeld = (held & ~CGEventFlags::maskAlphaShift.rawValue()) == 0;
    if (roles.empty() || nothingHeld || !holdsSuperModifier(event.flags)) {
        handleKeyEvent(std::nullopt, {}, NSEventPhase::ended);
    } else if (keyEngine_) {
        if (desktop::keyFromCode(event.keyCode))
            keyEngine_->updateModifiers(event.flags);
        keyEngine_->rescheduleCancel();
    }
    return closingRule(change);
}

std::optional<CGEvent> ZoralCore::handleScroll(const CGEvent& event) {
    if (event.phase == NSEventPhase::none && event.momentumPhase == NSEventPhase::none)
        return event;  // a wheel
    if (event.phase == NSEventPhase::ended) {
        momentumBlock_ = gestureBlock_;
    } else if (event.momentumPhase == NSEventPhase::ended ||
               event.phase == NSEventPhase::mayBegin || event.phase == NSEventPhase::began) {
        momentumBlock_ = false;
    }
    if (event.phase == NSEventPhase::cancelled) {
        touchDispatchItem_.schedule(cancelledScrollDelay, [weak = weak_from_this(), event] {
            if (const auto core = weak.lock())
                core->handleTouchEvent(event, NSEventPhase::ended);
        });
    } else {
        // The decision below uses what the earlier events left; the gesture sees this one on the
        // next turn of the main queue, unless the core went idle meanwhile: then it belonged to
        // the gesture that ended so.
        base::runAfterDelay(platform::DispatchQueue::main(), 0,
                            [weak = weak_from_this(), event, idled = idled_] {
                                const auto core = weak.lock();
                                if (core && core->idled_ == idled)
                                    core->handleTouchEvent(event, eventsOwnPhase);
                            });
    }
    if (momentumBlock_ && event.momentumPhase != NSEventPhase::none)
        return std::nullopt;
    return closingRule(event);
}

template <class FindOrigin>
std::shared_ptr<Gesture> ZoralCore::startGesture(bool& failed, FindOrigin&& findOrigin) {
    // Asking again after a failed start would wait once more on an application that does not
    // answer.
    if (failed)
        return nullptr;
    failed = true;
    const std::optional<Origin> origin = findOrigin();
    if (!origin)
        return nullptr;
    auto gesture = Gesture::make(*origin, services_);
    if (!gesture)
        return nullptr;
    failed = false;
    gestureBlock_ = blocksEvents(origin->type);
    return gesture;
}

void ZoralCore::handleTouchEvent(const CGEvent& event, std::optional<NSEventPhase> given) {
    const NSEventPhase phase = given.value_or(event.phase);
    if (!touchEngine_ && (phase == NSEventPhase::mayBegin || phase == NSEventPhase::began)) {
        // A start that failed holds for the rest of its touch sequence: a began after the
        // mayBegin would ask the same applications again.
        auto gesture = startGesture(touchStartFailed_, [&] { return originAtPointer(event); });
        if (!gesture)
            return;
        touchEngine_ = MultitouchEngine::make(std::move(gesture), settings_);
        touchEngine_->updateModifiers(event);
    }
    if (phase == NSEventPhase::ended)
        touchStartFailed_ = false;
    if (!touchEngine_)
        return;
    // Held here: the engine may be dropped below while its gesture still works.
    const std::shared_ptr<MultitouchEngine> engine = touchEngine_;
    engine->handleEvent(event, phase);
    gestureBlock_ = blocksEvents(engine->gesture().origin().type);
    if (phase == NSEventPhase::ended || engine->gesture().isCancelled()) {
        if (touchEngine_ == engine)
            touchEngine_.reset();
        gestureBlock_ = false;
    }
}

void ZoralCore::handleKeyEvent(std::optional<Key> key, CGEventFlags flags, NSEventPhase phase) {
    if (phase == NSEventPhase::ended)
        keyStartFailed_ = false;
    if (!keyEngine_ && phase == NSEventPhase::changed) {
        // A start that failed holds until the super modifier is let go: each further key would
        // ask the focused application again, inside the tap's callback.
        auto gesture = startGesture(keyStartFailed_, [&] { return originForHotkey(); });
        if (!gesture)
            return;
        keyEngine_ = HotkeysEngine::make(std::move(gesture), settings_);
        // A gesture its cancel timer ends sends no event: the core goes idle with it there.
        keyEngine_->whenTimedOut([weak = weak_from_this()](const HotkeysEngine& ended) {
            if (const auto core = weak.lock())
                core->keyGestureEnded(ended);
        });
    }
    if (!keyEngine_)
        return;
    const std::shared_ptr<HotkeysEngine> engine = keyEngine_;
    engine->handleKey(key, flags, phase);
    gestureBlock_ = blocksEvents(engine->gesture().origin().type);
    if (phase == NSEventPhase::ended || engine->gesture().isCancelled())
        keyGestureEnded(*engine);
}

void ZoralCore::keyGestureEnded(const HotkeysEngine& engine) {
    if (keyEngine_.get() == &engine)
        keyEngine_.reset();
    gestureBlock_ = false;
}

std::optional<Origin> ZoralCore::originAtPointer(const CGEvent& event) {
    return engine::originAtPointer(event, *settings_);
}

std::optional<Origin> ZoralCore::originForHotkey() {
    return engine::originForHotkey(*settings_);
}

void ZoralCore::cancelGestures() {
    // Held: cancelling may run code that replaces the engines.
    if (const auto engine = touchEngine_)
        engine->gesture().cancel();
    if (const auto engine = keyEngine_)
        engine->gesture().cancel();
}

void ZoralCore::returnToIdle() {
    cancelGestures();
    ++idled_;
    touchStartFailed_ = false;
    keyStartFailed_ = false;
    touchDispatchItem_.cancel();
    touchEngine_.reset();
    keyEngine_.reset();
    gestureBlock_ = false;
    momentumBlock_ = false;
    // A cancelled gesture's engine may outlive this turn, and with it the Command it holds for the
    // app switcher: let it go now, so that the state read below is the user's hands alone.
    releaseHeldAppSwitcherCommand();
    // The modifier changes made while the tap was off were not seen.
    heldModifiers_ = desktop_calls::eventSourceFlagsState();
    modifierKeyDownFlag() =
        (heldModifiers_.rawValue() & CGEventFlags::maskDeviceIndependent.rawValue()) != 0;
}

}  // namespace zoral::engine
