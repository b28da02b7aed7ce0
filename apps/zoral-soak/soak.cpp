#include "soak.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <malloc.h>

#include "desktop/unresponsive_applications.h"
#include "desktop_calls/events.h"
#include "engine/assembly/engine.h"
#include "engine/input/zoral_core.h"
#include "engine/windows/snapped_windows.h"
#include "platform/scheduler.h"
#include "sim/application_node.h"
#include "sim/cursor.h"
#include "sim/displays.h"
#include "sim/dock.h"
#include "sim/event_taps.h"
#include "sim/input_devices.h"
#include "sim/input_pipeline.h"
#include "sim/journal.h"
#include "sim/program_windows.h"
#include "sim/spaces.h"
#include "sim/tabs.h"
#include "sim/window_node.h"
#include "sim/window_server.h"
#include "sim/world.h"
#include "sim/world_file.h"

namespace zoral::soak {

namespace {

using desktop_calls::CGEventFlags;
using desktop_calls::ProcessId;
using platform::CGPoint;
using platform::CGRect;
using platform::Json;

// --- The worlds

constexpr ProcessId firstPid = 501;
constexpr ProcessId dockPid = 90;

struct DisplayShape {
    std::int64_t number;
    const char* uuid;
    CGRect frame;  // bottom-left, as world files write it
    bool dock;
};

// The laptop (primary, with the Dock), an external display to its right, a little higher, and one
// to its left, lower.
constexpr DisplayShape laptop{1, "SOAK-DISPLAY-1", {0, 0, 1440, 900}, true};
constexpr DisplayShape external{2, "SOAK-DISPLAY-2", {1440, -180, 1920, 1080}, false};
constexpr DisplayShape left{3, "SOAK-DISPLAY-3", {-1280, 0, 1280, 800}, false};
constexpr double menuBarHeight = 25;
constexpr double dockThickness = 70;

Json displayJson(const DisplayShape& shape) {
    Json display{
        {"number", shape.number},
        {"uuid", shape.uuid},
        {"frame",
         {shape.frame.minX(), shape.frame.minY(), shape.frame.width(), shape.frame.height()}},
        {"menuBarHeight", menuBarHeight}};
    if (shape.dock)
        display["dock"] = {{"edge", "bottom"}, {"thickness", dockThickness}};
    return display;
}

// The display's visible frame in top-left coordinates (the laptop is 900 high).
CGRect visibleTopLeft(const DisplayShape& shape) {
    const double top = laptop.frame.height() - shape.frame.maxY() + menuBarHeight;
    const double bottomInset = shape.dock ? dockThickness : 0;
    return {shape.frame.minX(), top, shape.frame.width(),
            shape.frame.height() - menuBarHeight - bottomInset};
}

Json point(CGPoint at) {
    return Json::array({at.x, at.y});
}

// --- The gestures

constexpr int keyW = 13;
constexpr int keyQ = 12;
constexpr int keyN = 45;
// Letters a user may type as a gesture ends: W, Q, A, N, H.
const std::vector<int> typedLetters{keyW, keyW, keyW, keyQ, 0, keyN, 4};
const std::vector<int> hotkeyKeys{123, 124, 125, 126, 115, 119, 116, 121, 6};
const std::vector<std::vector<std::string>> hotkeyModifiers{
    {"fn"}, {"control", "option"}, {"command", "option"}, {"fn", "shift"}, {"control"}};
const std::vector<std::string> modifierNames{"shift", "control", "option", "command", "fn"};
const std::vector<std::string> tooltipSettings{"tooltipShow", "tooltipLive", "tooltipHideCursor"};

struct OnScreenWindow {
    std::shared_ptr<sim::WindowNode> node;
    ProcessId pid = 0;
    std::string name;
    CGRect frame;
};

bool isApplication(sim::World& world, ProcessId pid) {
    return pid != world.programPid() && pid != dockPid;
}

// Calls visit(pid, window) for every window of the applications that is not destroyed.
template <class Visit>
void forEachWindow(sim::World& world, Visit&& visit) {
    for (const ProcessId pid : world.processIds()) {
        const sim::Process* process = world.process(pid);
        if (process == nullptr || !isApplication(world, pid))
            continue;
        const auto application =
            std::dynamic_pointer_cast<sim::ApplicationNode>(process->application);
        if (!application)
            continue;
        for (const auto& window : application->windows()) {
            if (!window->isDestroyed())
                visit(pid, window);
        }
    }
}

std::vector<OnScreenWindow> windowsOf(sim::World& world) {
    std::vector<OnScreenWindow> found;
    forEachWindow(world, [&](ProcessId pid, const std::shared_ptr<sim::WindowNode>& window) {
        if (window->isMinimized() || !window->frame())
            return;
        found.push_back(
            {window, pid, sim::elementName(world, window->element()), *window->frame()});
    });
    return found;
}

std::vector<ProcessId> applications(sim::World& world) {
    std::vector<ProcessId> found;
    for (const ProcessId pid : world.processIds()) {
        if (isApplication(world, pid))
            found.push_back(pid);
    }
    return found;
}

CGPoint titleBarPoint(Random& random, const CGRect& frame) {
    return {frame.midX() + random.uniform(-frame.width() / 3, frame.width() / 3),
            frame.minY() + random.uniform(4, 20)};
}

// A point somewhere on one of the displays.
CGPoint anywhere(Random& random, sim::World& world) {
    const auto displays = sim::Displays::of(world).displays();
    const auto& display = displays[static_cast<std::size_t>(
        random.between(0, static_cast<int>(displays.size()) - 1))];
    const CGRect frame = *sim::Displays::of(world).topLeftFrame(display.uuid);
    return {random.uniform(frame.minX(), frame.maxX() - 1),
            random.uniform(frame.minY(), frame.maxY() - 1)};
}

// A point in the menu bar of one of the displays.
CGPoint menuBarPoint(Random& random, sim::World& world) {
    const auto displays = sim::Displays::of(world).displays();
    const auto& display = displays[static_cast<std::size_t>(
        random.between(0, static_cast<int>(displays.size()) - 1))];
    const CGRect frame = *sim::Displays::of(world).topLeftFrame(display.uuid);
    return {random.uniform(frame.minX(), frame.maxX() - 1), frame.minY() + random.uniform(1, 20)};
}

Json scrollStroke(Random& random) {
    Json moves = Json::array();
    const int count = random.chance(0.7) ? 1 : random.between(2, 3);
    for (int i = 0; i < count; ++i) {
        const double distance = random.uniform(30, 400);
        CGPoint travel;
        switch (random.between(0, 4)) {
            case 0:
                travel = {distance, 0};
                break;
            case 1:
                travel = {-distance, 0};
                break;
            case 2:
                travel = {0, distance};
                break;
            case 3:
                travel = {0, -distance};
                break;
            default:
                travel = {random.uniform(-distance, distance), random.uniform(-distance, distance)};
                break;
        }
        Json move{{"travel", point(travel)}, {"events", random.between(2, 12)}};
        if (random.chance(0.3))
            move["holdAfter"] = random.uniform(0, 0.8);
        moves.push_back(std::move(move));
    }
    Json stroke{{"moves", std::move(moves)}};
    if (random.chance(0.3))
        stroke["restBefore"] = random.uniform(0.02, 0.7);
    if (random.chance(0.5))
        stroke["momentum"] = random.between(1, 10);
    if (random.chance(0.05))
        stroke["mouse"] = true;
    return Json{{"scroll", std::move(stroke)}};
}

Json pinchStroke(Random& random) {
    Json magnifications = Json::array();
    const double sign = random.chance(0.5) ? 1 : -1;
    for (int i = random.between(1, 8); i > 0; --i)
        magnifications.push_back(sign * random.uniform(0, 0.1));
    return Json{{"pinch", {{"magnifications", std::move(magnifications)}}}};
}

Json modifiersStep(const std::vector<std::string>& flags) {
    return Json{{"modifiers", {{"flags", flags}}}};
}

// What happens to the world while the gesture runs: at most one fault, at a moment within the
// gesture's first half second (or, for an application held while the permission flaps, over the
// seconds after). Gives the window the gesture must take, for a fault that needs one.
std::optional<OnScreenWindow> addFault(Random& random, sim::World& world, Gesture& gesture) {
    std::optional<OnScreenWindow> target;
    const double in = random.uniform(0, 0.5);
    const auto meanwhile = [&](Json what, double at) {
        what["in"] = at;
        gesture.steps.push_back(Json{{"meanwhile", std::move(what)}});
    };
    const auto apps = applications(world);
    const auto windows = windowsOf(world);
    const std::string kind = random.pick(faultKinds);
    if (kind == "hang" && !apps.empty()) {
        const ProcessId pid = random.pick(apps);
        const double answers = in + random.uniform(0.5, 12);
        meanwhile({{"hang", pid}}, in);
        meanwhile({{"unhang", pid}}, answers);
        gesture.unhangs.push_back({pid, answers});
    } else if (kind == "heldFlap" && !windows.empty()) {
        // The application of the window the gesture takes hangs as it starts; the program holds
        // it as not answering once a call to it has waited out its time-out; then the permission
        // goes and comes back; the application answers again long after.
        const auto& window = random.pick(windows);
        const double flap = random.uniform(1.0, 3.0);
        const double answers = random.uniform(15, 40);
        meanwhile({{"hang", window.pid}}, 0);
        meanwhile({{"trusted", false}}, flap);
        meanwhile({{"trusted", true}}, flap + random.uniform(0.2, 2));
        meanwhile({{"unhang", window.pid}}, answers);
        gesture.unhangs.push_back({window.pid, answers});
        gesture.holdProbes.push_back({window.pid, flap - 0.01});
        target = window;
    } else if (kind == "quit" && apps.size() > 1) {
        const ProcessId pid = random.pick(apps);
        meanwhile({{"quit", pid}}, in);
        gesture.quitProcesses.insert(pid);
    } else if (kind == "close" && !windows.empty()) {
        const auto& window = random.pick(windows);
        meanwhile({{"close", window.name}}, in);
        gesture.closedWindows.insert(window.name);
    } else if (kind == "removeDisplay" || kind == "addDisplay") {
        const auto present = sim::Displays::of(world).displays();
        std::vector<Json> removable;
        std::vector<Json> addable;
        for (const Json& display : removableDisplays()) {
            const bool shown = std::any_of(present.begin(), present.end(), [&](const auto& d) {
                return d.number == display["number"].get<std::int64_t>();
            });
            (shown ? removable : addable).push_back(display);
        }
        if (kind == "removeDisplay" && !removable.empty())
            meanwhile({{"removeDisplay", random.pick(removable)["number"]}}, in);
        else if (kind == "addDisplay" && !addable.empty())
            meanwhile({{"addDisplay", random.pick(addable)}}, in);
        else
            return target;
    } else if (kind == "trusted") {
        meanwhile({{"trusted", false}}, in);
        meanwhile({{"trusted", true}}, in + random.uniform(0.1, 3));
    } else if (kind == "defaults") {
        meanwhile(
            {{"defaults", {{"key", random.pick(tooltipSettings)}, {"value", random.chance(0.5)}}}},
            in);
    } else if (kind == "overview") {
        meanwhile({{"overview", random.chance(0.7) ? "missionControl" : "appExpose"}}, in);
        meanwhile({{"overview", nullptr}}, in + random.uniform(0.2, 2));
    } else if (kind == "tapTimeout" || kind == "tapUserInput") {
        meanwhile({{"tapDisabled", kind == "tapTimeout" ? "timeout" : "userInput"}}, in);
    } else {
        return target;
    }
    gesture.faults.push_back(kind);
    return target;
}

// A point on one of the displays that a world may lose and gain again, when one is there.
std::optional<std::pair<Json, CGRect>> removablePresent(Random& random, sim::World& world) {
    const auto present = sim::Displays::of(world).displays();
    std::vector<std::pair<Json, CGRect>> found;
    for (const Json& display : removableDisplays()) {
        for (const sim::Display& shown : present) {
            if (shown.number == display["number"].get<std::int64_t>())
                found.emplace_back(display, *sim::Displays::of(world).topLeftFrame(shown.uuid));
        }
    }
    if (found.empty())
        return std::nullopt;
    return random.pick(found);
}

Json dragStep(CGPoint from, CGPoint by, int moves, std::vector<std::string> flags, bool alongside) {
    Json drag{{"from", point(from)}, {"by", point(by)}, {"moves", moves}};
    if (!flags.empty())
        drag["flags"] = std::move(flags);
    if (alongside)
        drag["alongside"] = true;
    return Json{{"drag", std::move(drag)}};
}

// The seconds a drag of that many moves takes, to its release.
double dragSeconds(int moves) {
    return (moves + 1) / 60.0;
}

// The hazards of the user's own hands: a new window, a resize by the top edge, a tab dragged off
// every display (or onto one that goes), a Shift drag across the other hand's release of fn,
// presses that overlap, a key typed as a gesture that invoked the app switcher ends, and a snap
// released just after a display went. Each is a gesture of its own, replayed like the others.
Gesture makeHazard(Random& random, sim::World& world, int roll, Gesture gesture) {
    const auto windows = windowsOf(world);
    Json hardware = Json::array();
    const auto meanwhile = [&](Json what, double at) {
        what["in"] = at;
        gesture.steps.push_back(Json{{"meanwhile", std::move(what)}});
    };
    if (roll < 4 || windows.empty()) {
        // Command-N: the front application opens a window where the system puts new ones.
        gesture.kind = "Command-N";
        hardware.push_back(modifiersStep({"command"}));
        hardware.push_back({{"key", {{"code", keyN}}}});
        hardware.push_back(modifiersStep({}));
    } else if (roll < 9) {
        // The top edge (with a side, now and then) taken up past the menu bar, or down.
        const auto& window = random.pick(windows);
        gesture.kind = "top-edge resize";
        Json edges = Json::array({"top"});
        double across = 0;
        if (random.chance(0.4)) {
            edges.push_back(random.chance(0.5) ? "left" : "right");
            across = random.uniform(-400, 400);
        }
        const double down =
            random.chance(0.7) ? -random.uniform(40, 1200) : random.uniform(20, 400);
        gesture.steps.push_back(Json{{"resize",
                                      {{"window", window.name},
                                       {"edges", std::move(edges)},
                                       {"by", point({across, down})},
                                       {"moves", random.between(1, 8)}}}});
        return gesture;
    } else if (roll < 12) {
        // A tab dragged out of its bar and let go beyond every display, or on a display that goes
        // before the tab's window comes.
        sim::Tabs& tabs = sim::Tabs::install(world);
        std::vector<CGRect> found;
        for (const auto& window : windows) {
            for (const auto& bar : tabs.barsOf(*window.node)) {
                for (const auto& tab : bar.tabs) {
                    if (const auto frame = tab->frame())
                        found.push_back(*frame);
                }
            }
        }
        if (found.empty())
            return makeHazard(random, world, 0, std::move(gesture));
        gesture.kind = "tab off display";
        const CGRect frame = random.pick(found);
        const CGPoint from{frame.midX(), frame.midY()};
        const int moves = random.between(3, 8);
        CGPoint to;
        const auto going = random.chance(0.5) ? removablePresent(random, world) : std::nullopt;
        if (going) {
            const CGRect on = going->second;
            to = {random.uniform(on.minX(), on.maxX() - 1),
                  random.uniform(on.minY(), on.maxY() - 1)};
            // After the release, before the tab's window comes.
            meanwhile({{"removeDisplay", going->first["number"]}},
                      dragSeconds(moves) + random.uniform(0.005, 0.15));
        } else {
            const std::vector<CGPoint> beyond{
                {from.x, -2500}, {-6000, from.y}, {7000, from.y}, {from.x, 4000}};
            to = random.pick(beyond);
        }
        hardware.push_back(dragStep(from, {to.x - from.x, to.y - from.y}, moves, {}, false));
    } else if (roll < 16) {
        // A drag holding Shift while the other hand lets go of fn (and holds Control, now and
        // then, with the fingers scrolling): what the program holds when the drag ends is no
        // hand's.
        const auto& window = random.pick(windows);
        gesture.kind = "shift drag";
        const bool control = random.chance(0.4);
        std::vector<std::string> other{"fn"};
        if (control)
            other.emplace_back("control");
        hardware.push_back(modifiersStep(other));
        const int moves = random.between(4, 12);
        hardware.push_back(dragStep(titleBarPoint(random, window.frame),
                                    {random.uniform(-300, 300), random.uniform(-200, 200)}, moves,
                                    {"shift"}, true));
        hardware.push_back(Json{{"pause", random.uniform(0, dragSeconds(moves))}});
        std::vector<std::string> kept{"shift"};
        if (control)
            kept.emplace_back("control");
        hardware.push_back(modifiersStep(kept));
        if (random.chance(0.5))
            hardware.push_back(scrollStroke(random));
        hardware.push_back(Json{{"pause", 0.3}});
        hardware.push_back(modifiersStep({}));
    } else if (roll < 20) {
        // A second press of the button while a drag of a title bar holds it, with the space key
        // now and then: the window it took is held no longer.
        const auto& first = random.pick(windows);
        gesture.kind = "overlapping presses";
        const int moves = random.between(4, 12);
        hardware.push_back(dragStep(titleBarPoint(random, first.frame),
                                    {random.uniform(-200, 200), random.uniform(-100, 100)}, moves,
                                    {}, true));
        hardware.push_back(Json{{"pause", random.uniform(0.005, dragSeconds(moves))}});
        const auto& second = random.pick(windows);
        const CGPoint press =
            random.chance(0.5) ? titleBarPoint(random, second.frame) : anywhere(random, world);
        hardware.push_back(dragStep(press, {random.uniform(-50, 50), random.uniform(-50, 50)},
                                    random.between(1, 6), {}, false));
        if (random.chance(0.4)) {
            hardware.push_back(modifiersStep({"control", "fn"}));
            hardware.push_back({{"key", {{"code", random.chance(0.5) ? 123 : 124}}}});
            hardware.push_back(modifiersStep({}));
        }
    } else if (roll < 25) {
        // A pinch on the menu bar (which may invoke the app switcher), and a letter typed as the
        // fingers lift: the user holds no modifier.
        gesture.kind = "switcher key";
        hardware.push_back({{"pointer", point(menuBarPoint(random, world))}});
        // Fingers that rest first invoke the switcher; it goes with their lift.
        Json stroke = random.chance(0.5) ? pinchStroke(random) : scrollStroke(random);
        stroke.begin().value()["restBefore"] = random.uniform(0.05, 0.5);
        hardware.push_back(std::move(stroke));
        if (random.chance(0.5))
            hardware.push_back(Json{{"pause", random.uniform(0, 0.1)}});
        hardware.push_back({{"key", {{"code", random.pick(typedLetters)}}}});
    } else {
        // A title-bar scroll whose fingers lift just after a display went.
        gesture.kind = "snap at display loss";
        const auto going = removablePresent(random, world);
        std::vector<OnScreenWindow> on;
        for (const auto& window : windows) {
            if (going && going->second.containsPoint({window.frame.midX(), window.frame.midY()}))
                on.push_back(window);
        }
        const auto& window = on.empty() ? random.pick(windows) : random.pick(on);
        hardware.push_back({{"pointer", point(titleBarPoint(random, window.frame))}});
        const int events = random.between(3, 10);
        const double gap = 0.012;
        Json gaps = Json::array();
        for (int i = 0; i < events; ++i)
            gaps.push_back(i == 0 ? 0.0 : gap);
        const double distance = random.uniform(60, 400);
        const std::vector<CGPoint> travels{
            {distance, 0}, {-distance, 0}, {0, distance}, {0, -distance}};
        hardware.push_back(Json{{"scroll",
                                 {{"moves", Json::array({{{"travel", point(random.pick(travels))},
                                                          {"events", events},
                                                          {"gaps", std::move(gaps)}}})},
                                  {"liftAfter", gap}}}});
        if (going) {
            const double lift = gap * events;
            meanwhile({{"removeDisplay", going->first["number"]}},
                      std::max(0.0, lift - random.uniform(0, 0.04)));
        }
    }
    gesture.steps.push_back(Json{{"hardware", std::move(hardware)}});
    return gesture;
}
}  // namespace

// --- Random

Random::Random(std::uint64_t seed) : state_(seed) {}

std::uint64_t Random::next() {
    // splitmix64
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

double Random::unit() {
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

double Random::uniform(double low, double high) {
    return low + (high - low) * unit();
}

int Random::between(int low, int high) {
    const auto span = static_cast<std::uint64_t>(high - low) + 1;
    return low + static_cast<int>(next() % span);
}

bool Random::chance(double probability) {
    return unit() < probability;
}

// --- Worlds

std::vector<Json> removableDisplays() {
    return {displayJson(external), displayJson(left)};
}

Json makeWorld(Random& random) {
    std::vector<DisplayShape> displays{laptop, external};
    if (random.chance(0.5))
        displays.push_back(left);
    Json displayList = Json::array();
    for (const DisplayShape& display : displays)
        displayList.push_back(displayJson(display));

    const std::vector<std::string> shapes{"native", "browser", "namedCells", "editor"};
    Json processes = Json::array();
    Json tiles = Json::array();
    Json bundles = Json::object();
    std::int64_t windowNumber = 100;
    const int applicationCount = random.between(3, 5);
    for (int a = 0; a < applicationCount; ++a) {
        const ProcessId pid = firstPid + a;
        const std::string name = "App" + std::to_string(a + 1);
        const std::string url = "file:///Applications/" + name + ".app/";
        const std::string bundle = "org.example.app" + std::to_string(a + 1);
        Json windows = Json::array();
        const int windowCount = random.between(1, 3);
        for (int w = 0; w < windowCount; ++w) {
            const DisplayShape& on = displays[static_cast<std::size_t>(
                random.between(0, static_cast<int>(displays.size()) - 1))];
            const CGRect visible = visibleTopLeft(on);
            const double width = random.uniform(400, std::min(1200.0, visible.width()));
            const double height = random.uniform(300, std::min(800.0, visible.height()));
            const CGPoint origin{
                std::round(random.uniform(visible.minX(), visible.maxX() - width)),
                std::round(random.uniform(visible.minY(), visible.maxY() - height))};
            const bool floating = random.chance(0.15);
            Json window{{"number", ++windowNumber}};
            if (floating)
                window["layer"] = 3;
            if (random.chance(0.4)) {
                Json tabs = Json::array();
                for (int t = random.between(1, 4); t > 0; --t)
                    tabs.push_back({{"title", "Tab " + std::to_string(t)}});
                window["tabBars"] = Json::array({{{"shape", random.pick(shapes)}, {"tabs", tabs}}});
            }
            windows.push_back(
                {{"role", "AXWindow"},
                 {"id", "app" + std::to_string(a + 1) + "-window" + std::to_string(w + 1)},
                 {"attributes",
                  {{"AXTitle", name + " " + std::to_string(w + 1)},
                   {"AXSubrole", floating ? "AXFloatingWindow" : "AXStandardWindow"},
                   {"AXPosition", {{"point", {origin.x, origin.y}}}},
                   {"AXSize", {{"size", {std::round(width), std::round(height)}}}},
                   {"AXMinimized", !floating && random.chance(0.1)},
                   {"AXFullScreen", false}}},
                 {"settable", {"AXPosition", "AXSize", "AXMinimized", "AXFullScreen", "AXMain"}},
                 {"actions", {"AXRaise"}},
                 {"window", std::move(window)}});
        }
        Json process{{"pid", pid},
                     {"bundleIdentifier", bundle},
                     {"name", name},
                     {"bundleURL", url},
                     {"children", std::move(windows)}};
        // Some applications answer slowly: a few beyond the program's patience.
        if (random.chance(0.1))
            process["latency"] = random.uniform(0.1, 0.8);
        else if (random.chance(0.3))
            process["latency"] = random.uniform(0.001, 0.05);
        processes.push_back(std::move(process));
        tiles.push_back({{"kind", "application"}, {"title", name}, {"url", url}});
        bundles[url] = bundle;
    }
    tiles.push_back({{"kind", "separator"}});
    tiles.push_back({{"kind", "trash"}});
    return Json{{"latency", 0.001},
                {"trusted", true},
                {"timing",
                 {{"activation", 0.05},
                  {"termination", 0.1},
                  {"fullScreenExit", 0.15},
                  // A change of the displays reaches the program a while after it happened.
                  {"displayChange", random.uniform(0.1, 1.0)}}},
                {"displays", std::move(displayList)},
                {"mainDisplay", 1},
                {"pointer", {700, 400}},
                {"processes", std::move(processes)},
                {"dock", {{"pid", dockPid}, {"tiles", std::move(tiles)}}},
                {"bundles", std::move(bundles)}};
}

// --- Gestures

Gesture makeGesture(Random& random, sim::World& world, double faultRate) {
    Gesture gesture;
    std::optional<OnScreenWindow> target;
    if (random.chance(faultRate))
        target = addFault(random, world, gesture);
    const auto windows = windowsOf(world);
    Json hardware = Json::array();
    const auto withModifiers = [&](Json stroke) {
        if (random.chance(0.3)) {
            std::vector<std::string> held;
            for (const auto& name : modifierNames) {
                if (random.chance(0.3))
                    held.push_back(name);
            }
            if (held.empty())
                held.push_back(random.pick(modifierNames));
            hardware.push_back(modifiersStep(held));
            hardware.push_back(std::move(stroke));
            hardware.push_back(modifiersStep({}));
        } else {
            hardware.push_back(std::move(stroke));
        }
    };
    const int roll = random.between(0, 129);
    if (target) {
        // The fault's window: a title-bar gesture on it.
        gesture.kind = "title bar";
        hardware.push_back({{"pointer", point(titleBarPoint(random, target->frame))}});
        withModifiers(scrollStroke(random));
    } else if (roll >= 100) {
        return makeHazard(random, world, roll - 100, std::move(gesture));
    } else if (roll < 26 && !windows.empty()) {
        const auto& window = random.pick(windows);
        gesture.kind = "title bar";
        hardware.push_back({{"pointer", point(titleBarPoint(random, window.frame))}});
        withModifiers(scrollStroke(random));
    } else if (roll < 30 && !windows.empty()) {
        // A send to the next space with the super modifier and Control, held on past the lift
        // while the program posts the system's space key: with hotkeys on, that key passes the
        // program's tap while the super modifier is down.
        const auto& window = random.pick(windows);
        gesture.kind = "space move";
        hardware.push_back({{"pointer", point(titleBarPoint(random, window.frame))}});
        hardware.push_back(modifiersStep({"control", "fn"}));
        const double sideways = random.chance(0.5) ? 200 : -200;
        hardware.push_back(
            Json{{"scroll",
                  {{"moves", Json::array({{{"travel", point({0, -200})}, {"events", 8}},
                                          {{"travel", point({sideways, 0})}, {"events", 8}}})}}}});
        hardware.push_back(Json{{"pause", random.uniform(0.2, 2)}});
        hardware.push_back(modifiersStep({}));
    } else if (roll < 42) {
        // A tab of a window with tabs, of whichever kind its application shows.
        sim::Tabs& tabs = sim::Tabs::install(world);
        std::vector<std::pair<const OnScreenWindow*, CGRect>> found;
        for (const auto& window : windows) {
            for (const auto& bar : tabs.barsOf(*window.node)) {
                for (const auto& tab : bar.tabs) {
                    if (const auto frame = tab->frame())
                        found.emplace_back(&window, *frame);
                }
            }
        }
        if (found.empty())
            return makeGesture(random, world, 0);
        const auto& [window, frame] = random.pick(found);
        gesture.kind = "tab";
        hardware.push_back({{"pointer", point({random.uniform(frame.minX(), frame.maxX() - 1),
                                               random.uniform(frame.minY(), frame.maxY() - 1)})}});
        withModifiers(scrollStroke(random));
    } else if (roll < 52) {
        sim::Dock* dock = sim::Dock::of(world);
        std::vector<std::shared_ptr<sim::Node>> tiles;
        if (dock != nullptr) {
            for (const auto& tile : dock->list()->children()) {
                if (tile->frame())
                    tiles.push_back(tile);
            }
        }
        if (tiles.empty())
            return makeGesture(random, world, 0);
        const auto& tile = random.pick(tiles);
        const CGRect frame = *tile->frame();
        gesture.kind = "Dock tile";
        hardware.push_back({{"pointer", point({frame.midX(), frame.midY()})}});
        withModifiers(scrollStroke(random));
    } else if (roll < 62) {
        gesture.kind = "menu bar";
        hardware.push_back({{"pointer", point(menuBarPoint(random, world))}});
        withModifiers(scrollStroke(random));
    } else if (roll < 70 && !windows.empty()) {
        const auto& window = random.pick(windows);
        gesture.kind = "pinch";
        hardware.push_back({{"pointer", point(titleBarPoint(random, window.frame))}});
        withModifiers(pinchStroke(random));
    } else if (roll < 74 && !windows.empty()) {
        const auto& window = random.pick(windows);
        gesture.kind = "double tap";
        hardware.push_back({{"pointer", point(titleBarPoint(random, window.frame))}});
        withModifiers(Json{{"doubleTap", Json::object()}});
    } else if (roll < 78) {
        gesture.kind = "wheel";
        hardware.push_back({{"pointer", point(anywhere(random, world))}});
        withModifiers(Json{{"wheel", {{"lines", random.between(-5, 5)}}}});
    } else if (roll < 92) {
        // Hotkeys act on the focused window of the front application.
        gesture.kind = "hotkey";
        const bool alone = random.chance(0.15);
        if (!alone)
            hardware.push_back(modifiersStep(random.pick(hotkeyModifiers)));
        for (int i = random.between(1, 3); i > 0; --i) {
            hardware.push_back(
                {{"key", {{"code", random.pick(hotkeyKeys)}, {"repeats", random.between(0, 2)}}}});
        }
        if (!alone)
            hardware.push_back(modifiersStep({}));
    } else {
        // Mission Control shows while the fingers scroll.
        gesture.kind = "Mission Control";
        gesture.steps.push_back(Json{
            {"meanwhile", {{"overview", random.chance(0.7) ? "missionControl" : "appExpose"}}}});
        gesture.steps.push_back(
            Json{{"meanwhile", {{"in", random.uniform(0.1, 1.5)}, {"overview", nullptr}}}});
        hardware.push_back({{"pointer", point(anywhere(random, world))}});
        withModifiers(scrollStroke(random));
    }
    gesture.steps.push_back(Json{{"hardware", std::move(hardware)}});
    return gesture;
}

// --- Checks

std::map<std::string, LivingWindow> livingWindows(sim::World& world) {
    std::map<std::string, LivingWindow> found;
    forEachWindow(world, [&](ProcessId pid, const std::shared_ptr<sim::WindowNode>& window) {
        const std::string name = sim::elementName(world, window->element());
        found.emplace(name, LivingWindow{pid, name});
    });
    return found;
}

std::optional<ProcessId> originTarget(sim::World& world, std::string_view line) {
    constexpr std::string_view prefix = "Origin: ";
    if (!line.starts_with(prefix))
        return std::nullopt;
    line.remove_prefix(prefix.size());
    const std::size_t space = line.find(' ');
    const std::string_view bundle = line.substr(0, space);
    const std::string_view type = space == std::string_view::npos ? "" : line.substr(space + 1);
    for (const ProcessId pid : applications(world)) {
        const sim::Process* process = world.process(pid);
        if (process != nullptr && process->bundleIdentifier == bundle)
            return pid;
    }
    if (type != "minDockItem")
        return std::nullopt;
    sim::Dock* dock = sim::Dock::of(world);
    if (dock == nullptr)
        return std::nullopt;
    const CGPoint pointer = sim::InputDevices::of(world).pointer();
    for (const auto& child : dock->list()->children()) {
        const auto tile = std::dynamic_pointer_cast<sim::DockTileNode>(child);
        if (!tile || !tile->frame() || !tile->frame()->containsPoint(pointer))
            continue;
        if (const auto window = tile->window.lock())
            return window->pid();
    }
    return std::nullopt;
}

bool engineIsIdle(const engine::Engine& engine) {
    const auto& core = engine.core();
    return !core->touchEngine() && !core->keyEngine();
}

bool engineClosedOrQuit(sim::World& world, ProcessId pid) {
    for (const sim::JournalEntry& entry : sim::Journal::of(world).entries()) {
        if (const auto* posted = std::get_if<sim::PostedEvent>(&entry)) {
            const desktop_calls::CGEvent& event = posted->event;
            if (event.type == desktop_calls::CGEventType::keyDown &&
                event.flags.contains(CGEventFlags::maskCommand) &&
                (event.keyCode == keyW || event.keyCode == keyQ)) {
                return true;
            }
            if (event.type == desktop_calls::CGEventType::otherMouseUp)
                return true;
        } else if (const auto* request = std::get_if<sim::WorkspaceRequest>(&entry)) {
            if (request->kind == sim::WorkspaceRequest::Kind::terminate && request->pid == pid)
                return true;
        }
    }
    return false;
}

namespace {

double overlap(const CGRect& a, const CGRect& b) {
    const double width = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const double height = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    return width > 0 && height > 0 ? width * height : 0;
}

std::string frameText(const CGRect& frame) {
    return Json::array({frame.minX(), frame.minY(), frame.width(), frame.height()}).dump();
}

}  // namespace

std::vector<std::string> windowLines(sim::World& world) {
    std::vector<std::string> lines;
    forEachWindow(world, [&](ProcessId pid, const std::shared_ptr<sim::WindowNode>& window) {
        const auto frame = window->frame();
        lines.push_back(sim::elementName(world, window->element()) + " of " + std::to_string(pid) +
                        ": " + (frame ? frameText(*frame) : std::string("no frame")) +
                        (window->isMinimized() ? " minimised" : "") +
                        (window->isFullScreen() ? " full screen" : ""));
    });
    return lines;
}

bool showsGesture(sim::World& world) {
    return sim::Cursor::of(world).hideCount() > 0 ||
           !sim::ProgramWindows::of(world).visible().empty();
}

bool tapIsOff(sim::World& world) {
    const auto& taps = sim::EventTaps::of(world);
    const auto live = taps.liveTaps();
    return std::any_of(live.begin(), live.end(),
                       [&](const auto& tap) { return !taps.isEnabled(tap); });
}

std::vector<Violation> check(sim::World& world, const engine::Engine& engine,
                             const std::map<std::string, LivingWindow>& before,
                             const Gesture& gesture, const std::set<ProcessId>& targets) {
    std::vector<Violation> found;
    const auto after = livingWindows(world);
    for (const auto& [name, window] : before) {
        if (after.contains(name) || gesture.closedWindows.contains(name) ||
            gesture.quitProcesses.contains(window.pid)) {
            continue;
        }
        if (targets.contains(window.pid) && engineClosedOrQuit(world, window.pid))
            continue;
        found.push_back({"window lost", name + " of process " + std::to_string(window.pid)});
    }

    const auto displays = sim::Displays::of(world).displays();
    for (const auto& window : windowsOf(world)) {
        const bool shown = std::any_of(displays.begin(), displays.end(), [&](const auto& display) {
            const auto frame = sim::Displays::of(world).topLeftFrame(display.uuid);
            return frame && overlap(*frame, window.frame) > 0;
        });
        if (!shown)
            found.push_back(
                {"window off every display", window.name + " at " + frameText(window.frame)});
        // Where the pointer can take its title bar: below a menu bar, part of it across on a
        // display, as the window server keeps every window it moves (one in full screen fills
        // its display instead).
        const CGPoint reachable = sim::WindowServer::of(world).reachableOrigin(window.frame);
        const double off =
            std::hypot(reachable.x - window.frame.minX(), reachable.y - window.frame.minY());
        // Less than a thousandth of a point is the arithmetic's, not the window's.
        if (!window.node->isFullScreen() && !displays.empty() && off > 0.001) {
            found.push_back({"title bar out of reach",
                             window.name + " at " + frameText(window.frame) + ", reachable at " +
                                 Json::array({reachable.x, reachable.y}).dump()});
        }
    }

    // A title bar the button took is held only while a button is down.
    const auto heldWindow = sim::WindowServer::of(world).heldWindow();
    if (heldWindow && !heldWindow->isDestroyed() &&
        sim::InputDevices::of(world).pressedMouseButtons() == 0) {
        found.push_back({"window held",
                         sim::elementName(world, heldWindow->element()) + " with no button down"});
    }

    const CGEventFlags modifiers = CGEventFlags::maskShift | CGEventFlags::maskControl |
                                   CGEventFlags::maskAlternate | CGEventFlags::maskCommand |
                                   CGEventFlags::maskSecondaryFn;
    const CGEventFlags held = sim::InputDevices::of(world).heldModifierFlags() & modifiers;
    if (!held.isEmpty()) {
        found.push_back({"device modifier held", "flags " + std::to_string(held.rawValue())});
    }
    if (engine::ZoralCore::modifierKeyDown()) {
        // The tap misses what comes while the window server has disabled it.
        const auto& taps = sim::EventTaps::of(world);
        found.push_back({"engine modifier held",
                         "the core believes a modifier is down (the tap timed out " +
                             std::to_string(taps.outcomeCount(sim::TapOutcome::timedOut)) +
                             " times and missed " +
                             std::to_string(taps.outcomeCount(sim::TapOutcome::missed)) +
                             " events in the gesture" +
                             (tapIsOff(world) ? ", and the tap is still off)" : ")")});
    }

    // A key the user types never carries a modifier that only the program holds.
    const CGEventFlags typedModifiers = CGEventFlags::maskShift | CGEventFlags::maskControl |
                                        CGEventFlags::maskAlternate | CGEventFlags::maskCommand;
    for (const sim::TypedKey& key : sim::InputPipeline::of(world).typedKeys()) {
        // The press is what acts (Command-W closes a window); its release acts on nothing.
        const CGEventFlags extra = key.event.flags & typedModifiers & ~key.heldByHands;
        if (key.event.type != desktop_calls::CGEventType::keyDown || extra.isEmpty())
            continue;
        found.push_back(
            {"typed key carries the program's modifier",
             "key " + std::to_string(key.event.keyCode) +
                 (key.event.type == desktop_calls::CGEventType::keyDown ? " down" : " up") +
                 " with flags " + std::to_string(key.event.flags.rawValue()) +
                 " while the hands held " + std::to_string(key.heldByHands.rawValue())});
        break;
    }

    // What the program posts is meant for the system: its own tap taking such an event as the
    // user's input (swallowing it, or changing it) starts what nobody asked for and keeps the
    // system from doing what was asked.
    std::vector<desktop_calls::CGEvent> posted;
    for (const sim::JournalEntry& entry : sim::Journal::of(world).entries()) {
        if (const auto* event = std::get_if<sim::PostedEvent>(&entry); event && event->tap)
            posted.push_back(event->event);
    }
    for (const sim::TapRecord& record : sim::EventTaps::of(world).records()) {
        if (record.outcome != sim::TapOutcome::swallowed &&
            record.outcome != sim::TapOutcome::replaced) {
            continue;
        }
        const bool ours = std::any_of(posted.begin(), posted.end(), [&](const auto& event) {
            return event.type == record.event.type && event.keyCode == record.event.keyCode &&
                   event.timestamp == record.event.timestamp && event.flags == record.event.flags;
        });
        if (ours) {
            found.push_back({"unasked action", "the program's own event of type " +
                                                   std::to_string(static_cast<int>(record.type)) +
                                                   " (key " + std::to_string(record.event.keyCode) +
                                                   ") was " + sim::tapOutcomeName(record.outcome) +
                                                   " by its tap as the user's"});
        }
    }

    if (engineIsIdle(engine)) {
        if (const auto hidden = sim::Cursor::of(world).hideCount(); hidden > 0)
            found.push_back({"cursor hidden", "hide count " + std::to_string(hidden)});
        const auto visible = sim::ProgramWindows::of(world).visible();
        if (!visible.empty()) {
            found.push_back(
                {"tooltip up", std::to_string(visible.size()) + " of the program's windows"});
        }
    }

    for (const auto& [window, record] : engine::SnappedWindows::shared().entries()) {
        const auto node = world.resolve(window->element());
        if (!node || node->isDestroyed()) {
            found.push_back({"registry holds a gone window",
                             "window " + (record.windowNumber ? std::to_string(*record.windowNumber)
                                                              : std::string("without a number"))});
        }
    }
    return found;
}

void HeldApplications::probe(sim::World& world, ProcessId pid) {
    const sim::Process* process = world.process(pid);
    if (process != nullptr && process->hung &&
        desktop::UnresponsiveApplications::shared().isUnresponsive(pid)) {
        heldSince_.emplace(pid, platform::uptimeSeconds());
    }
}

void HeldApplications::unhangsAt(ProcessId pid, double time) {
    unhangs_.emplace(pid, time);
}

std::vector<Violation> HeldApplications::check(sim::World& world) {
    std::vector<Violation> found;
    const double now = platform::uptimeSeconds();
    for (auto held = heldSince_.begin(); held != heldSince_.end();) {
        const auto [pid, since] = *held;
        const sim::Process* process = world.process(pid);
        const auto [first, last] = unhangs_.equal_range(pid);
        const bool answered = std::any_of(first, last, [&, since = since](const auto& unhang) {
            return unhang.second > since && unhang.second <= now;
        });
        if (process == nullptr || !process->hung || answered) {
            held = heldSince_.erase(held);
            continue;
        }
        if (!desktop::UnresponsiveApplications::shared().isUnresponsive(pid)) {
            found.push_back({"hung application let go", "process " + std::to_string(pid) +
                                                            ", held at " + std::to_string(since) +
                                                            " s, hung since, let go by " +
                                                            std::to_string(now) + " s"});
            held = heldSince_.erase(held);
            continue;
        }
        ++held;
    }
    return found;
}

void HeldApplications::clear() {
    heldSince_.clear();
    unhangs_.clear();
}

std::size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

}  // namespace zoral::soak
