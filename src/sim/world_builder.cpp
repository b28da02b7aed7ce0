// Building a world from a checked description of a world file.

#include "sim/world_builder.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/error.h"
#include "sim/application_node.h"
#include "sim/button_node.h"
#include "sim/cursor.h"
#include "sim/displays.h"
#include "sim/dock.h"
#include "sim/element_names.h"
#include "sim/enhanced_interface.h"
#include "sim/hands.h"
#include "sim/hot_keys.h"
#include "sim/input_devices.h"
#include "sim/iohid.h"
#include "sim/keyboard_layout.h"
#include "sim/login_items.h"
#include "sim/menu_bar.h"
#include "sim/program_bundle.h"
#include "sim/spaces.h"
#include "sim/tabs.h"
#include "sim/timing.h"
#include "sim/window_node.h"
#include "sim/window_parts.h"
#include "sim/window_server.h"
#include "sim/workspace.h"
#include "sim/world.h"
#include "sim/world_description.h"

namespace zoral::sim {

namespace {

// Builds what a checked file describes; nothing here can fail.
class Builder {
public:
    Builder(World& world, const WorldDescription& file)
        : world_(world), file_(file), names_(ElementNames::of(world)) {}

    void run() {
        world_.setLatency(file_.latency);
        for (const LatencyRuleDescription& rule : file_.latencyRules) {
            world_.addLatencyRule(
                {.pid = rule.pid ? std::optional(static_cast<desktop_calls::ProcessId>(*rule.pid))
                                 : std::nullopt,
                 .kind = rule.kind,
                 .name = rule.name,
                 .seconds = rule.seconds});
        }
        world_.setTrusted(file_.trusted);
        const TimingDescription& times = file_.timing;
        world_.component<Timing>() = {.activation = times.activation,
                                      .termination = times.termination,
                                      .hide = times.hide,
                                      .minimize = times.minimize,
                                      .restore = times.restore,
                                      .fullScreenEnter = times.fullScreenEnter,
                                      .fullScreenExit = times.fullScreenExit};
        world_.component<Tabs>().setDetachLatency(times.tabDetach);
        SystemVersion::of(world_).setVersion(file_.systemVersion);
        world_.setProgramPid(static_cast<desktop_calls::ProcessId>(file_.programPid));
        buildDisplays();
        // The world's own displays are there as it loads; its later changes take their time.
        Displays::of(world_).setChangeLatency(times.displayChange);
        buildInput();
        buildLoginItems();
        for (const auto& [url, identifier] : file_.bundles)
            workspace(world_).installBundle(url, identifier);
        if (file_.programBundle)
            ProgramBundle::of(world_).setPath(*file_.programBundle);
        collectNumbers();
        for (const ProcessDescription& process : file_.processes)
            buildProcess(process);
        buildStatusItems();
        // Every element has its name now.
        for (const auto& [node, attribute, value] : deferred_)
            node->set(attribute, toValue(*value, [&](const ElementReference& reference) {
                          return *names_.elementFor(reference);
                      }));
        if (file_.dock)
            buildDock(*file_.dock);
        buildWindowOrder();
        if (file_.overview == OverviewKind::missionControl)
            Spaces::of(world_).showMissionControl();
        else if (file_.overview == OverviewKind::appExpose)
            Spaces::of(world_).showAppExpose();
    }

private:
    struct Deferred {
        std::shared_ptr<Node> node;
        std::string attribute;
        const AttributeValue* value;
    };

    // The user's hands and what the system does with their input.
    void buildInput() {
        InputDevices& devices = InputDevices::of(world_);
        devices.movePointer(file_.pointer);
        const desktop_calls::CGEventFlags modifiers(
            static_cast<std::uint64_t>(file_.modifierFlags));
        devices.setHeldModifierFlags(modifiers);
        std::uint64_t buttons = 0;
        for (const std::int64_t button : file_.pressedButtons)
            buttons |= std::uint64_t{1} << button;
        devices.setPressedMouseButtons(buttons);
        devices.setEventCreationFails(file_.eventCreationFails);
        Hands& hands = Hands::of(world_);
        hands.setNaturalScrolling(file_.naturalScrolling);
        hands.setHeldModifiers(modifiers);
        auto& monitoring = world_.component<InputMonitoringAccess>();
        monitoring.post = file_.inputMonitoring.post;
        monitoring.listen = file_.inputMonitoring.listen;
        KeyboardLayouts::of(world_).selectLayout(file_.keyboardLayout.identifier);
        HotKeys& hotKeys = HotKeys::of(world_);
        for (const HeldHotKeyDescription& held : file_.hotKeys.held) {
            hotKeys.holdCombination({.keyCode = static_cast<std::uint32_t>(held.keyCode),
                                     .modifiers = static_cast<std::uint32_t>(held.modifiers)});
        }
        hotKeys.setInstallEventHandlerFails(file_.hotKeys.installHandlerFails);
        hotKeys.setSymbolicHotKeysUnavailable(file_.hotKeys.symbolicHotKeysUnavailable);
        Cursor& cursor = Cursor::of(world_);
        cursor.setHideCount(file_.cursor.hideCount);
        cursor.setSetsCursorInBackground(file_.cursor.setsCursorInBackground);
    }

    void buildLoginItems() { setLoginItems(world_, file_.loginItems); }

    // The numbers the file gives its windows, which the windows it leaves unnumbered must not get.
    void collectNumbers() {
        const std::function<void(const ElementContents&)> visit = [&](const ElementContents& at) {
            for (const ElementDescription& child : at.children) {
                if (child.window && child.window->number)
                    declaredNumbers_.insert(*child.window->number);
                visit(child.contents);
            }
        };
        for (const ProcessDescription& process : file_.processes)
            visit(process.application);
    }

    // The listed windows in front of the others of their level, in the list's order.
    void buildWindowOrder() {
        WindowServer& server = WindowServer::of(world_);
        for (auto number = file_.windowOrder.rbegin(); number != file_.windowOrder.rend();
             ++number) {
            if (const auto window = server.windowNumbered(*number))
                server.orderFront(*window);
        }
    }

    void buildDisplays() {
        if (file_.displays.empty())
            return;
        std::vector<Display> displays;
        std::vector<DisplaySpaces> spaces;
        for (const DisplayDescription& display : file_.displays) {
            displays.push_back({.number = display.number,
                                .uuid = display.uuid,
                                .frame = display.frame,
                                .menuBarHeight = display.menuBarHeight,
                                .dock = display.dock});
            if (display.spaces.empty())
                continue;
            DisplaySpaces entry{.identifier = display.uuid,
                                .current = display.currentSpace.value_or(display.spaces[0].id)};
            for (const SpaceDescription& space : display.spaces)
                entry.spaces.push_back({.id = space.id, .fullScreen = space.fullScreen});
            spaces.push_back(std::move(entry));
        }
        Displays::of(world_).setDisplays(std::move(displays));
        if (file_.mainDisplay)
            Displays::of(world_).setMainDisplay(file_.mainDisplay);
        if (!spaces.empty())
            Spaces::of(world_).setDisplaySpaces(std::move(spaces));
    }

    void buildProcess(const ProcessDescription& description) {
        const auto pid = static_cast<desktop_calls::ProcessId>(description.pid);
        Process& process = world_.addProcess(pid, description.bundleIdentifier, description.name);
        // The first process listed is the front-most.
        world_.bringToBack(pid);
        process.hung = description.hung;
        process.pidUnreadable = description.pidUnreadable;
        process.latency = description.latency;
        ApplicationInfo& info = workspace(world_).info(pid);
        info.bundleURL = description.bundleURL;
        info.activationPolicy = description.activationPolicy;
        info.hidden = description.hidden;
        info.refusesTermination = description.refusesTermination;
        const WindowOptionsDescription& options = description.windowOptions;
        process.windowOptions = {.level = static_cast<int>(options.layer),
                                 .clickThrough = options.clickThrough,
                                 .allSpaces = options.allSpaces};
        if (description.enhancedUserInterface) {
            world_.component<EnhancedInterface>().setValue(pid, description.enhancedUserInterface);
        }
        fill(process.application, description.application);
        if (const auto& menuBar = description.menuBar) {
            const MenuBarElements elements = MenuBar::of(world_).add(pid, menuBar->menus);
            name(menuBar->id, elements.bar);
        }
    }

    void buildStatusItems() {
        for (const StatusItemDescription& item : file_.statusItems) {
            std::shared_ptr<StatusItemSlot> slot;
            if (item.width)
                slot = std::make_shared<StatusItemSlot>(StatusItemSlot{.width = *item.width});
            name(item.id, MenuBar::of(world_).addStatusItem(
                              static_cast<desktop_calls::ProcessId>(item.pid), item.title, slot));
        }
    }

    void name(const std::optional<std::string>& id, const std::shared_ptr<Node>& node) {
        if (id && node)
            names_.add(*id, node->element());
    }

    void buildParts(const std::shared_ptr<WindowNode>& window,
                    const std::vector<WindowPartDescription>& parts) {
        for (const WindowPartDescription& part : parts) {
            if (const auto& bar = part.titleBar) {
                const auto buttons = WindowParts::of(world_).add(window, bar->style);
                name(bar->closeId, buttons[0]);
                name(bar->minimizeId, buttons[1]);
                name(bar->greenId, buttons[2]);
            } else if (part.toolbar) {
                name(part.toolbar->id, WindowParts::of(world_).add(window, part.toolbar->place)[0]);
            } else if (part.content) {
                name(part.content->id, WindowParts::of(world_).add(window, part.content->place)[0]);
            } else if (part.popover) {
                name(part.popover->id, WindowParts::of(world_).add(window, part.popover->place)[0]);
            } else if (part.menu) {
                name(part.menu->id, WindowParts::of(world_).add(window, part.menu->place)[0]);
            }
        }
    }

    std::shared_ptr<Node> makeElement(desktop_calls::ProcessId pid,
                                      const ElementDescription& element) {
        if (element.role == WindowNode::role)
            return makeWindow(pid, element.window.value_or(WindowDescription{}));
        if (element.role == ButtonNode::role)
            return world_.makeNode<ButtonNode>(pid);
        return world_.makeNode(pid, element.role);
    }

    std::shared_ptr<WindowNode> makeWindow(desktop_calls::ProcessId pid,
                                           const WindowDescription& description) {
        std::int64_t number = 0;
        if (description.number) {
            number = *description.number;
        } else {
            do {
                number = WindowServer::of(world_).allocateNumber();
            } while (declaredNumbers_.contains(number));
        }
        auto window = world_.makeNode<WindowNode>(pid, number,
                                                  WindowLimits{.minimum = description.minimumSize,
                                                               .maximum = description.maximumSize,
                                                               .fixedSize = description.fixedSize});
        if (description.layer)
            window->setLayer(static_cast<int>(*description.layer));
        window->setFrameBeforeFullScreen(description.frameBeforeFullScreen);
        return window;
    }

    // What the window server and the application add to a window once it is in its application.
    void finishWindow(const std::shared_ptr<WindowNode>& window,
                      const WindowDescription& description) {
        // The window server keeps the space of the windows it has.
        if (description.space)
            Spaces::of(world_).placeWindow(window->windowNumber(), *description.space);
        WindowServer& server = WindowServer::of(world_);
        const bool ownOptions = description.clickThrough || description.allSpaces;
        if (const auto placed = ownOptions ? server.window(*window) : std::nullopt) {
            WindowOptions options = placed->options;
            options.clickThrough = description.clickThrough.value_or(options.clickThrough);
            options.allSpaces = description.allSpaces.value_or(options.allSpaces);
            if (!(options == placed->options))
                server.setOptions(*window, options);
        }
        buildParts(window, description.parts);
        for (const TabBarDescription& bar : description.tabBars) {
            std::vector<std::string> titles;
            for (const TabDescription& tab : bar.tabs)
                titles.push_back(tab.title);
            const TabStrip strip =
                Tabs::install(world_).addTabs(window, bar.shape, titles, bar.top);
            for (std::size_t i = 0; i < bar.tabs.size(); ++i) {
                if (bar.tabs[i].id)
                    names_.add(*bar.tabs[i].id, strip.tabs[i]->element());
            }
        }
    }

    void fill(const std::shared_ptr<Node>& node, const ElementContents& contents) {
        if (contents.id)
            names_.add(*contents.id, node->element());
        for (const auto& [name, value] : contents.attributes)
            deferred_.push_back({node, name, &value});
        for (const std::string& name : contents.settable)
            node->setSettable(name);
        if (contents.actions)
            node->setActions(*contents.actions);
        for (const ElementDescription& child : contents.children) {
            auto made = makeElement(node->pid(), child);
            node->appendChild(made);
            fill(made, child.contents);
            if (const auto window = std::dynamic_pointer_cast<WindowNode>(made))
                finishWindow(window, child.window.value_or(WindowDescription{}));
        }
    }

    void buildDock(const DockDescription& description) {
        Dock& dock = Dock::install(world_, static_cast<desktop_calls::ProcessId>(description.pid));
        for (const DockTileDescription& tile : description.tiles) {
            switch (tile.kind) {
                case DockTileKind::application:
                    dock.addApplicationTile(*tile.title, *tile.url);
                    break;
                case DockTileKind::folder:
                    dock.addFolderTile(*tile.title, *tile.url);
                    break;
                case DockTileKind::separator:
                    dock.addSeparator();
                    break;
                case DockTileKind::trash:
                    dock.addTrash();
                    break;
            }
        }
        // The tiles of minimised windows follow from the windows.
        for (const ProcessDescription& process : file_.processes) {
            const auto application =
                applicationNodeOf(world_, static_cast<desktop_calls::ProcessId>(process.pid));
            if (!application)
                continue;
            for (const auto& window : application->windows()) {
                if (window->isMinimized())
                    dock.windowMinimized(window);
            }
        }
    }

    World& world_;
    const WorldDescription& file_;
    ElementNames& names_;
    std::vector<Deferred> deferred_;
    std::set<std::int64_t> declaredNumbers_;
};

}  // namespace

void buildWorld(World& world, const WorldDescription& description) {
    Builder(world, description).run();
}

void setLoginItems(World& world, const LoginItemsDescription& description) {
    LoginItems& items = LoginItems::of(world);
    const auto error = [](const std::optional<ErrorDescription>& failure) {
        return failure ? platform::makeError(failure->domain, failure->code, failure->description)
                       : nullptr;
    };
    items.setServiceStatus(description.serviceStatus);
    items.injectRegisterFailure(error(description.registerFailure));
    items.injectUnregisterFailure(error(description.unregisterFailure));
    items.setSessionListAvailable(description.sessionListAvailable);
    items.setSnapshotFails(description.snapshotFails);
    for (const SessionLoginItem& item : items.sessionItems())
        items.removeSessionItem(item.identifier);
    for (const SessionLoginItemDescription& item : description.sessionItems)
        items.addSessionItem(item.url, item.properties, item.resolves);
}

}  // namespace zoral::sim
