#pragma once

// The heart of the engine: it owns the session event tap, decides for every tapped event whether
// the engine takes it, hands trackpad events to a trackpad engine and hotkey presses and modifier
// changes to a hotkey engine, and tells the system to deliver or swallow the event. At most one
// core lives per process; its owners (the shell, the Advanced tab) replace it whenever the
// Accessibility permission or a tap-related setting changes, invalidating the old core's tap first:
// the tap's handler holds the core, so the tap calls into it until then. Main thread only.
//
// One gesture at a time on each road: idle (no engine, gestureBlock false) → a trackpad gesture (a
// mayBegin or began phase with an origin) or a hotkey gesture (a hotkey press with the super
// modifier held) → idle again on the phase ended or when the gesture is cancelled. Both engines may
// live at once and share gestureBlock, which the last handled event sets.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>

#include "desktop/dispatch_control_item.h"
#include "desktop/key.h"
#include "desktop_calls/event_tap.h"
#include "desktop_calls/events.h"
#include "engine/gesture/gesture.h"
#include "engine/gesture/gesture_services.h"
#include "engine/input/hotkeys_engine.h"
#include "engine/input/multitouch_engine.h"
#include "engine/input/tap.h"
#include "engine/model/engine_settings.h"
#include "engine/model/origin.h"

namespace zoral::engine {

class ZoralCore : public std::enable_shared_from_this<ZoralCore> {
protected:
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    // The event types the core handles, in the order it checks them.
    static constexpr std::array<desktop_calls::NSEventType, 6> handledTypes{
        desktop_calls::NSEventType::gesture,      desktop_calls::NSEventType::magnify,
        desktop_calls::NSEventType::smartMagnify, desktop_calls::NSEventType::scrollWheel,
        desktop_calls::NSEventType::flagsChanged, desktop_calls::NSEventType::keyDown,
    };
    // Key down, flags changed, scroll wheel and gesture: pinches and double taps arrive as
    // gesture events.
    static constexpr desktop_calls::CGEventMask eventMask = 0x20401400;
    static_assert(eventMask ==
                  (desktop_calls::eventMaskBit(desktop_calls::CGEventType::keyDown) |
                   desktop_calls::eventMaskBit(desktop_calls::CGEventType::flagsChanged) |
                   desktop_calls::eventMaskBit(desktop_calls::CGEventType::scrollWheel) |
                   desktop_calls::eventMaskBit(desktop_calls::gestureEventType)));

    // No core without the Accessibility permission. Otherwise the core with its tap, or without
    // one when the system refuses it ("hotkeys" decides whether the hotkey keys are listened for,
    // "activeTap" whether the tap may swallow at all). The gestures it makes get the services; the
    // core, its engines and the gestures read the services' settings.
    template <class C = ZoralCore>
    static std::shared_ptr<C> make(GestureServices services) {
        if (!permitted())
            return nullptr;
        auto core = std::make_shared<C>(Passkey{}, std::move(services));
        core->createTap();
        return core;
    }

    ZoralCore(Passkey, GestureServices services);
    virtual ~ZoralCore();
    ZoralCore(const ZoralCore&) = delete;
    ZoralCore& operator=(const ZoralCore&) = delete;

    const std::shared_ptr<Tap>& eventTap() const { return eventTap_; }
    // The settings its callback and engines read.
    const std::shared_ptr<const EngineSettings>& settings() const { return settings_; }
    const std::shared_ptr<MultitouchEngine>& touchEngine() const { return touchEngine_; }
    const std::shared_ptr<HotkeysEngine>& keyEngine() const { return keyEngine_; }
    bool gestureBlock() const { return gestureBlock_; }
    bool momentumBlock() const { return momentumBlock_; }
    double lastTrackpadEvent() const { return lastTrackpadEvent_; }
    const std::set<desktop_calls::CGKeyCode>& keyCodes() const { return keyCodes_; }

    // Whether a device-independent modifier was held at the last modifier change, process-wide.
    static bool modifierKeyDown();

    // The tap's handler: the event to deliver it (the program's own events untouched, and a key
    // the user types without the Command that only the app switcher holds), nothing to swallow it.
    std::optional<desktop_calls::CGEvent> handleEvent(const desktop_calls::CGEvent& event);
    // Starts, feeds and ends trackpad gestures at the phase given, or at the event's own phase
    // when none is given (eventsOwnPhase).
    virtual void handleTouchEvent(const desktop_calls::CGEvent& event,
                                  std::optional<desktop_calls::NSEventPhase> phase);
    static constexpr std::optional<desktop_calls::NSEventPhase> eventsOwnPhase = std::nullopt;
    // Starts, feeds and ends hotkey gestures: phase changed for a press, ended when the super
    // modifier is released.
    virtual void handleKeyEvent(std::optional<desktop::Key> key, desktop_calls::CGEventFlags flags,
                                desktop_calls::NSEventPhase phase);

protected:
    // Where a gesture starts; the classification of the element under the pointer or of the
    // focused window.
    virtual std::optional<Origin> originAtPointer(const desktop_calls::CGEvent& event);
    virtual std::optional<Origin> originForHotkey();

private:
    static bool permitted();
    void createTap();
    // The user's key without the app switcher's Command, when it carries that Command alone.
    static std::optional<desktop_calls::CGEvent> withoutProgramsCommand(
        const desktop_calls::CGEvent& event);
    // The dispatcher, for the user's events.
    std::optional<desktop_calls::CGEvent> dispatch(const desktop_calls::CGEvent& event);
    std::optional<desktop_calls::CGEvent> closingRule(const desktop_calls::CGEvent& event) const;
    bool holdsSuperModifier(desktop_calls::CGEventFlags flags) const;
    std::optional<desktop_calls::CGEvent> handleKeyDown(const desktop_calls::CGEvent& event);
    std::optional<desktop_calls::CGEvent> handleFlagsChanged(const desktop_calls::CGEvent& event);
    std::optional<desktop_calls::CGEvent> handleScroll(const desktop_calls::CGEvent& event);
    // The gesture at the origin found, with the core swallowing its events or not; none when
    // there is no origin or gesture, and none without asking while `failed` holds from an earlier
    // try (the start in progress clears it when its touch sequence or hotkey gesture ends).
    template <class FindOrigin>
    std::shared_ptr<Gesture> startGesture(bool& failed, FindOrigin&& findOrigin);
    void cancelGestures();
    // The hotkey gesture of the engine is over: the engine goes, and the core stops swallowing.
    void keyGestureEnded(const HotkeysEngine& engine);
    // After the system disabled the tap, the events of a gesture in flight (its end among them)
    // are lost: the gestures are cancelled and the core starts from idle.
    void returnToIdle();

    std::shared_ptr<const EngineSettings> settings_;
    std::shared_ptr<Tap> eventTap_;
    std::shared_ptr<MultitouchEngine> touchEngine_;
    std::shared_ptr<HotkeysEngine> keyEngine_;
    bool gestureBlock_ = false;
    bool momentumBlock_ = false;
    double lastTrackpadEvent_ = 0;
    desktop::DispatchControlItem touchDispatchItem_;
    GestureServices services_;
    std::set<desktop_calls::CGKeyCode> keyCodes_;
    // The modifier flags as the last flags change gave them: what the modifier keys hold.
    desktop_calls::CGEventFlags heldModifiers_;
    // Whether the start of the touch sequence, or of the hotkey gesture, in progress failed.
    bool touchStartFailed_ = false;
    bool keyStartFailed_ = false;
    // Counts the returns to idle: scroll events queued before one are not handed on after it.
    std::uint64_t idled_ = 0;
};

}  // namespace zoral::engine
