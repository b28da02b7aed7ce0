// Checking a world file's description against itself and against the world it joins, before
// anything of it is built.

#include "sim/world_checker.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "sim/dock.h"
#include "sim/element_names.h"
#include "sim/json_codec.h"
#include "sim/keyboard_layout.h"
#include "sim/system_settings.h"
#include "sim/window_node.h"
#include "sim/window_server.h"
#include "sim/world.h"
#include "sim/world_description.h"

namespace zoral::sim {

using json_codec::fail;
using json_codec::Place;

namespace {

// The system version from which the main application's service makes it start at login.
constexpr desktop_calls::OperatingSystemVersion firstServiceVersion{13, 0, 0};

// Attributes that an element answers from its place in the tree or its role, never from what is
// stored: a stored value would never be read.
constexpr std::string_view treeAttributes[] = {"AXRole", "AXParent", "AXChildren"};
// What a window computes from its position, size and application.
constexpr std::string_view computedWindowAttributes[] = {"AXFrame", "AXMain"};

template <std::size_t N>
bool isOneOf(const std::string& name, const std::string_view (&names)[N]) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// What a value must be for the window to act on it.
const char* windowAttributeFault(const std::string& name, const AttributeValue& value) {
    if (name == "AXPosition" && !std::holds_alternative<platform::CGPoint>(value.value))
        return "a window's position is a point";
    if (name == "AXSize" && !std::holds_alternative<platform::CGSize>(value.value))
        return "a window's size is a size";
    if ((name == "AXMinimized" || name == "AXFullScreen") &&
        !std::holds_alternative<bool>(value.value)) {
        return "expected true or false";
    }
    if (isOneOf(name, computedWindowAttributes))
        return "follows from the window and cannot be stored";
    return nullptr;
}

bool fitsWithin(platform::CGSize size, const std::optional<platform::CGSize>& minimum,
                const std::optional<platform::CGSize>& maximum) {
    if (minimum && (size.width < minimum->width || size.height < minimum->height))
        return false;
    if (maximum && (size.width > maximum->width || size.height > maximum->height))
        return false;
    return true;
}

// Refuses what the keys' own checks cannot see: what the file names must exist, what must be
// unique is, and nothing clashes with the world the file joins.
class Checker {
public:
    Checker(World& world, const WorldDescription& file)
        : world_(world), file_(file), names_(ElementNames::of(world)) {}

    void run() {
        const Place root;
        checkDisplays(root);
        for (std::size_t i = 0; i < file_.processes.size(); ++i)
            checkProcess(file_.processes[i], root.key("processes").index(i));
        checkStatusItems(root.key("statusItems"));
        if (file_.dock)
            checkDock(*file_.dock, root.key("dock"));
        checkSettings(root.key("systemSettings"));
        checkProgram(root);
        checkWindowOrder(root.key("windowOrder"));
        checkKeyboard(root);
        checkLoginItems(root.key("loginItems"));
        // Every element has its name now.
        for (const auto& [name, place] : references_) {
            if (!fileNames_.contains(name) && !names_.isTaken(name))
                fail(place, "no element is named \"" + name + "\"");
        }
        for (const auto& [space, place] : windowSpaces_) {
            if (!spaces_.contains(space))
                fail(place, "no display has the space " + std::to_string(space));
        }
    }

private:
    void checkDisplays(const Place& root) {
        std::set<std::int64_t> numbers;
        std::set<std::string> uuids;
        std::optional<std::size_t> withDock;
        for (std::size_t i = 0; i < file_.displays.size(); ++i) {
            const DisplayDescription& display = file_.displays[i];
            const Place at = root.key("displays").index(i);
            if (display.number && !numbers.insert(*display.number).second)
                fail(at.key("number"), "another display has the number");
            if (!display.uuid.empty() && !uuids.insert(display.uuid).second)
                fail(at.key("uuid"), "another display has the UUID");
            if (display.menuBarHeight > display.frame.height())
                fail(at.key("menuBarHeight"), "higher than the display");
            if (display.dock) {
                const double room = display.dock->edge == DockEdge::bottom
                                        ? display.frame.height() - display.menuBarHeight
                                        : display.frame.width();
                if (display.dock->thickness > room)
                    fail(at.key("dock").key("thickness"), "thicker than the display");
                if (withDock)
                    fail(at.key("dock"), "the Dock is on one display only");
                withDock = i;
            }
            if (!display.spaces.empty() && display.uuid.empty())
                fail(at.key("spaces"), "spaces need the display's \"uuid\"");
            if (!display.spaces.empty() &&
                std::all_of(display.spaces.begin(), display.spaces.end(),
                            [](const SpaceDescription& space) { return space.fullScreen; })) {
                fail(at.key("spaces"), "a display has a desktop among its spaces");
            }
            for (std::size_t s = 0; s < display.spaces.size(); ++s) {
                if (!spaces_.insert(display.spaces[s].id).second)
                    fail(at.key("spaces").index(s).key("id"), "another space has the id");
            }
            if (display.currentSpace && std::none_of(display.spaces.begin(), display.spaces.end(),
                                                     [&](const SpaceDescription& space) {
                                                         return space.id == *display.currentSpace;
                                                     })) {
                fail(at.key("currentSpace"), "not one of the display's spaces");
            }
        }
        if (file_.mainDisplay && !numbers.contains(*file_.mainDisplay))
            fail(root.key("mainDisplay"), "no display has the number");
        const auto& orientation = file_.systemSettings.dockOrientation;
        if (withDock && orientation && *orientation != file_.displays[*withDock].dock->edge) {
            fail(root.key("systemSettings").key("dockOrientation"),
                 "the Dock's side differs from its display's");
        }
    }

    void checkProgram(const Place& root) {
        if (file_.overview && !file_.dock)
            checkPid(Dock::defaultPid, root.key("overview"));
        const auto program = static_cast<desktop_calls::ProcessId>(file_.programPid);
        if (pids_.contains(file_.programPid) ||
            (world_.process(program) != nullptr && program != world_.programPid())) {
            fail(root.key("programPid"), "pid " + std::to_string(file_.programPid) + " is taken");
        }
    }

    void checkWindowOrder(const Place& at) {
        std::set<std::int64_t> listed;
        for (std::size_t i = 0; i < file_.windowOrder.size(); ++i) {
            const std::int64_t number = file_.windowOrder[i];
            if (!windowNumbers_.contains(number))
                fail(at.index(i), "no window of the file has the number " + std::to_string(number));
            if (!listed.insert(number).second)
                fail(at.index(i), "window " + std::to_string(number) + " is listed already");
            // Higher levels always lie in front.
            if (i > 0 && levels_[number] > levels_[file_.windowOrder[i - 1]])
                fail(at.index(i), "a window of a higher level than the one before it");
        }
    }

    void checkKeyboard(const Place& root) {
        for (std::size_t i = 0; i < file_.pressedButtons.size(); ++i) {
            if (std::count(file_.pressedButtons.begin(),
                           file_.pressedButtons.begin() + static_cast<std::ptrdiff_t>(i),
                           file_.pressedButtons[i]) > 0) {
                fail(root.key("pressedButtons").index(i), "the button is listed already");
            }
        }
        if (const auto& layout = file_.keyboardLayout.identifier) {
            const auto known = KeyboardLayouts::of(world_).layoutIdentifiers();
            if (std::find(known.begin(), known.end(), *layout) == known.end()) {
                std::vector<std::string_view> names(known.begin(), known.end());
                fail(root.key("keyboardLayout"),
                     "expected " + json_codec::joinedNames(names.data(), names.size()) +
                         ", or null for none");
            }
        }
        const auto& held = file_.hotKeys.held;
        for (std::size_t i = 0; i < held.size(); ++i) {
            if (std::find(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(i), held[i]) !=
                held.begin() + static_cast<std::ptrdiff_t>(i)) {
                fail(root.key("hotKeys").key("held").index(i), "the combination is held already");
            }
        }
    }

    // The service belongs to newer systems: older ones have only the session's list.
    void checkLoginItems(const Place& at) {
        if (file_.systemVersion >= firstServiceVersion)
            return;
        const LoginItemsDescription& items = file_.loginItems;
        const char* const fault = "the system has no login service before version 13";
        if (items.serviceStatus != desktop_calls::SMAppServiceStatus::notRegistered)
            fail(at.key("serviceStatus"), fault);
        if (items.registerFailure)
            fail(at.key("registerFailure"), fault);
        if (items.unregisterFailure)
            fail(at.key("unregisterFailure"), fault);
    }

    void checkPid(std::int64_t pid, const Place& at) {
        if (!pids_.insert(pid).second ||
            world_.process(static_cast<desktop_calls::ProcessId>(pid)) != nullptr) {
            fail(at, "pid " + std::to_string(pid) + " is taken");
        }
    }

    void checkProcess(const ProcessDescription& process, const Place& at) {
        checkPid(process.pid, at.key("pid"));
        processLayer_ = process.windowOptions.layer;
        checkContents(process.application, at, true);
        // The menu bar follows the application's other children.
        if (process.menuBar && process.menuBar->id)
            checkName(*process.menuBar->id, at.key("menuBar").key("id"));
    }

    void checkStatusItems(const Place& at) {
        for (std::size_t i = 0; i < file_.statusItems.size(); ++i) {
            const StatusItemDescription& item = file_.statusItems[i];
            if (std::none_of(
                    file_.processes.begin(), file_.processes.end(),
                    [&](const ProcessDescription& process) { return process.pid == item.pid; })) {
                fail(at.index(i).key("pid"), "no process of the file has the pid");
            }
            if (item.id)
                checkName(*item.id, at.index(i).key("id"));
        }
    }

    // Each part is of one kind; the names of its elements are the file's.
    void checkParts(const std::vector<WindowPartDescription>& parts, const Place& at) {
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const WindowPartDescription& part = parts[i];
            const Place place = at.index(i);
            const int kinds = int(part.titleBar.has_value()) + int(part.toolbar.has_value()) +
                              int(part.content.has_value()) + int(part.popover.has_value()) +
                              int(part.menu.has_value());
            if (kinds != 1) {
                fail(place, "a part is one of titleBar, toolbar, content, popover or menu");
            }
            const auto name = [&](const std::optional<std::string>& id, const Place& where) {
                if (id)
                    checkName(*id, where);
            };
            if (part.titleBar) {
                const Place bar = place.key("titleBar");
                name(part.titleBar->closeId, bar.key("closeId"));
                name(part.titleBar->minimizeId, bar.key("minimizeId"));
                name(part.titleBar->greenId, bar.key("greenId"));
            }
            if (part.toolbar)
                name(part.toolbar->id, place.key("toolbar").key("id"));
            if (part.content)
                name(part.content->id, place.key("content").key("id"));
            if (part.popover)
                name(part.popover->id, place.key("popover").key("id"));
            if (part.menu)
                name(part.menu->id, place.key("menu").key("id"));
        }
    }

    void checkName(const std::string& name, const Place& at) {
        if (!fileNames_.insert(name).second || names_.isTaken(name))
            fail(at, "the name \"" + name + "\" is taken");
    }

    static bool isFullScreen(const ElementDescription& element) {
        const auto found = element.contents.attributes.find("AXFullScreen");
        if (found == element.contents.attributes.end())
            return false;
        const bool* flag = std::get_if<bool>(&found->second.value);
        return flag != nullptr && *flag;
    }

    void checkContents(const ElementContents& contents, const Place& at, bool isApplication) {
        if (contents.id)
            checkName(*contents.id, at.key("id"));
        for (const auto& [name, value] : contents.attributes) {
            const Place place = at.key("attributes").key(name);
            if (isOneOf(name, treeAttributes))
                fail(place, "the element's own, and cannot be stored");
            collectReferences(value, place);
        }
        for (std::size_t i = 0; i < contents.children.size(); ++i)
            checkElement(contents.children[i], at.key("children").index(i), isApplication);
    }

    void collectReferences(const AttributeValue& value, const Place& at) {
        if (const auto* reference = std::get_if<ElementReference>(&value.value)) {
            if (reference->name)
                references_.emplace_back(*reference->name, at);
        } else if (const auto* items = std::get_if<AttributeValue::Array>(&value.value)) {
            for (std::size_t i = 0; i < items->size(); ++i)
                collectReferences((*items)[i], at.index(i));
        }
    }

    void checkElement(const ElementDescription& element, const Place& at, bool underApplication) {
        if (element.role.empty())
            fail(at.key("role"), "must not be empty");
        const bool isWindow = element.role == WindowNode::role;
        if (isWindow && !underApplication)
            fail(at.key("role"), "a window is a child of its application");
        if (element.window && !isWindow)
            fail(at.key("window"), "only an AXWindow has window fields");
        if (isWindow)
            checkWindow(element, at);
        checkContents(element.contents, at, false);
        // The parts and the tabs come after the window's other children.
        if (element.window) {
            checkParts(element.window->parts, at.key("window").key("parts"));
            const auto& bars = element.window->tabBars;
            for (std::size_t b = 0; b < bars.size(); ++b) {
                const Place tabs = at.key("window").key("tabBars").index(b).key("tabs");
                for (std::size_t t = 0; t < bars[b].tabs.size(); ++t) {
                    if (const auto& id = bars[b].tabs[t].id)
                        checkName(*id, tabs.index(t).key("id"));
                }
            }
        }
    }

    void checkWindow(const ElementDescription& element, const Place& at) {
        const WindowDescription window = element.window.value_or(WindowDescription{});
        const Place fields = at.key("window");
        if (window.number) {
            levels_[*window.number] = window.layer.value_or(processLayer_);
            if (!windowNumbers_.insert(*window.number).second ||
                WindowServer::of(world_).windowNumbered(*window.number)) {
                fail(fields.key("number"),
                     "window number " + std::to_string(*window.number) + " is taken");
            }
        }
        if (window.frameBeforeFullScreen && !isFullScreen(element))
            fail(fields.key("frameBeforeFullScreen"), "only a window in full screen has one");
        for (std::size_t b = 0; b < window.tabBars.size(); ++b) {
            if (window.tabBars[b].tabs.empty())
                fail(fields.key("tabBars").index(b).key("tabs"), "a tab bar has at least one tab");
        }
        if (window.minimumSize && window.maximumSize &&
            !fitsWithin(*window.minimumSize, std::nullopt, window.maximumSize)) {
            fail(fields.key("maximumSize"), "smaller than the minimum size");
        }
        if (window.space)
            windowSpaces_.emplace_back(*window.space, fields.key("space"));
        for (const auto& [name, value] : element.contents.attributes) {
            const Place place = at.key("attributes").key(name);
            if (const char* fault = windowAttributeFault(name, value))
                fail(place, fault);
            if (name == "AXSize" && !fitsWithin(std::get<platform::CGSize>(value.value),
                                                window.minimumSize, window.maximumSize)) {
                fail(place, "outside the window's minimum and maximum size");
            }
        }
    }

    void checkDock(const DockDescription& dock, const Place& at) {
        checkPid(dock.pid, at.key("pid"));
        for (std::size_t i = 0; i < dock.tiles.size(); ++i) {
            const DockTileDescription& tile = dock.tiles[i];
            const Place place = at.key("tiles").index(i);
            const bool hasTarget =
                tile.kind == DockTileKind::application || tile.kind == DockTileKind::folder;
            for (const auto& [key, value] : {std::pair{"title", &tile.title}, {"url", &tile.url}}) {
                if (hasTarget && !*value)
                    fail(place, std::string("needs \"") + key + "\"");
                if (!hasTarget && *value)
                    fail(place.key(key), "separators and the trash have none");
            }
        }
    }

    void checkSettings(const Place& at) {
        for (const auto& [identifier, entry] : file_.systemSettings.symbolicHotKeys) {
            const Place place = at.key("symbolicHotKeys").key(identifier);
            if (identifier.empty() || identifier.size() > 9 ||
                !std::all_of(identifier.begin(), identifier.end(),
                             [](char c) { return c >= '0' && c <= '9'; })) {
                fail(place, "a hot key's identifier is a decimal number");
            }
            const auto& [character, keyCode, modifiers] = entry.parameters;
            if (character < 0 || character > 0xFFFF)
                fail(place.key("parameters").index(0), "a character is a number from 0 to 65535");
            if (keyCode < 0 || keyCode > 0xFFFF)
                fail(place.key("parameters").index(1), "a key code is a number from 0 to 65535");
            if (modifiers < 0 || modifiers > 0xFFFFFFFF)
                fail(place.key("parameters").index(2), "modifier flags are 32 bits");
        }
        for (const auto& [domain, values] : file_.systemSettings.inputDevices) {
            if (std::find(inputDeviceDomains.begin(), inputDeviceDomains.end(), domain) ==
                inputDeviceDomains.end()) {
                fail(at.key("inputDevices").key(domain), "no pointing device has this domain");
            }
        }
    }

    World& world_;
    const WorldDescription& file_;
    const ElementNames& names_;
    std::set<std::int64_t> pids_;
    std::set<std::string> fileNames_;
    std::set<std::int64_t> windowNumbers_;
    // The level of each numbered window, and of the windows of the process checked now.
    std::map<std::int64_t, std::int64_t> levels_;
    std::int64_t processLayer_ = 0;
    std::set<std::int64_t> spaces_;
    std::vector<std::pair<std::string, Place>> references_;
    std::vector<std::pair<std::int64_t, Place>> windowSpaces_;
};

}  // namespace

void checkWorldDescription(World& world, const WorldDescription& description) {
    Checker(world, description).run();
}

}  // namespace zoral::sim
