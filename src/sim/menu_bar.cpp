#include "sim/menu_bar.h"

#include <algorithm>
#include <map>
#include <optional>

#include "sim/displays.h"
#include "sim/input_devices.h"
#include "sim/window_server.h"
#include "sim/world.h"

namespace zoral::sim {

using platform::CGRect;

MenuBar& MenuBar::of(World& world) {
    return world.component<MenuBar>();
}

std::optional<CGRect> MenuBar::bandUnderPointer(const std::weak_ptr<World>& weakWorld) const {
    // The bar is the world's: while the world lives, so do its parts.
    const auto world = weakWorld.lock();
    if (!world)
        return std::nullopt;
    const auto frame = displays_.topLeftFrameAt(devices_.pointer());
    if (!frame)
        return std::nullopt;
    double height = 0;
    for (const Display& display : displays_.displays()) {
        if (displays_.topLeftFrame(display.uuid) == frame)
            height = display.menuBarHeight;
    }
    return CGRect(frame->minX(), frame->minY(), frame->width(), height);
}

double MenuBar::itemWidth(const std::string& title) {
    return itemPadding + characterWidth * static_cast<double>(title.size());
}

std::optional<double> MenuBar::rightOffset(const StatusItemSlot& slot) const {
    if (!slot.shown)
        return std::nullopt;
    double right = edgeInset;
    for (const AddedItem& item : items_) {
        if (item.slot.get() == &slot)
            return right;
        const auto node = item.node.lock();
        if (node && !node->isDestroyed() && item.slot->shown)
            right += item.slot->width;
    }
    return std::nullopt;
}

MenuBarElements MenuBar::add(desktop_calls::ProcessId pid, const std::vector<std::string>& menus) {
    Process* process = world_.process(pid);
    if (process == nullptr)
        return {};
    const std::weak_ptr<World> weakWorld = world_.weak();
    MenuBarElements elements;
    elements.bar = world_.makeNode<LaidOutNode>(
        pid, ax::role::menuBar, [this, weakWorld] { return bandUnderPointer(weakWorld); });

    std::vector<std::string> titles{"Apple", process->name};
    titles.insert(titles.end(), menus.begin(), menus.end());
    double left = edgeInset;
    for (const std::string& title : titles) {
        const double width = itemWidth(title);
        auto item = world_.makeNode<LaidOutNode>(
            pid, ax::role::menuBarItem, [this, weakWorld, left, width]() -> std::optional<CGRect> {
                const auto band = bandUnderPointer(weakWorld);
                if (!band)
                    return std::nullopt;
                return CGRect(band->minX() + left, band->minY(), width, band->height());
            });
        item->set(ax::attribute::title, title);
        item->setActions({ax::action::press});
        elements.bar->appendChild(item);
        elements.items.push_back(std::move(item));
        left += width;
    }
    // Appended last, so that the window server registers the bar with its items in place.
    process->application->set(ax::attribute::menuBar, ax::Value(elements.bar->element()));
    process->application->appendChild(elements.bar);
    bars_[pid] = {
        elements.bar,
        std::vector<std::weak_ptr<LaidOutNode>>(elements.items.begin(), elements.items.end()),
        menus};
    return elements;
}

std::shared_ptr<LaidOutNode> MenuBar::addStatusItem(desktop_calls::ProcessId pid,
                                                    const std::string& title,
                                                    std::shared_ptr<StatusItemSlot> slot) {
    Process* process = world_.process(pid);
    if (process == nullptr)
        return nullptr;
    if (!slot)
        slot = std::make_shared<StatusItemSlot>(StatusItemSlot{.width = itemWidth(title)});
    const std::weak_ptr<World> weakWorld = world_.weak();
    const std::weak_ptr<StatusItemSlot> weakSlot = slot;
    auto item = world_.makeNode<LaidOutNode>(
        pid, ax::role::menuBarItem, [this, weakWorld, weakSlot]() -> std::optional<CGRect> {
            const auto band = bandUnderPointer(weakWorld);
            const auto place = weakSlot.lock();
            if (!band || !place)
                return std::nullopt;
            const auto right = rightOffset(*place);
            if (!right)
                return std::nullopt;
            return CGRect(band->maxX() - *right - place->width, band->minY(), place->width,
                          band->height());
        });
    item->set(ax::attribute::subrole, std::string(ax::subrole::menuExtra));
    item->set(ax::attribute::title, title);
    item->setActions({ax::action::press});
    process->application->appendChild(item);
    // A status item is a window of its own above the menu bar, on every space.
    server_.setOptions(*item,
                       {.level = windowLevel::status, .clickThrough = false, .allSpaces = true});
    items_.push_back({item, std::move(slot)});
    return item;
}

std::optional<AddedMenuBar> MenuBar::barOf(desktop_calls::ProcessId pid) const {
    const auto found = bars_.find(pid);
    const Process* process = world_.process(pid);
    if (found == bars_.end() || process == nullptr)
        return std::nullopt;
    AddedMenuBar added{.elements = {.bar = found->second.bar.lock(), .items = {}},
                       .menus = found->second.menus};
    const auto& children = process->application->children();
    if (!added.elements.bar || added.elements.bar->isDestroyed() ||
        std::find(children.begin(), children.end(), added.elements.bar) == children.end()) {
        return std::nullopt;
    }
    for (const auto& item : found->second.items) {
        if (auto node = item.lock())
            added.elements.items.push_back(std::move(node));
    }
    return added;
}

std::vector<AddedStatusItem> MenuBar::statusItems() const {
    std::vector<AddedStatusItem> items;
    for (const AddedItem& item : items_) {
        if (auto node = item.node.lock(); node && !node->isDestroyed())
            items.push_back({std::move(node), item.slot});
    }
    return items;
}

}  // namespace zoral::sim
