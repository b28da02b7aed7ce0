#include "sim/spaces.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "desktop_calls/key_codes.h"
#include "desktop_calls/spaces.h"
#include "platform/home.h"
#include "platform/plist_serialization.h"
#include "sim/displays.h"
#include "sim/dock.h"
#include "sim/input_pipeline.h"
#include "sim/system_settings.h"
#include "sim/window_server.h"
#include "sim/workspace.h"
#include "sim/world.h"

namespace zoral::sim {

namespace {

// The modifier keys a hot key can ask for: shift, control, option, command, fn.
constexpr std::uint64_t hotKeyModifierMask =
    (desktop_calls::CGEventFlags::maskShift | desktop_calls::CGEventFlags::maskControl |
     desktop_calls::CGEventFlags::maskAlternate | desktop_calls::CGEventFlags::maskCommand |
     desktop_calls::CGEventFlags::maskSecondaryFn)
        .rawValue();

struct HotKey {
    desktop_calls::CGKeyCode keyCode = 0;
    std::uint64_t modifiers = 0;
};

// The system's shortcut for one space left ("79") or right ("81"): the user's entry when the file
// has one (none when it is disabled), Control-Fn-arrow without one.
std::optional<HotKey> spaceHotKey(bool towardsRight) {
    const HotKey fallback{
        towardsRight ? desktop_calls::virtualKey::rightArrow : desktop_calls::virtualKey::leftArrow,
        (desktop_calls::CGEventFlags::maskControl | desktop_calls::CGEventFlags::maskSecondaryFn)
            .rawValue()};
    const auto path = platform::preferencesFile(symbolicHotKeysDomain);
    if (!path)
        return fallback;
    std::ifstream file(*path, std::ios::binary);
    if (!file)
        return fallback;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                          std::istreambuf_iterator<char>()};
    platform::PlistObject root;
    try {
        root = platform::readPlist(bytes).object;
    } catch (const platform::PlistSerializationError&) {
        return fallback;
    }
    const platform::PlistObject* keys = root.find("AppleSymbolicHotKeys");
    const platform::PlistObject* entry =
        keys != nullptr ? keys->find(towardsRight ? "81" : "79") : nullptr;
    if (entry == nullptr)
        return fallback;
    const platform::PlistObject* enabled = entry->find("enabled");
    if (enabled != nullptr && enabled->boolValue() == false)
        return std::nullopt;
    const platform::PlistObject* value = entry->find("value");
    const platform::PlistObject* parameters =
        value != nullptr ? value->find("parameters") : nullptr;
    const auto* array = parameters != nullptr ? parameters->getIf<platform::PlistArray>() : nullptr;
    if (array == nullptr || array->size() < 3)
        return fallback;
    const auto code = (*array)[1].integerValue();
    const auto modifiers = (*array)[2].integerValue();
    if (!code || !modifiers || !code->int64Value() || !modifiers->int64Value() ||
        *code->int64Value() < 0 || *code->int64Value() > 0xFFFF || *modifiers->int64Value() < 0)
        return fallback;
    return HotKey{static_cast<desktop_calls::CGKeyCode>(*code->int64Value()),
                  static_cast<std::uint64_t>(*modifiers->int64Value())};
}

// The overview's group, in the application of the Dock that draws it (started when none runs);
// none when the Dock's process has gone.
std::shared_ptr<Node> makeOverview(World& world, std::string title) {
    const desktop_calls::ProcessId dock = Dock::install(world).pid();
    Process* process = world.process(dock);
    if (process == nullptr)
        return nullptr;
    auto overview = world.makeNode(dock, ax::role::group);
    overview->set(ax::attribute::title, std::move(title));
    process->application->appendChild(overview);
    return overview;
}

}  // namespace

Spaces& Spaces::of(World& world) {
    return world.component<Spaces>();
}

Spaces& Spaces::current() {
    return of(World::current());
}

void Spaces::setDisplaySpaces(std::vector<DisplaySpaces> displays) {
    layout_.displays() = std::move(displays);
    layOut();
}

std::optional<DisplaySpaces> Spaces::displaySpaces(const std::string& identifier) const {
    const DisplaySpaces* display = layout_.find(identifier);
    return display != nullptr ? std::optional(*display) : std::nullopt;
}

std::optional<std::int64_t> Spaces::spaceOfWindow(std::int64_t windowNumber) const {
    return server_.spaceOf(windowNumber);
}

void Spaces::placeWindow(std::int64_t windowNumber, std::int64_t spaceId) {
    server_.placeOnSpace(windowNumber, spaceId);
}

bool Spaces::isShown(std::int64_t spaceId) const {
    return layout_.isShown(spaceId);
}

void Spaces::makeCurrent(DisplaySpaces& display, std::int64_t spaceId) {
    if (display.current == spaceId)
        return;
    if (const auto frame = displays_.topLeftFrame(display.identifier))
        server_.pinUnplaced(*frame, display.current);
    display.current = spaceId;
}

bool Spaces::switchSpace(const std::string& identifier, bool towardsRight) {
    DisplaySpaces* display = layout_.find(identifier);
    if (display == nullptr)
        return false;
    const auto at =
        std::find_if(display->spaces.begin(), display->spaces.end(),
                     [&](const SimSpace& space) { return space.id == display->current; });
    if (at == display->spaces.end())
        return false;
    const auto index = at - display->spaces.begin();
    const auto next = towardsRight ? index + 1 : index - 1;
    if (next < 0 || next >= std::ssize(display->spaces))
        return false;
    makeCurrent(*display, display->spaces[static_cast<std::size_t>(next)].id);
    const auto held = heldWindow();
    if (const auto placed = held ? server_.window(*held) : std::nullopt) {
        placeWindow(placed->number, display->current);
    } else {
        focusFrontWindow(identifier);
    }
    layOut();
    return true;
}

void Spaces::focusFrontWindow(const std::string& identifier) {
    // The active application stays active while it shows a window on the display; otherwise the
    // application of the front-most window there comes forward, as the system does on a switch.
    const auto frame = displays_.topLeftFrame(identifier);
    if (!frame)
        return;
    const auto active = workspace_.frontmost();
    std::optional<desktop_calls::ProcessId> front;
    for (const ServerWindow& window : server_.windows()) {
        if (window.options.level != windowLevel::normal || !server_.isVisible(*window.node))
            continue;
        const auto bounds = window.node->frame();
        if (!bounds || !frame->containsPoint({bounds->midX(), bounds->midY()}))
            continue;
        if (window.owner == active)
            return;
        if (!front)
            front = window.owner;
    }
    if (front)
        workspace_.activateNow(*front);
}

void Spaces::enterFullScreen(std::int64_t windowNumber, platform::CGPoint centre) {
    const auto identifier = displayAt(centre);
    DisplaySpaces* display = identifier ? layout_.find(*identifier) : nullptr;
    if (display == nullptr)
        return;
    std::int64_t id = 1;
    for (const auto& each : layout_.displays()) {
        for (const auto& space : each.spaces)
            id = std::max(id, space.id + 1);
    }
    display->spaces.push_back(SimSpace{.id = id, .fullScreen = true});
    makeCurrent(*display, id);
    placeWindow(windowNumber, id);
    layOut();
}

void Spaces::leaveFullScreen(std::int64_t windowNumber) {
    const auto space = spaceOfWindow(windowNumber);
    if (!space)
        return;
    for (auto& display : layout_.displays()) {
        const auto found = std::find_if(display.spaces.begin(), display.spaces.end(),
                                        [&](const SimSpace& s) { return s.id == *space; });
        if (found == display.spaces.end() || !found->fullScreen)
            continue;
        display.spaces.erase(found);
        const auto desktop = std::find_if(display.spaces.begin(), display.spaces.end(),
                                          [](const SimSpace& s) { return !s.fullScreen; });
        const std::int64_t home = desktop != display.spaces.end() ? desktop->id : 0;
        if (display.current == *space)
            display.current = home;
        placeWindow(windowNumber, home);
        layOut();
        return;
    }
}

bool Spaces::moveSpace(std::int64_t spaceId, const std::string& targetIdentifier) {
    DisplaySpaces* target = layout_.find(targetIdentifier);
    if (target == nullptr)
        return false;
    for (auto& source : layout_.displays()) {
        const auto at = std::find_if(source.spaces.begin(), source.spaces.end(),
                                     [&](const SimSpace& space) { return space.id == spaceId; });
        if (at == source.spaces.end())
            continue;
        // A display never goes without a space.
        if (&source == target || source.spaces.size() < 2)
            return false;
        const SimSpace moved = *at;
        source.spaces.erase(at);
        if (source.current == spaceId)
            source.current = source.spaces.front().id;
        target->spaces.push_back(moved);
        layOut();
        return true;
    }
    return false;
}

void Spaces::displayRemoved(const std::string& identifier, const std::string& home) {
    std::vector<DisplaySpaces>& displays = layout_.displays();
    const auto gone = std::find_if(displays.begin(), displays.end(), [&](const auto& display) {
        return display.identifier == identifier;
    });
    if (gone == displays.end())
        return;
    const DisplaySpaces removed = *gone;
    displays.erase(gone);
    DisplaySpaces* target = layout_.find(home);
    for (const SimSpace& space : removed.spaces) {
        if (target != nullptr && space.fullScreen) {
            target->spaces.push_back(space);
            continue;
        }
        for (const ServerWindow& window : server_.windows()) {
            if (window.space != space.id)
                continue;
            if (target != nullptr) {
                placeWindow(window.number, target->current);
            } else {
                // No spaces where it went: on whatever that display shows.
                server_.removeFromSpace(window.number);
            }
        }
    }
    layOut();
}

platform::PlistObject Spaces::describe() const {
    using platform::PlistObject;
    platform::PlistArray displays;
    for (const auto& display : layout_.displays()) {
        platform::PlistArray spaces;
        for (const auto& space : display.spaces) {
            platform::PlistDictionary entry{
                {std::string(desktop_calls::managedSpaceIDKey), PlistObject::integer(space.id)},
                {"type", PlistObject::integer(space.fullScreen ? 4 : 0)}};
            if (space.fullScreen)
                entry.emplace(desktop_calls::tileLayoutManagerKey, PlistObject::dictionary());
            spaces.push_back(PlistObject::dictionary(std::move(entry)));
        }
        displays.push_back(PlistObject::dictionary({
            {std::string(desktop_calls::displayIdentifierKey),
             PlistObject::string(display.identifier)},
            {std::string(desktop_calls::currentSpaceKey),
             PlistObject::dictionary({{std::string(desktop_calls::managedSpaceIDKey),
                                       PlistObject::integer(display.current)}})},
            {std::string(desktop_calls::spacesKey), PlistObject::array(std::move(spaces))},
        }));
    }
    return PlistObject::array(std::move(displays));
}

void Spaces::replaceAnswer(std::optional<platform::PlistObject> answer) {
    replaced_ = true;
    replacement_ = std::move(answer);
}

void Spaces::restoreAnswer() {
    replaced_ = false;
    replacement_.reset();
}

std::optional<platform::PlistObject> Spaces::answer() const {
    return replaced_ ? replacement_ : std::optional(describe());
}

// --- Mission Control

void Spaces::showMissionControl() {
    hide();
    overview_ = makeOverview(world_, "Mission Control");
    if (!overview_)
        return;
    showAbove();
    showsBars_ = true;
    layOut();
}

void Spaces::showAppExpose() {
    hide();
    overview_ = makeOverview(world_, "App Expose");
    if (!overview_)
        return;
    showAbove();
}

void Spaces::showAbove() {
    // The overview covers every window, the Dock's own tiles included.
    server_.setOptions(*overview_,
                       {.level = windowLevel::overlay, .clickThrough = false, .allSpaces = true});
}

void Spaces::hide() {
    if (!overview_)
        return;
    if (Process* dock = world_.process(overview_->pid()))
        dock->application->removeChild(overview_);
    const auto destroy = [](const auto& self, const std::shared_ptr<Node>& node) -> void {
        for (const auto& child : node->children())
            self(self, child);
        node->markDestroyed();
    };
    destroy(destroy, overview_);
    for (const auto& [id, button] : buttons_)
        button->markDestroyed();
    overview_.reset();
    showsBars_ = false;
    bars_.clear();
    buttons_.clear();
}

std::shared_ptr<Node> Spaces::buttonOf(std::int64_t spaceId) const {
    const auto found = buttons_.find(spaceId);
    return found != buttons_.end() ? found->second : nullptr;
}

std::shared_ptr<Node> Spaces::barOf(const std::string& identifier) const {
    const auto found = bars_.find(identifier);
    return found != bars_.end() ? found->second.bar : nullptr;
}

std::optional<std::string> Spaces::displayAt(platform::CGPoint point) const {
    for (const auto& display : layout_.displays()) {
        const auto frame = displays_.topLeftFrame(display.identifier);
        if (frame && frame->containsPoint(point))
            return display.identifier;
    }
    return std::nullopt;
}

void Spaces::layOut() {
    // App Expose shows no spaces bars.
    if (!overview_ || !showsBars_)
        return;
    const desktop_calls::ProcessId pid = overview_->pid();
    const auto place = [](Node& node, const platform::CGRect& frame) {
        node.set(ax::attribute::position, frame.origin);
        node.set(ax::attribute::size, frame.size);
        node.set(ax::attribute::frame, frame);
    };
    for (const auto& display : layout_.displays()) {
        const auto frame = displays_.topLeftFrame(display.identifier);
        if (!frame)
            continue;
        Bar& bar = bars_[display.identifier];
        if (!bar.group) {
            bar.group = world_.makeNode(pid, ax::role::group);
            bar.bar = world_.makeNode(pid, ax::role::group);
            bar.bar->set(ax::attribute::title, std::string("Spaces Bar"));
            bar.list = world_.makeNode(pid, ax::role::list);
            overview_->appendChild(bar.group);
            bar.group->appendChild(bar.bar);
            bar.bar->appendChild(bar.list);
        }
        // The display's group has no frame of its own, so that hit tests at the display's middle
        // reach the windows below.
        const platform::CGRect barFrame(frame->minX(), frame->minY(), frame->width(), barHeight);
        place(*bar.bar, barFrame);
        place(*bar.list, barFrame);
        for (const auto& child : std::vector(bar.list->children()))
            bar.list->removeChild(child);
        double x = frame->minX() + buttonGap;
        int desktop = 0;
        for (const auto& space : display.spaces) {
            auto& button = buttons_[space.id];
            if (!button) {
                button = world_.makeNode(pid, ax::role::button);
                button->setActions({ax::action::press});
            }
            button->set(ax::attribute::title, space.fullScreen
                                                  ? std::string("Full Screen")
                                                  : "Desktop " + std::to_string(++desktop));
            place(*button, platform::CGRect(x, frame->minY() + (barHeight - buttonHeight) / 2,
                                            buttonWidth, buttonHeight));
            bar.list->appendChild(button);
            x += buttonWidth + buttonGap;
        }
    }
}

// --- Input

namespace {

// A space button of Mission Control taken by the pointer: let go on another display's spaces
// bar, the space moves there.
class SpaceButtonGrab : public PointerGrab {
public:
    SpaceButtonGrab(Spaces& spaces, std::int64_t space) : spaces_(spaces), space_(space) {}

    void released(const desktop_calls::CGEvent& event) override {
        spaces_.dropSpace(space_, event.location);
    }

private:
    Spaces& spaces_;
    std::int64_t space_;
};

}  // namespace

void Spaces::registerInput(InputPipeline& pipeline) {
    pipeline.addSystemKeyHandler([](World& world, const desktop_calls::CGEvent& event) {
        return event.type == desktop_calls::CGEventType::keyDown &&
               world.component<Spaces>().onHotKey(event);
    });
    pipeline.addPressHandler(Receiver::dock,
                             [](World& world, const Press& press) -> std::shared_ptr<PointerGrab> {
                                 if (press.event.type != desktop_calls::CGEventType::leftMouseDown)
                                     return nullptr;
                                 Spaces& spaces = world.component<Spaces>();
                                 for (const auto& [id, button] : spaces.buttons_) {
                                     if (press.element == button)
                                         return std::make_shared<SpaceButtonGrab>(spaces, id);
                                 }
                                 return nullptr;
                             });
}

void Spaces::dropSpace(std::int64_t space, platform::CGPoint location) {
    if (!overview_)
        return;
    for (const auto& [identifier, bar] : bars_) {
        const auto frame = bar.bar->frame();
        if (frame && frame->containsPoint(location)) {
            moveSpace(space, identifier);
            return;
        }
    }
}

bool Spaces::onHotKey(const desktop_calls::CGEvent& event) {
    for (const bool towardsRight : {false, true}) {
        const auto hotKey = spaceHotKey(towardsRight);
        if (!hotKey || hotKey->keyCode != event.keyCode ||
            (hotKey->modifiers & hotKeyModifierMask) !=
                (event.flags.rawValue() & hotKeyModifierMask))
            continue;
        // The display of the held window, else the one under the pointer, else the first.
        std::optional<std::string> display;
        if (const auto window = heldWindow()) {
            if (const auto frame = window->frame())
                display = displayAt({frame->midX(), frame->midY()});
        }
        if (!display)
            display = displayAt(event.location);
        if (!display && !layout_.displays().empty())
            display = layout_.displays().front().identifier;
        if (display)
            switchSpace(*display, towardsRight);
        return true;
    }
    return false;
}

std::shared_ptr<Node> Spaces::heldWindow() const {
    const auto held = server_.heldWindow();
    return held && !held->isDestroyed() ? held : nullptr;
}

}  // namespace zoral::sim

namespace zoral::desktop_calls {

CGSConnectionID cgsDefaultConnection() {
    // Any connection will do: the simulated window server has one client.
    return 0x5A17;
}

std::optional<platform::PlistObject> cgsCopyManagedDisplaySpaces(CGSConnectionID /*connection*/) {
    sim::Spaces& spaces = sim::Spaces::current();
    spaces.countAnswer();
    return spaces.answer();
}

}  // namespace zoral::desktop_calls
