#pragma once

// The Dock: a process of its own ("com.apple.dock") whose accessibility tree
// holds one list of tiles, as the system's Dock shows it: application tiles
// (with the bundle's URL), folders, separators, the trash, and one tile for
// each minimised window, which appears when the window is minimised and goes
// when it is restored. Pressing an application tile activates the application
// and brings back its last minimised window (or opens one) when it shows none; pressing a
// minimised window's tile restores that window and focuses it.
//
// A world has a Dock once a test or world file installs one.

#include <memory>
#include <optional>
#include <string>

#include "sim/minimized_windows.h"
#include "sim/node.h"

namespace zoral::sim {

class Displays;
class World;
class WindowNode;

inline constexpr std::string_view dockBundleIdentifier = "com.apple.dock";

class DockTileNode : public Node {
public:
    static constexpr std::string_view role = ax::role::dockItem;

    DockTileNode(desktop_calls::ProcessId pid, std::string_view subrole);

    // The window a minimised window's tile stands for.
    std::weak_ptr<WindowNode> window;

    ax::Error perform(std::string_view action) override;
};

class Dock : public MinimizedWindowsWatcher {
public:
    static constexpr desktop_calls::ProcessId defaultPid = 90;

    // Adds the Dock process to the world (once); the Dock of a world without one is none. From
    // then on, a tile pressed and released under the pointer acts as when it is pressed through
    // the accessibility interface.
    static Dock& install(World& world, desktop_calls::ProcessId pid = defaultPid);
    static Dock* of(World& world);

    Dock(World& world, desktop_calls::ProcessId pid, const Displays& displays)
        : world_(world), pid_(pid), displays_(displays) {}

    desktop_calls::ProcessId pid() const { return pid_; }
    std::shared_ptr<Node> list() const { return list_; }

    std::shared_ptr<DockTileNode> addApplicationTile(const std::string& title,
                                                     const std::string& bundleURL);
    std::shared_ptr<DockTileNode> addFolderTile(const std::string& title, const std::string& url);
    std::shared_ptr<DockTileNode> addSeparator();
    std::shared_ptr<DockTileNode> addTrash();

    // Kept up to date by the windows themselves.
    void windowMinimized(const std::shared_ptr<WindowNode>& window) override;
    void windowRestored(const WindowNode& window) override;
    std::shared_ptr<DockTileNode> tileOf(const WindowNode& window) const;

private:
    std::shared_ptr<DockTileNode> addTile(std::string_view subrole, const std::string& title);
    void layOut();

    World& world_;
    desktop_calls::ProcessId pid_ = 0;
    const Displays& displays_;
    std::shared_ptr<Node> list_;
};

}  // namespace zoral::sim
