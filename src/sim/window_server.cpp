#include "sim/window_server.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "desktop_calls/window_list.h"
#include "sim/displays.h"
#include "sim/space_layout.h"
#include "sim/window_options.h"
#include "sim/workspace.h"
#include "sim/world.h"

namespace zoral::sim {

namespace {

bool storedFlag(const Node& node, std::string_view attribute) {
    const ax::Value* value = node.stored(attribute);
    const bool* flag = value != nullptr ? value->getIf<bool>() : nullptr;
    return flag != nullptr && *flag;
}

// A window keeps its minimised state where its element answers it.
bool isMinimized(const Node& node) {
    return storedFlag(node, ax::attribute::minimized);
}

bool isMenuBar(const Node& node) {
    return node.role() == ax::role::menuBar;
}

// The deepest element of the subtree under the point; later children lie above earlier ones.
std::shared_ptr<Node> deepest(const std::shared_ptr<Node>& node, platform::CGPoint point) {
    const auto& children = node->children();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (auto hit = deepest(*child, point))
            return hit;
    }
    const auto frame = node->frame();
    return frame && frame->containsPoint(point) ? node : nullptr;
}

}  // namespace

struct WindowServer::Sight {
    explicit Sight(const WindowServer& server)
        : world(server.world_),
          workspace(server.workspace_),
          spaces(server.spaces_),
          front(server.workspace_.frontmost()) {}

    const World& world;
    const Workspace& workspace;
    const SpaceLayout& spaces;
    std::optional<desktop_calls::ProcessId> front;
};

WindowServer& WindowServer::of(World& world) {
    return world.component<WindowServer>();
}

WindowServer::Entry* WindowServer::find(const Node& node) const {
    const auto found = byKey_.find(&node);
    return found != byKey_.end() ? found->second : nullptr;
}

WindowServer::Entry* WindowServer::findNumber(std::int64_t number) const {
    Entry* front = nullptr;
    const auto [first, last] = byNumber_.equal_range(number);
    for (auto at = first; at != last; ++at) {
        if (front == nullptr || at->second->index < front->index)
            front = at->second;
    }
    return front;
}

std::int64_t WindowServer::allocateNumber() {
    return ++highestNumber_;
}

void WindowServer::attach(const std::shared_ptr<Node>& node) {
    auto entry = std::make_unique<Entry>();
    // A window attached again keeps its space.
    if (Entry* known = find(*node)) {
        entry->space = known->space;
        erase(*known);
    }
    const Process* process = world_.process(node->pid());
    entry->owner = node->pid();
    entry->key = node.get();
    entry->node = node;
    entry->options = process != nullptr ? process->windowOptions : WindowOptions{};
    if (const auto* window = dynamic_cast<const NumberedWindow*>(node.get())) {
        entry->number = window->windowNumber();
        if (const auto given = spacesToCome_.find(entry->number); given != spacesToCome_.end()) {
            entry->space = given->second;
            spacesToCome_.erase(given);
        }
        if (window->initialLevel() != windowLevel::normal)
            entry->options.level = window->initialLevel();
        highestNumber_ = std::max(highestNumber_, entry->number);
    } else {
        entry->number = allocateNumber();
    }
    if (isMenuBar(*node))
        entry->options = {.level = windowLevel::mainMenu, .clickThrough = false, .allSpaces = true};
    const std::size_t index = placeForNew(entry->owner, entry->options.level);
    place(std::move(entry), index);
}

std::size_t WindowServer::placeForNew(desktop_calls::ProcessId owner, int level) const {
    const std::int64_t own = world_.frontness(owner);
    // The first window that the new one goes in front of: one of a lower level, or of its level
    // and of its application or one behind it.
    const auto behindNew = [&](const std::unique_ptr<Entry>& other) {
        return other->options.level < level ||
               (other->options.level == level && world_.frontness(other->owner) >= own);
    };
    if (inProcessOrder_) {
        const auto found = std::partition_point(
            entries_.begin(), entries_.end(), [&](const auto& other) { return !behindNew(other); });
        return static_cast<std::size_t>(found - entries_.begin());
    }
    const auto found = std::find_if(entries_.begin(), entries_.end(), behindNew);
    return static_cast<std::size_t>(found - entries_.begin());
}

void WindowServer::renumberFrom(std::size_t index) {
    for (std::size_t at = index; at < entries_.size(); ++at)
        entries_[at]->index = at;
}

void WindowServer::insert(std::unique_ptr<Entry> entry, std::size_t index) {
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(index), std::move(entry));
    renumberFrom(index);
}

std::unique_ptr<WindowServer::Entry> WindowServer::takeOut(Entry& entry) {
    const std::size_t index = entry.index;
    auto taken = std::move(entries_[index]);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    renumberFrom(index);
    return taken;
}

void WindowServer::place(std::unique_ptr<Entry> entry, std::size_t index) {
    Entry* placed = entry.get();
    byKey_.emplace(placed->key, placed);
    byNumber_.emplace(placed->number, placed);
    byOwner_[placed->owner].push_back(placed);
    insert(std::move(entry), index);
}

void WindowServer::forget(const Entry& entry) {
    byKey_.erase(entry.key);
    const auto [first, last] = byNumber_.equal_range(entry.number);
    const auto own = std::find_if(first, last, [&](const auto& at) { return at.second == &entry; });
    if (own != last)
        byNumber_.erase(own);
}

void WindowServer::erase(Entry& entry) {
    forget(entry);
    if (const auto owned = byOwner_.find(entry.owner); owned != byOwner_.end()) {
        std::erase(owned->second, &entry);
        if (owned->second.empty())
            byOwner_.erase(owned);
    }
    (void)takeOut(entry);
}

void WindowServer::detach(const Node& node) {
    if (Entry* entry = find(node))
        erase(*entry);
}

void WindowServer::detachProcess(desktop_calls::ProcessId pid) {
    const auto owned = byOwner_.find(pid);
    if (owned == byOwner_.end())
        return;
    for (const Entry* entry : owned->second)
        forget(*entry);
    byOwner_.erase(owned);
    std::erase_if(entries_,
                  [&](const std::unique_ptr<Entry>& entry) { return entry->owner == pid; });
    renumberFrom(0);
}

std::vector<ServerWindow> WindowServer::windows() const {
    std::vector<ServerWindow> result;
    result.reserve(entries_.size());
    for (const auto& entry : entries_) {
        if (auto node = entry->node.lock())
            result.push_back({entry->number, entry->owner, entry->options, entry->space, node});
    }
    return result;
}

std::optional<ServerWindow> WindowServer::window(const Node& node) const {
    const Entry* found = find(node);
    if (found == nullptr)
        return std::nullopt;
    return ServerWindow{found->number, found->owner, found->options, found->space,
                        found->node.lock()};
}

std::vector<std::shared_ptr<Node>> WindowServer::windowsOf(desktop_calls::ProcessId pid) const {
    std::vector<std::shared_ptr<Node>> result;
    const auto owned = byOwner_.find(pid);
    if (owned == byOwner_.end())
        return result;
    std::vector<const Entry*> inOrder(owned->second.begin(), owned->second.end());
    std::sort(inOrder.begin(), inOrder.end(),
              [](const Entry* a, const Entry* b) { return a->index < b->index; });
    result.reserve(inOrder.size());
    for (const Entry* entry : inOrder) {
        if (auto node = entry->node.lock())
            result.push_back(std::move(node));
    }
    return result;
}

std::shared_ptr<Node> WindowServer::windowNumbered(std::int64_t number) const {
    const Entry* found = findNumber(number);
    return found != nullptr ? found->node.lock() : nullptr;
}

std::shared_ptr<Node> WindowServer::windowHolding(const Node& element) const {
    for (auto node = std::const_pointer_cast<Node>(element.shared_from_this()); node;
         node = node->parent()) {
        if (find(*node) != nullptr)
            return node;
    }
    return nullptr;
}

platform::CGPoint WindowServer::reachableOrigin(platform::CGRect frame) const {
    const std::vector<Display> displays = displays_.displays();
    std::optional<platform::CGPoint> nearest;
    double nearestDistance = 0;
    for (const Display& display : displays) {
        const platform::CGRect shown =
            platform::flip(display.frame, displays.front().frame.height());
        // Below the menu bar, the whole title bar in the display's height and part of it across.
        const double top = shown.minY() + display.menuBarHeight;
        const double bottom = std::max(top, shown.maxY() - titleBarHeight);
        const double reach = std::min(titleBarReach, frame.width());
        const double left = shown.minX() - frame.width() + reach;
        const double right = std::max(left, shown.maxX() - reach);
        const platform::CGPoint origin{std::clamp(frame.minX(), left, right),
                                       std::clamp(frame.minY(), top, bottom)};
        const double distance = std::hypot(origin.x - frame.minX(), origin.y - frame.minY());
        if (!nearest || distance < nearestDistance) {
            nearest = origin;
            nearestDistance = distance;
        }
    }
    return nearest.value_or(frame.origin);
}

bool WindowServer::isVisible(const Node& window) const {
    const Entry* found = find(window);
    return found != nullptr && isVisible(Sight(*this), *found, window);
}

bool WindowServer::isOnShownSpace(const Node& window) const {
    const Entry* found = find(window);
    if (found == nullptr)
        return false;
    return found->options.allSpaces || !found->space || spaces_.isShown(*found->space);
}

bool WindowServer::isVisible(const Sight& sight, const Entry& entry, const Node& node) {
    if (node.isDestroyed() || isMinimized(node))
        return false;
    if (sight.world.process(entry.owner) == nullptr || sight.workspace.isHidden(entry.owner))
        return false;
    // Only the front application's menu bar is drawn.
    if (isMenuBar(node) && sight.front != entry.owner)
        return false;
    return entry.options.allSpaces || !entry.space || sight.spaces.isShown(*entry.space);
}

void WindowServer::orderFront(const Node& window) {
    moveWithinLevel(window, true);
}

void WindowServer::orderBack(const Node& window) {
    moveWithinLevel(window, false);
}

void WindowServer::moveWithinLevel(const Node& window, bool toFront) {
    Entry* found = find(window);
    if (found == nullptr)
        return;
    inProcessOrder_ = false;
    auto entry = takeOut(*found);
    // Past the higher levels, and for the back past the window's own level too.
    std::size_t index = 0;
    while (index < entries_.size() &&
           (entries_[index]->options.level > entry->options.level ||
            (!toFront && entries_[index]->options.level == entry->options.level))) {
        ++index;
    }
    insert(std::move(entry), index);
}

void WindowServer::orderFrontOfApplication(const Node& window) {
    Entry* found = find(window);
    if (found == nullptr)
        return;
    // The front-most of its application's windows of its level.
    std::size_t front = found->index;
    for (const Entry* other : byOwner_.at(found->owner)) {
        if (other->options.level == found->options.level)
            front = std::min(front, other->index);
    }
    if (front >= found->index)
        return;
    // Within the run of its application's windows: the order of the processes holds.
    insert(takeOut(*found), front);
}

void WindowServer::orderProcessFront(desktop_calls::ProcessId pid) {
    if (!byOwner_.contains(pid))
        return;
    std::stable_sort(entries_.begin(), entries_.end(), [pid](const auto& a, const auto& b) {
        if (a->options.level != b->options.level)
            return a->options.level > b->options.level;
        return a->owner == pid && b->owner != pid;
    });
    renumberFrom(0);
}

void WindowServer::orderProcessBack(desktop_calls::ProcessId pid) {
    if (!byOwner_.contains(pid))
        return;
    std::stable_sort(entries_.begin(), entries_.end(), [pid](const auto& a, const auto& b) {
        if (a->options.level != b->options.level)
            return a->options.level > b->options.level;
        return a->owner != pid && b->owner == pid;
    });
    renumberFrom(0);
}

void WindowServer::setOptions(const Node& window, WindowOptions options) {
    Entry* found = find(window);
    if (found == nullptr)
        return;
    const bool moved = found->options.level != options.level;
    found->options = options;
    if (moved)
        orderFront(window);
}

void WindowServer::processMoved(desktop_calls::ProcessId pid) {
    if (byOwner_.contains(pid))
        inProcessOrder_ = false;
}

std::optional<std::int64_t> WindowServer::spaceOf(std::int64_t number) const {
    const Entry* found = findNumber(number);
    return found != nullptr ? found->space : std::nullopt;
}

void WindowServer::placeOnSpace(std::int64_t number, std::int64_t space) {
    if (Entry* found = findNumber(number)) {
        found->space = space;
        return;
    }
    spacesToCome_[number] = space;
}

void WindowServer::removeFromSpace(std::int64_t number) {
    spacesToCome_.erase(number);
    const auto [first, last] = byNumber_.equal_range(number);
    for (auto at = first; at != last; ++at)
        at->second->space.reset();
}

void WindowServer::pinUnplaced(platform::CGRect displayFrame, std::int64_t space) {
    for (const auto& entry : entries_) {
        if (entry->space || entry->options.allSpaces)
            continue;
        const auto node = entry->node.lock();
        const auto frame = node ? node->frame() : std::nullopt;
        if (frame && displayFrame.containsPoint({frame->midX(), frame->midY()}))
            entry->space = space;
    }
}

std::shared_ptr<Node> WindowServer::hitTest(platform::CGPoint point,
                                            std::optional<desktop_calls::ProcessId> only) const {
    const Sight sight(*this);
    const auto menuBarAnswer = [&]() -> std::shared_ptr<Node> {
        if (!displays_.isInMenuBar(point))
            return nullptr;
        const Process* process = sight.front ? world_.process(*sight.front) : nullptr;
        if (process == nullptr || (only && *only != process->pid))
            return nullptr;
        return process->application;
    };
    bool menuBarAsked = false;
    for (const auto& held : entries_) {
        const Entry& entry = *held;
        if (!menuBarAsked && entry.options.level < windowLevel::mainMenu) {
            menuBarAsked = true;
            if (auto answer = menuBarAnswer())
                return answer;
        }
        if (entry.options.clickThrough || (only && entry.owner != *only))
            continue;
        const auto node = entry.node.lock();
        if (!node || !isVisible(sight, entry, *node))
            continue;
        // A window takes the points of its bounds; one without bounds of its own (a group of
        // bars) those of its elements.
        if (const auto bounds = node->frame(); bounds && !bounds->containsPoint(point))
            continue;
        if (auto hit = deepest(node, point))
            return hit;
    }
    return menuBarAsked ? nullptr : menuBarAnswer();
}

std::vector<platform::PlistDictionary> WindowServer::windowList(bool onScreenOnly) const {
    using platform::PlistObject;
    const Sight sight(*this);
    std::vector<platform::PlistDictionary> list;
    for (const auto& held : entries_) {
        const Entry& entry = *held;
        const auto node = entry.node.lock();
        if (!node || (onScreenOnly && !isVisible(sight, entry, *node)))
            continue;
        const auto frame = node->frame();
        const Process* process = world_.process(entry.owner);
        if (!frame || process == nullptr)
            continue;
        platform::PlistDictionary item;
        const auto put = [&](std::string_view key, PlistObject value) {
            item.insert_or_assign(std::string(key), std::move(value));
        };
        put(desktop_calls::windowLayerKey, PlistObject::integer(entry.options.level));
        put(desktop_calls::windowOwnerPIDKey, PlistObject::integer(entry.owner));
        put(desktop_calls::windowOwnerNameKey, PlistObject::string(process->name));
        put(desktop_calls::windowNumberKey, PlistObject::integer(entry.number));
        if (const ax::Value* title = node->stored(ax::attribute::title)) {
            if (const auto* text = title->getIf<std::string>())
                put(desktop_calls::windowNameKey, PlistObject::string(*text));
        }
        put(desktop_calls::windowBoundsKey,
            PlistObject::dictionary({
                {std::string(desktop_calls::boundsXKey), PlistObject::real(frame->origin.x)},
                {std::string(desktop_calls::boundsYKey), PlistObject::real(frame->origin.y)},
                {std::string(desktop_calls::boundsWidthKey), PlistObject::real(frame->size.width)},
                {std::string(desktop_calls::boundsHeightKey),
                 PlistObject::real(frame->size.height)},
            }));
        list.push_back(std::move(item));
    }
    return list;
}

}  // namespace zoral::sim
