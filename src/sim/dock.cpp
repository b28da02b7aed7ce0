#include "sim/dock.h"

#include <algorithm>

#include "sim/application_node.h"
#include "sim/displays.h"
#include "sim/input_pipeline.h"
#include "sim/window_node.h"
#include "sim/window_server.h"
#include "sim/workspace.h"
#include "sim/world.h"

namespace zoral::sim {

namespace {

// Which Dock a world has, kept with the world.
struct DockSlot {
    std::unique_ptr<Dock> dock;
};

constexpr double tileSize = 64;

}  // namespace

DockTileNode::DockTileNode(desktop_calls::ProcessId pid, std::string_view subrole)
    : Node(pid, std::string(role)) {
    set(ax::attribute::subrole, subrole);
    setActions({ax::action::press, ax::action::showMenu});
}

ax::Error DockTileNode::perform(std::string_view action) {
    const ax::Error error = Node::perform(action);
    const auto owner = world();
    if (error != ax::success || action != ax::action::press || !owner)
        return error;
    const ax::Value* storedSubrole = stored(ax::attribute::subrole);
    const auto* subrole = storedSubrole != nullptr ? storedSubrole->getIf<std::string>() : nullptr;
    if (subrole == nullptr)
        return error;
    Workspace& apps = workspace(*owner);
    if (*subrole == ax::subrole::minimizedDockItem) {
        if (auto target = window.lock(); target && !target->isDestroyed()) {
            target->minimize(false);
            target->makeMain();
            apps.activateNow(target->pid());
        }
    } else if (*subrole == ax::subrole::applicationDockItem) {
        const ax::Value* url = stored(ax::attribute::url);
        const auto* text = url != nullptr ? url->getIf<ax::Url>() : nullptr;
        const auto pid = text != nullptr ? apps.processWithBundleURL(text->text) : std::nullopt;
        if (!pid)
            return ax::success;
        apps.activateNow(*pid);
        auto application = applicationNodeOf(*owner, *pid);
        if (application && !application->mainWindow()) {
            // Brings back the most recently minimised window, or opens one.
            const auto windows = application->windows();
            const auto minimised = std::find_if(windows.begin(), windows.end(),
                                                [](const auto& w) { return w->isMinimized(); });
            if (minimised != windows.end()) {
                (*minimised)->minimize(false);
                (*minimised)->makeMain();
            } else {
                application->openWindow();
            }
        }
    }
    return ax::success;
}

namespace {

class TileGrab : public PointerGrab {
public:
    TileGrab(std::shared_ptr<DockTileNode> tile, const WindowServer& server)
        : tile_(std::move(tile)), server_(server) {}

    // The grab is the world's input pipeline's: while it lives, so does the window server.
    void released(const desktop_calls::CGEvent& event) override {
        const auto tile = tile_.lock();
        if (!tile || tile->isDestroyed())
            return;
        const auto under = server_.hitTest(event.location, tile->pid());
        if (under == tile)
            tile->perform(ax::action::press);
    }

private:
    std::weak_ptr<DockTileNode> tile_;
    const WindowServer& server_;
};

}  // namespace

Dock& Dock::install(World& world, desktop_calls::ProcessId pid) {
    DockSlot& slot = world.component<DockSlot>();
    if (!slot.dock) {
        slot.dock = std::make_unique<Dock>(world, pid, Displays::of(world));
        Process& process = world.addProcess(pid, std::string(dockBundleIdentifier), "Dock");
        process.windowOptions = {
            .level = windowLevel::dock, .clickThrough = false, .allSpaces = true};
        workspace(world).info(pid).activationPolicy = desktop_calls::ActivationPolicy::prohibited;
        world.bringToBack(pid);
        slot.dock->list_ = world.makeNode(pid, ax::role::list);
        process.application->appendChild(slot.dock->list_);
        world.component<MinimizedWindows>().watcher = slot.dock.get();
        InputPipeline& input = InputPipeline::of(world);
        input.routePressesOf(pid, Receiver::dock);
        input.addPressHandler(
            Receiver::dock,
            [&server = WindowServer::of(world)](
                World&, const Press& press) -> std::shared_ptr<PointerGrab> {
                auto tile = std::dynamic_pointer_cast<DockTileNode>(press.element);
                if (press.event.type != desktop_calls::CGEventType::leftMouseDown || !tile)
                    return nullptr;
                return std::make_shared<TileGrab>(std::move(tile), server);
            });
    }
    return *slot.dock;
}

Dock* Dock::of(World& world) {
    return world.component<DockSlot>().dock.get();
}

std::shared_ptr<DockTileNode> Dock::addTile(std::string_view subrole, const std::string& title) {
    auto tile = world_.makeNode<DockTileNode>(pid_, subrole);
    if (!title.empty())
        tile->set(ax::attribute::title, title);
    list_->appendChild(tile);
    layOut();
    return tile;
}

std::shared_ptr<DockTileNode> Dock::addApplicationTile(const std::string& title,
                                                       const std::string& bundleURL) {
    auto tile = addTile(ax::subrole::applicationDockItem, title);
    tile->set(ax::attribute::url, ax::Url{bundleURL});
    return tile;
}

std::shared_ptr<DockTileNode> Dock::addFolderTile(const std::string& title,
                                                  const std::string& url) {
    auto tile = addTile(ax::subrole::folderDockItem, title);
    tile->set(ax::attribute::url, ax::Url{url});
    return tile;
}

std::shared_ptr<DockTileNode> Dock::addSeparator() {
    return addTile(ax::subrole::separatorDockItem, "");
}

std::shared_ptr<DockTileNode> Dock::addTrash() {
    return addTile(ax::subrole::trashDockItem, "Trash");
}

void Dock::windowMinimized(const std::shared_ptr<WindowNode>& window) {
    if (tileOf(*window))
        return;
    std::string title;
    if (const ax::Value* value = window->stored(ax::attribute::title)) {
        if (const auto* text = value->getIf<std::string>())
            title = *text;
    }
    auto tile = addTile(ax::subrole::minimizedDockItem, title);
    tile->window = window;
}

void Dock::windowRestored(const WindowNode& window) {
    if (auto tile = tileOf(window)) {
        list_->removeChild(tile);
        tile->markDestroyed();
    }
}

std::shared_ptr<DockTileNode> Dock::tileOf(const WindowNode& window) const {
    for (const auto& child : list_->children()) {
        auto tile = std::dynamic_pointer_cast<DockTileNode>(child);
        if (tile && tile->window.lock().get() == &window)
            return tile;
    }
    return nullptr;
}

void Dock::layOut() {
    // One row along the bottom of the primary display, centred, in top-left coordinates.
    const auto displays = displays_.displays();
    const platform::CGRect screen =
        displays.empty() ? platform::CGRect(0, 0, 0, tileSize) : displays.front().frame;
    const auto& tiles = list_->children();
    const double width = tileSize * static_cast<double>(tiles.size());
    double x = screen.midX() - width / 2;
    const double y = screen.height() - tileSize;
    for (const auto& tile : tiles) {
        tile->set(ax::attribute::position, platform::CGPoint{x, y});
        tile->set(ax::attribute::size, platform::CGSize{tileSize, tileSize});
        x += tileSize;
    }
    list_->set(ax::attribute::position, platform::CGPoint{screen.midX() - width / 2, y});
    list_->set(ax::attribute::size, platform::CGSize{width, tileSize});
}

}  // namespace zoral::sim
