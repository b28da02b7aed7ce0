#pragma once

// The one ordered path of input. Two sources feed it: the user's hands (the hardware: pointer
// moves, buttons, scroll and pinch strokes, keys and modifiers) and what the program posts to the
// event stream. Each event, in the order it came:
//   1. the device state follows it (pointer position, pressed buttons, modifier flags) as it
//      comes, even while it waits behind an event still on its way, as the hardware's does;
//   2. the event taps see it, in order: each may pass it, swallow it or replace it;
//   3. the window server routes it: key events are offered to the hot keys registered with it
//      first (sim/hot_keys.h: one it takes goes no further), then to the system's own shortcuts
//      (the space hot keys, the application switcher), then to the front application; a button
//      press goes to the window under the pointer (its application, which a left press activates
//      and whose window it raises), to the Dock, to the menu bar or to the status bar (a status
//      item's window), and the receiver that takes the press gets the drags and the release that
//      follow. While a menu of the program is open, its tracking takes the presses and the keys
//      that the hot keys and the system's shortcuts leave, in place of the windows and the front
//      application.
// Events posted to one process skip the device state, the taps and the system: they go to that
// process alone.
//
// The simulated applications, the Dock and the window server itself act on input only through the
// handlers they register here. A component of the world: InputPipeline::of(world), made with the
// simulated desktop's own receivers registered.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "desktop_calls/events.h"
#include "sim/node.h"

namespace zoral::sim {

class Displays;
class HotKeys;
class InputDevices;
class WindowServer;
class Workspace;
class World;

enum class InputSource { hardware, posted };

// A press of any mouse button.
inline bool isButtonPress(desktop_calls::CGEventType type) {
    using desktop_calls::CGEventType;
    return type == CGEventType::leftMouseDown || type == CGEventType::rightMouseDown ||
           type == CGEventType::otherMouseDown;
}

// One event entering the path.
struct InputEvent {
    desktop_calls::CGEvent event;
    InputSource source = InputSource::hardware;
    // Where a posted event entered the common stream; none for hardware events and for events
    // posted to a process (event.targetPid names it).
    std::optional<desktop_calls::CGEventTapLocation> tap;
    // For the user's hands' events, the modifier keys the hands hold as they make it: the
    // device's flags the event carries may hold the program's keys too.
    desktop_calls::CGEventFlags heldByHands;
};

// A key the user typed, as it got past the event taps, with the modifier keys the user's hands
// held as they typed it.
struct TypedKey {
    double time = 0;
    desktop_calls::CGEvent event;
    desktop_calls::CGEventFlags heldByHands;
};

// An event tap in the path: it passes the event (returning it), replaces it (returning another)
// or swallows it (returning none).
class EventTap {
public:
    virtual ~EventTap() = default;
    virtual std::optional<desktop_calls::CGEvent> filter(const desktop_calls::CGEvent& event) = 0;
};

// What a press reaches: the element under the pointer, the window that holds it (its top-level
// element) and the window's process.
struct Press {
    desktop_calls::CGEvent event;
    std::shared_ptr<Node> element;
    std::shared_ptr<Node> window;
    desktop_calls::ProcessId pid = 0;
};

// What a receiver that took a press does with the drags and the release of that button, and when
// a new press of the button ends the grab before its release.
class PointerGrab {
public:
    virtual ~PointerGrab() = default;
    virtual void dragged(const desktop_calls::CGEvent& /*event*/) {}
    virtual void released(const desktop_calls::CGEvent& /*event*/) {}
    virtual void ended() {}
};

// Who a press goes to.
enum class Receiver { application, windowServer, dock, menuBar, statusBar };

// The handlers are registered before the parts that answer them are made: each is given the
// pipeline's world, so that it makes its part on first use.
//
// A key event for a process (the front application, or the one it was posted to); true when the
// handler took it, so that nobody after it sees it.
using KeyHandler = std::function<bool(World& world, const desktop_calls::CGEvent& event,
                                      desktop_calls::ProcessId target)>;
// A key event for the system's own shortcuts, before the front application sees it.
using SystemKeyHandler = std::function<bool(World& world, const desktop_calls::CGEvent& event)>;
// A press for the receiver; a grab when the handler takes it.
using PressHandler = std::function<std::shared_ptr<PointerGrab>(World& world, const Press& press)>;
// A press or a key event for an open menu; true when the menu took it (a press it takes takes
// the drags and the release of its button too).
using TrackingHandler = std::function<bool(World& world, const desktop_calls::CGEvent& event)>;

class InputPipeline {
public:
    InputPipeline(World& world, InputDevices& devices, const Displays& displays, HotKeys& hotKeys,
                  WindowServer& server, Workspace& workspace);
    InputPipeline(const InputPipeline&) = delete;
    InputPipeline& operator=(const InputPipeline&) = delete;

    static InputPipeline& of(World& world);

    // Takes the event into the path. An event that arrives while another is on its way waits
    // for it, so that every event passes in the order it came.
    void enter(InputEvent input);
    // An event of the user's hardware as the devices stand now (pointer, held modifiers, the
    // clock), and its entry into the path.
    desktop_calls::CGEvent hardwareEvent(desktop_calls::CGEventType type) const;
    void enterFromHardware(desktop_calls::CGEvent event);

    // Taps, front first: a tap at the head sees events before the others.
    void addTap(const std::shared_ptr<EventTap>& tap, bool atHead = false);
    void removeTap(const EventTap& tap);

    void addSystemKeyHandler(SystemKeyHandler handler);
    void addApplicationKeyHandler(KeyHandler handler);
    void addPressHandler(Receiver receiver, PressHandler handler);
    void addTrackingHandler(TrackingHandler handler);
    // Presses on the process's elements go to the receiver alone (the Dock's to the Dock), but
    // for those on a menu bar or a status item.
    void routePressesOf(desktop_calls::ProcessId pid, Receiver receiver);

    // The keys (down and up) of the user's hands that got past the taps, the latest
    // `keptTypedKeys` of them, since they were last cleared: what the system and the
    // applications got of what the user typed.
    static constexpr std::size_t keptTypedKeys = 4096;
    std::vector<TypedKey> typedKeys() const { return {typed_.begin(), typed_.end()}; }
    void clearTypedKeys() { typed_.clear(); }

private:
    struct GrabKey {
        std::optional<desktop_calls::ProcessId> target;
        desktop_calls::CGMouseButton button;
        friend auto operator<=>(const GrabKey&, const GrabKey&) = default;
    };

    void pass(InputEvent input);
    void route(const desktop_calls::CGEvent& event, std::optional<desktop_calls::ProcessId> target);
    void routeKey(const desktop_calls::CGEvent& event,
                  std::optional<desktop_calls::ProcessId> target);
    void routePress(const desktop_calls::CGEvent& event,
                    std::optional<desktop_calls::ProcessId> target);
    bool offerToTracking(const desktop_calls::CGEvent& event);
    // The simulated desktop's own receivers, in the order they see input: defined apart
    // (sim/input_receivers.cpp), above the components it names, as those include this header to
    // register.
    void registerReceivers();

    World& world_;
    InputDevices& devices_;
    const Displays& displays_;
    HotKeys& hotKeys_;
    WindowServer& server_;
    Workspace& workspace_;
    bool passing_ = false;
    std::deque<InputEvent> waiting_;
    std::deque<std::weak_ptr<EventTap>> taps_;
    std::vector<SystemKeyHandler> systemKeyHandlers_;
    std::vector<KeyHandler> applicationKeyHandlers_;
    std::map<Receiver, std::vector<PressHandler>> pressHandlers_;
    std::vector<TrackingHandler> trackingHandlers_;
    std::map<desktop_calls::ProcessId, Receiver> processReceivers_;
    std::map<GrabKey, std::shared_ptr<PointerGrab>> grabs_;
    std::deque<TypedKey> typed_;
};

}  // namespace zoral::sim
