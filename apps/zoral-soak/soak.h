#pragma once

// The soak's pieces: a random source that gives the same numbers for a seed on every machine,
// worlds with several displays, applications and kinds of tabs, the gestures a user makes on
// them and what happens to the world meanwhile, all as world-runner steps, so that what a run did
// can be replayed by the world runner; and the checks that hold after every gesture.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "desktop_calls/accessibility.h"
#include "platform/geometry.h"
#include "platform/json.h"

namespace zoral::engine {
class Engine;
}

namespace zoral::sim {
class World;
}

namespace zoral::soak {

// Numbers from a seed by a fixed recipe (no standard distribution, whose recipes differ between
// libraries), so that a seed names the same run everywhere.
class Random {
public:
    explicit Random(std::uint64_t seed);
    std::uint64_t next();
    // In [0, 1).
    double unit();
    double uniform(double low, double high);
    // From low to high, both included.
    int between(int low, int high);
    bool chance(double probability);
    template <class T>
    const T& pick(const std::vector<T>& values) {
        return values[static_cast<std::size_t>(between(0, static_cast<int>(values.size()) - 1))];
    }

private:
    std::uint64_t state_;
};

// A world of two or three displays and a few applications with windows of several levels, some
// with tabs of one of the kinds applications show, a Dock with their tiles; in world-file form.
platform::Json makeWorld(Random& random);

// The displays a world may lose and gain again, in the form a "meanwhile" step adds them.
std::vector<platform::Json> removableDisplays();

// The kinds of what happens to the world while a gesture runs; "tapTimeout" and "tapUserInput"
// are the window server disabling the program's event tap, for a slow moment or for the user's
// input; "heldFlap" is an application that stops answering under the gesture and the permission
// revoked and granted again while the program holds it as not answering.
inline const std::vector<std::string> faultKinds{
    "hang",     "quit",     "close",      "removeDisplay", "addDisplay", "trusted",
    "defaults", "overview", "tapTimeout", "tapUserInput",  "heldFlap"};

// When, in seconds from the gesture's start, something happens to a process.
struct ProcessMoment {
    desktop_calls::ProcessId pid = 0;
    double at = 0;
};

// One gesture: the steps that make it (what happens meanwhile first, then the hardware's input),
// the kinds of fault it injects, and who may lose windows by it.
struct Gesture {
    std::string kind;
    std::vector<platform::Json> steps;
    std::vector<std::string> faults;
    // Processes quit and windows closed by the faults.
    std::set<desktop_calls::ProcessId> quitProcesses;
    std::set<std::string> closedWindows;
    // When hung applications answer again; and when to look whether the program holds a hung
    // application as not answering (just before the permission it needs goes).
    std::vector<ProcessMoment> unhangs;
    std::vector<ProcessMoment> holdProbes;
};

// A gesture on the world as it is now, with faults at the rate given.
Gesture makeGesture(Random& random, sim::World& world, double faultRate);

// What one check found wrong: the invariant's name and what was seen.
struct Violation {
    std::string invariant;
    std::string detail;
};

// The invariants' names, in the order reports list them.
inline const std::vector<std::string> invariantNames{"window lost",
                                                     "window off every display",
                                                     "title bar out of reach",
                                                     "window held",
                                                     "device modifier held",
                                                     "engine modifier held",
                                                     "typed key carries the program's modifier",
                                                     "unasked action",
                                                     "hung application let go",
                                                     "cursor hidden",
                                                     "tooltip up",
                                                     "registry holds a gone window",
                                                     "gesture never ends",
                                                     "memory grows"};

// The application windows that live now, by their names in the world.
struct LivingWindow {
    desktop_calls::ProcessId pid = 0;
    std::string name;
};
std::map<std::string, LivingWindow> livingWindows(sim::World& world);
// The application windows that live now, a line each: name, frame and state, for a report.
std::vector<std::string> windowLines(sim::World& world);

// The application a gesture of the engine started on, from the line the engine logs for its
// origin ("Origin: <bundle identifier> <type>"): the application of that bundle, or, for a
// minimised window's Dock tile (whose origin names none), the application of the window behind
// the tile under the pointer. None for another line, or an origin of no application.
std::optional<desktop_calls::ProcessId> originTarget(sim::World& world, std::string_view line);

// Whether the engine asked, during the gesture, for what closes windows or ends an application:
// Command-W or Command-Q, a middle click (a tab's close), or a termination of that one.
bool engineClosedOrQuit(sim::World& world, desktop_calls::ProcessId pid);

// Whether the engine is between gestures.
bool engineIsIdle(const engine::Engine& engine);

// Whether the program still shows a gesture: a tooltip up or the cursor hidden.
bool showsGesture(sim::World& world);

// Whether the window server turned off one of the program's event taps and the program has not
// yet heard of it and turned it back on (its main thread still busy, say).
bool tapIsOff(sim::World& world);

// The checks after a gesture, with the windows that lived before it and the applications the
// engine's gestures started on (whose windows the engine may close or quit); the journal of the
// world tells what the engine asked of the system during the gesture.
std::vector<Violation> check(sim::World& world, const engine::Engine& engine,
                             const std::map<std::string, LivingWindow>& before,
                             const Gesture& gesture,
                             const std::set<desktop_calls::ProcessId>& targets);

// The applications the program held as not answering while they hung, and whether it still holds
// them: an application that stays hung is held until it answers, whatever else happens (the
// permission revoked and granted, say). Looks only where asked to (probes), and forgets an
// application that answers or goes.
class HeldApplications {
public:
    // Whether the program holds the application, hung now, as not answering: remembered if so.
    void probe(sim::World& world, desktop_calls::ProcessId pid);
    // The application answers again at that time (virtual seconds).
    void unhangsAt(desktop_calls::ProcessId pid, double time);
    // Those let go of while they still hang, each said once.
    std::vector<Violation> check(sim::World& world);
    void clear();

private:
    std::map<desktop_calls::ProcessId, double> heldSince_;
    std::multimap<desktop_calls::ProcessId, double> unhangs_;
};

// Bytes of the heap in use now, with the blocks the allocator maps on its own.
std::size_t heapInUse();

}  // namespace zoral::soak
