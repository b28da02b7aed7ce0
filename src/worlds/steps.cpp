#include "worlds/steps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/ax_error.h"
#include "desktop_calls/accessibility.h"
#include "desktop_calls/events.h"
#include "platform/dispatch.h"
#include "platform/enum_table.h"
#include "platform/output.h"
#include "platform/scheduler.h"
#include "settings/action_user_type.h"
#include "settings/defaults.h"
#include "settings/defaults_keys.h"
#include "shortcuts/global_shortcuts.h"
#include "shortcuts/modifier_conversion.h"
#include "sim/alerts.h"
#include "sim/application_node.h"
#include "sim/displays.h"
#include "sim/element_names.h"
#include "sim/hands.h"
#include "sim/hardware_script.h"
#include "sim/journal.h"
#include "sim/program_bundle.h"
#include "sim/status_bar.h"
#include "sim/system_settings.h"
#include "sim/window_drags.h"
#include "sim/window_node.h"
#include "sim/window_server.h"
#include "sim/world.h"
#include "sim/world_bounds.h"
#include "sim/world_builder.h"
#include "sim/world_description.h"
#include "sim/world_file.h"
#include "sim/world_format.h"
#include "worlds/happenings.h"
#include "worlds/journal_text.h"
#include "worlds/step_codecs.h"

namespace zoral::worlds {

namespace ax = desktop_calls::ax;
using platform::Json;
using sim::json_codec::fail;
using sim::json_codec::Place;

namespace {

// Longer runs of the clock are no use to a script and could keep it busy for ever.
constexpr double longestAdvance = 24 * 60 * 60;
// Screen coordinates beyond this lie on no display, as in world files.
constexpr double farthestCoordinate = sim::bounds::farthestCoordinate;

std::string resultText(ax::Error error) {
    if (error == ax::success)
        return "ok";
    const std::string_view name = desktop::axErrorName(error);
    return "error " +
           (name == "UnknownDefault" ? std::to_string(static_cast<int>(error)) : std::string(name));
}

void advance(sim::World&, const Json& arguments, const Place& at) {
    const double seconds = sim::json_codec::read<double>(arguments, at);
    if (seconds < 0 || seconds > longestAdvance)
        fail(at, "takes seconds from 0 to " + std::to_string(static_cast<int>(longestAdvance)));
    platform::Scheduler::current().runFor(seconds);
}

void read(sim::World& world, const Json& arguments, const Place& at) {
    const auto step = sim::json_codec::read<AttributeStep>(arguments, at);
    const auto result =
        ax::copyAttributeValue(elementNamed(world, step.element, at), step.attribute);
    platform::output::printLine("read " + step.attribute + ": " +
                                (result.ok() ? sim::valueToJson(world, result.value()).dump()
                                             : resultText(result.error())));
}

void set(sim::World& world, const Json& arguments, const Place& at) {
    const auto step = sim::json_codec::read<SetStep>(arguments, at);
    const ax::Element element = elementNamed(world, step.element, at);
    const sim::ElementNames& names = sim::ElementNames::of(world);
    const ax::Value value = sim::toValue(step.value, [&](const sim::ElementReference& reference) {
        const auto found = names.elementFor(reference);
        if (!found)
            fail(at.key("value"), "no element is named \"" + *reference.name + "\"");
        return *found;
    });
    const ax::Error error = ax::setAttributeValue(element, step.attribute, value);
    platform::output::printLine("set " + step.attribute + ": " + resultText(error));
}

void perform(sim::World& world, const Json& arguments, const Place& at) {
    const auto step = sim::json_codec::read<ActionStep>(arguments, at);
    const ax::Error error = ax::performAction(elementNamed(world, step.element, at), step.action);
    platform::output::printLine("perform " + step.action + ": " + resultText(error));
}

void hitTest(sim::World& world, const Json& arguments, const Place& at) {
    const auto point = sim::json_codec::read<platform::CGPoint>(arguments, at);
    if (std::abs(point.x) > farthestCoordinate || std::abs(point.y) > farthestCoordinate)
        fail(at, "a coordinate lies from -1e9 to 1e9");
    const auto hit = ax::copyElementAtPosition(ax::createSystemWide(), static_cast<float>(point.x),
                                               static_cast<float>(point.y));
    platform::output::printLine(
        "hitTest: " + (hit.ok() ? sim::elementName(world, hit.value()) : resultText(hit.error())));
}

void trusted(sim::World& world, const Json& arguments, const Place& at) {
    world.setTrusted(sim::json_codec::read<bool>(arguments, at));
}

// The part of a world file that the step's name names, read as a world file reads it.
sim::WorldDescription worldPart(const Place& at, const Json& arguments) {
    Json part = Json::object();
    part[at.text()] = arguments;
    return sim::parseWorldDescription(part);
}

// Each part of the settings that the step names becomes what it says; the others stay.
void systemSettings(sim::World&, const Json& arguments, const Place& at) {
    (void)worldPart(at, arguments);
    try {
        sim::WorldDescription now;
        now.systemSettings = sim::readSystemSettings();
        Json merged = sim::formatWorldDescription(now).value(at.text(), Json::object());
        merged.update(arguments);
        sim::writeSystemSettings(worldPart(at, merged).systemSettings);
    } catch (const sim::SystemSettingsError& error) {
        fail(at, error.what());
    }
}

void loginItems(sim::World& world, const Json& arguments, const Place& at) {
    const sim::LoginItemsDescription items = worldPart(at, arguments).loginItems;
    const bool usesService =
        items.serviceStatus != desktop_calls::SMAppServiceStatus::notRegistered ||
        items.registerFailure || items.unregisterFailure;
    if (usesService && !(sim::SystemVersion::of(world).version() >=
                         desktop_calls::OperatingSystemVersion{13, 0, 0})) {
        fail(at, "the system has no login service before version 13");
    }
    sim::setLoginItems(world, items);
}

void programBundle(sim::World& world, const Json& arguments, const Place& at) {
    sim::ProgramBundle::of(world).setPath(worldPart(at, arguments).programBundle);
}

void hang(sim::World& world, const Json& arguments, const Place& at) {
    processOf(world, arguments, at).hung = true;
}

void unhang(sim::World& world, const Json& arguments, const Place& at) {
    processOf(world, arguments, at).hung = false;
}

desktop_calls::CGEventFlags flagsOf(const std::vector<Modifier>& modifiers) {
    desktop_calls::CGEventFlags flags;
    for (const Modifier modifier : modifiers) {
        switch (modifier) {
            case Modifier::shift:
                flags = flags | desktop_calls::CGEventFlags::maskShift;
                break;
            case Modifier::control:
                flags = flags | desktop_calls::CGEventFlags::maskControl;
                break;
            case Modifier::option:
                flags = flags | desktop_calls::CGEventFlags::maskAlternate;
                break;
            case Modifier::command:
                flags = flags | desktop_calls::CGEventFlags::maskCommand;
                break;
            case Modifier::fn:
                flags = flags | desktop_calls::CGEventFlags::maskSecondaryFn;
                break;
        }
    }
    return flags;
}

std::uint8_t edgesOf(const std::vector<Edge>& edges) {
    std::uint8_t mask = 0;
    for (const Edge edge : edges) {
        switch (edge) {
            case Edge::left:
                mask |= sim::leftEdge;
                break;
            case Edge::right:
                mask |= sim::rightEdge;
                break;
            case Edge::top:
                mask |= sim::topEdge;
                break;
            case Edge::bottom:
                mask |= sim::bottomEdge;
                break;
        }
    }
    return mask;
}

// Drags run on the virtual clock, a move every sixtieth of a second; the step lets them end and
// prints the window's frame then.
void runDrag(sim::World& world, const Json& arguments, const Place& at, bool byEdges) {
    const auto step = sim::json_codec::read<DragStep>(arguments, at);
    if (std::abs(step.by.x) > farthestCoordinate || std::abs(step.by.y) > farthestCoordinate)
        fail(at.key("by"), "a distance lies from -1e9 to 1e9");
    const std::uint8_t edges = edgesOf(step.edges);
    if (byEdges && ((edges & sim::leftEdge) && (edges & sim::rightEdge)))
        fail(at.key("edges"), "left and right are opposite edges");
    if (byEdges && ((edges & sim::topEdge) && (edges & sim::bottomEdge)))
        fail(at.key("edges"), "top and bottom are opposite edges");
    if (byEdges && edges == 0)
        fail(at, "needs \"edges\"");
    if (!byEdges && !step.edges.empty())
        fail(at.key("edges"), "a drag takes the title bar; a resize takes edges");
    const auto element = sim::elementNamed(world, step.window);
    if (!element)
        fail(at.key("window"), "no element is named \"" + step.window + "\"");
    const auto window = std::dynamic_pointer_cast<sim::WindowNode>(world.resolve(*element));
    if (!window)
        fail(at.key("window"), "\"" + step.window + "\" is no window");
    // The window, and the hands on its title bar or edge, stay where worlds have coordinates, so
    // that the world after the step loads again.
    if (const auto frame = window->frame()) {
        const double bottom =
            std::max(frame->maxY(), frame->minY() + sim::WindowServer::titleBarHeight);
        if (std::max(std::abs(frame->minX() + step.by.x), std::abs(frame->maxX() + step.by.x)) >
                farthestCoordinate ||
            std::max(std::abs(frame->minY() + step.by.y), std::abs(bottom + step.by.y)) >
                farthestCoordinate) {
            fail(at.key("by"), "would take the window beyond " +
                                   sim::bounds::boundText(farthestCoordinate) +
                                   " points of the origin");
        }
    }
    sim::Hands& hands = sim::Hands::of(world);
    if (hands.isBusy())
        fail(at, "the hands are busy with an earlier stroke");
    const auto moves = static_cast<int>(step.moves);
    if (byEdges)
        hands.resizeWindow(*window, edges, step.by, moves, flagsOf(step.modifiers));
    else
        hands.dragWindow(*window, step.by, moves, flagsOf(step.modifiers));
    platform::Scheduler& scheduler = platform::Scheduler::current();
    while (hands.isBusy())
        scheduler.runFor(sim::Hands::defaultInterval);
    const auto frame = window->isDestroyed() ? std::nullopt : window->frame();
    platform::output::printLine(
        std::string(byEdges ? "resize" : "drag") + " " + step.window + ": " +
        (frame ? sim::valueToJson(world, ax::Value(*frame)).dump() : std::string("gone")));
}

void drag(sim::World& world, const Json& arguments, const Place& at) {
    runDrag(world, arguments, at, false);
}

void resize(sim::World& world, const Json& arguments, const Place& at) {
    runDrag(world, arguments, at, true);
}

void journal(sim::World& world, const Json& arguments, const Place& at) {
    const auto step = sim::json_codec::read<JournalStep>(arguments, at);
    sim::Journal& journal = sim::Journal::of(world);
    const auto entries = journal.entries();
    platform::output::printLine("journal: " + std::to_string(entries.size()) + " entries");
    // A long run keeps only the latest entries.
    const std::int64_t dropped =
        journal.recordedCount() - static_cast<std::int64_t>(entries.size());
    if (dropped > 0)
        platform::output::printLine("  (" + std::to_string(dropped) + " earlier entries not kept)");
    for (const sim::JournalEntry& entry : entries) {
        std::array<char, 32> time{};
        std::snprintf(time.data(), time.size(), "%.3f", sim::timeOf(entry));
        platform::output::printLine("  " + std::string(time.data()) + " " + journalLine(entry));
    }
    if (step.clear)
        journal.clear();
}

// What the input started (a gesture's action, an animation) gets this long after the input.
constexpr double hardwareSettle = 1;

void hardware(sim::World& world, const Json& arguments, const Place& at) {
    const auto read = sim::hardwareStepsFromJson(arguments);
    if (!read.ok())
        fail(at, read.error());
    const double seconds = sim::Hands::of(world).play(read.value());
    platform::Scheduler::current().runFor(seconds + hardwareSettle);
    platform::output::printLine("hardware: " + std::to_string(read.value().size()) + " steps");
}

void windows(sim::World& world, const Json& arguments, const Place& at) {
    if (!arguments.is_object() || !arguments.empty())
        fail(at, "takes {}");
    platform::output::printLine("windows:");
    for (const desktop_calls::ProcessId pid : world.processIds()) {
        const sim::Process* process = world.process(pid);
        const auto application =
            process ? std::dynamic_pointer_cast<sim::ApplicationNode>(process->application)
                    : nullptr;
        if (!application)
            continue;
        for (const auto& window : application->windows()) {
            const auto frame = window->frame();
            platform::output::printLine(
                "  " + sim::elementName(world, window->element()) + ": " +
                (frame ? sim::valueToJson(world, ax::Value(*frame)).dump() : std::string("none")) +
                (window->isMinimized() ? " minimised" : ""));
        }
    }
}

// --- The program's status items, their menus and its alerts. What the user does reaches the
// program on its main queue; each step lets the program's work that is ready run.

std::shared_ptr<desktop_calls::StatusItem> statusItemAt(sim::World& world, std::int64_t place,
                                                        const Place& at) {
    const auto items = sim::SystemStatusBar::of(world).items();
    if (place >= static_cast<std::int64_t>(items.size())) {
        fail(at.key("item"), "the program has " + std::to_string(items.size()) +
                                 " status items, and none at place " + std::to_string(place));
    }
    return items[static_cast<std::size_t>(place)];
}

void clickStatusItem(sim::World& world, const Json& arguments, const Place& at) {
    const auto step = sim::json_codec::read<StatusItemStep>(arguments, at);
    const auto item = statusItemAt(world, step.item, at);
    const bool clicked = sim::Hands::of(world).clickStatusItem(
        *item, step.button == Button::left ? desktop_calls::CGMouseButton::left
                                           : desktop_calls::CGMouseButton::right);
    platform::Scheduler::current().runUntilIdle();
    platform::output::printLine(std::string("clickStatusItem: ") +
                                (clicked ? "clicked" : "not in the menu bar"));
}

void dragStatusItemOut(sim::World& world, const Json& arguments, const Place& at) {
    const auto step = sim::json_codec::read<StatusItemStep>(arguments, at);
    if (step.button != Button::left)
        fail(at.key("button"), "the status bar takes items with the left button");
    const auto item = statusItemAt(world, step.item, at);
    sim::Hands& hands = sim::Hands::of(world);
    if (hands.isBusy())
        fail(at, "the hands are busy with an earlier stroke");
    const bool dragged = hands.dragStatusItemOut(*item);
    platform::Scheduler& scheduler = platform::Scheduler::current();
    while (hands.isBusy())
        scheduler.runFor(sim::Hands::defaultInterval);
    // The item vanishes a moment after the release.
    scheduler.runFor(sim::SystemStatusBar::removalDelay);
    platform::output::printLine(std::string("dragStatusItemOut: ") +
                                (!dragged            ? "not in the menu bar"
                                 : item->isVisible() ? "still visible"
                                                     : "removed"));
}

void chooseMenuItem(sim::World& world, const Json& arguments, const Place& at) {
    const auto titles = sim::json_codec::read<std::vector<std::string>>(arguments, at);
    if (titles.empty())
        fail(at, "takes the titles that lead to the item");
    const bool chosen = sim::Hands::of(world).chooseMenuItem(titles);
    platform::Scheduler::current().runUntilIdle();
    platform::output::printLine(std::string("chooseMenuItem: ") +
                                (chosen ? "chosen" : "no such item to choose"));
}

void answerAlert(sim::World& world, const Json& arguments, const Place& at) {
    sim::Alerts& alerts = sim::Alerts::of(world);
    if (alerts.onScreen().empty())
        fail(at, "no alert is on screen");
    bool answered = false;
    if (arguments.is_string()) {
        answered = alerts.answer(arguments.get<std::string>());
    } else {
        const std::int64_t button = sim::json_codec::read<std::int64_t>(arguments, at);
        answered = button >= 0 && alerts.answer(static_cast<std::size_t>(button));
    }
    if (!answered)
        fail(at, "the alert has no such button");
    platform::Scheduler::current().runUntilIdle();
    platform::output::printLine("answerAlert: answered");
}

std::string menuLine(const desktop_calls::MenuItem& item) {
    if (item.isSeparatorItem())
        return "-----";
    std::string line = item.state == desktop_calls::ControlStateValue::on ? "[x] " : "[ ] ";
    line += item.displayedTitle().string();
    if (!item.keyEquivalent.empty()) {
        line += "  key " + Json(item.keyEquivalent).dump() + " mask " +
                hexText(item.keyEquivalentModifierMask.rawValue());
    }
    if (!item.enabled)
        line += "  disabled";
    return line;
}

void statusBar(sim::World& world, const Json& arguments, const Place& at) {
    if (!arguments.is_object() || !arguments.empty())
        fail(at, "takes {}");
    const sim::SystemStatusBar& bar = sim::SystemStatusBar::of(world);
    platform::output::printLine("statusBar:");
    for (const auto& item : bar.items()) {
        const auto frame = bar.frameOf(*item);
        const desktop_calls::StatusBarButton* button = item->button();
        platform::output::printLine(
            "  " + item->autosaveName() + ": " + (item->isVisible() ? "visible" : "removed") +
            (frame ? " at " + sim::valueToJson(world, ax::Value(*frame)).dump() : std::string()) +
            " image " + (button && button->image() ? *button->image() : std::string("none")));
    }
    if (const auto menu = bar.openMenu()) {
        platform::output::printLine("  open menu:");
        for (const auto& item : menu->visibleItems())
            platform::output::printLine("    " + menuLine(*item));
    }
    for (const auto& alert : sim::Alerts::of(world).onScreen()) {
        platform::output::printLine("  alert " + std::to_string(alert.alert) + " " +
                                    Json(alert.messageText).dump() + " buttons " +
                                    Json(alert.buttons).dump());
    }
}

// Turns on kinds of action by their stored names.
void enable(sim::World&, const Json& arguments, const Place& at) {
    using settings::ActionUserType;
    namespace Defaults = settings::Defaults;
    const auto names = sim::json_codec::read<std::vector<std::string>>(arguments, at);
    auto enabled = Defaults::readValue(Defaults::Keys::actions());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto found = platform::fromRawValue<ActionUserType>(names[i]);
        if (!found)
            fail(at.index(i), "no kind of action is named \"" + names[i] + "\"");
        enabled.insert(*found);
    }
    Defaults::writeValue(Defaults::Keys::actions(), enabled);
    platform::output::printLine("enable: " + std::to_string(names.size()) + " kinds of action");
}

void plugDisplay(sim::World& world, const Json& arguments, const Place& at) {
    const auto step = sim::json_codec::read<PlugDisplayStep>(arguments, at);
    auto& displays = sim::Displays::of(world);
    for (const sim::Display& display : displays.displays()) {
        if (display.number == step.number)
            fail(at.key("number"), "another display has the number");
        if (display.uuid == step.uuid)
            fail(at.key("uuid"), "another display has the UUID");
    }
    if (step.menuBarHeight < 0 || step.menuBarHeight > step.frame.height())
        fail(at.key("menuBarHeight"), "from 0 to the display's height");
    displays.addDisplay({.number = step.number,
                         .uuid = step.uuid,
                         .frame = step.frame,
                         .menuBarHeight = step.menuBarHeight});
    platform::output::printLine("plugDisplay: " + std::to_string(displays.displays().size()) +
                                " displays");
}

void unplugDisplay(sim::World& world, const Json& arguments, const Place& at) {
    auto& displays = sim::Displays::of(world);
    if (!displays.removeDisplay(sim::json_codec::read<std::int64_t>(arguments, at)))
        fail(at, "no display has the number");
    platform::output::printLine("unplugDisplay: " + std::to_string(displays.displays().size()) +
                                " displays");
}

void appearance(sim::World&, const Json& arguments, const Place& at) {
    const auto chosen = sim::json_codec::read<Appearance>(arguments, at);
    platform::output::printLine(std::string("appearance: ") +
                                (chosen == Appearance::dark ? "dark" : "light"));
    sim::setInterfaceStyle(chosen == Appearance::dark ? std::optional<std::string>("Dark")
                                                      : std::nullopt);
}

void recordShortcut(sim::World&, const Json& arguments, const Place& at) {
    namespace GlobalShortcuts = shortcuts::GlobalShortcuts;
    const auto step = sim::json_codec::read<RecordShortcutStep>(arguments, at);
    if (step.keyCode < 0 || step.keyCode > 127)
        fail(at.key("keyCode"), "a key code from 0 to 127");
    for (std::size_t i = 0; i < step.modifiers.size(); ++i) {
        if (step.modifiers[i] == Modifier::fn)
            fail(at.key("modifiers").index(i), "a shortcut takes shift, control, option, command");
    }
    const auto flags = settings::ModifierFlags(flagsOf(step.modifiers).rawValue());
    GlobalShortcuts::storeShortcut(GlobalShortcuts::Shortcut::withCarbonValues(
                                       step.keyCode, GlobalShortcuts::carbonModifierMask(flags)),
                                   GlobalShortcuts::Name(step.name));
    platform::output::printLine("recordShortcut: " + step.name);
}

void meanwhile(sim::World& world, const Json& arguments, const Place& at) {
    if (!arguments.is_object())
        fail(at, "expected an object");
    double in = 0;
    std::function<void(sim::World&)> happen;
    for (const auto& [key, value] : arguments.items()) {
        if (key == "in") {
            in = sim::json_codec::read<double>(value, at.key("in"));
            if (in < 0 || in > longestAdvance)
                fail(at.key("in"),
                     "takes seconds from 0 to " + std::to_string(static_cast<int>(longestAdvance)));
        } else if (happen) {
            fail(at.key(key), "one happening a step");
        } else {
            happen = happening(world, key, value, at.key(key));
        }
    }
    if (!happen)
        fail(at, "needs what happens");
    platform::DispatchQueue::main().asyncAfter(
        platform::DispatchTime::now() + in, [weakWorld = world.weak(), happen = std::move(happen)] {
            if (const auto living = weakWorld.lock())
                happen(*living);
        });
}

constexpr std::array<std::pair<std::string_view, Step>, 27> stepTable{{
    {"advance", advance},
    {"read", read},
    {"set", set},
    {"perform", perform},
    {"hitTest", hitTest},
    {"trusted", trusted},
    {"systemSettings", systemSettings},
    {"loginItems", loginItems},
    {"programBundle", programBundle},
    {"hang", hang},
    {"unhang", unhang},
    {"drag", drag},
    {"resize", resize},
    {"journal", journal},
    {"hardware", hardware},
    {"windows", windows},
    {"clickStatusItem", clickStatusItem},
    {"dragStatusItemOut", dragStatusItemOut},
    {"chooseMenuItem", chooseMenuItem},
    {"answerAlert", answerAlert},
    {"statusBar", statusBar},
    {"enable", enable},
    {"plugDisplay", plugDisplay},
    {"unplugDisplay", unplugDisplay},
    {"appearance", appearance},
    {"recordShortcut", recordShortcut},
    {"meanwhile", meanwhile},
}};

}  // namespace

std::span<const std::pair<std::string_view, Step>> steps() {
    return stepTable;
}

}  // namespace zoral::worlds
