#pragma once

// The simulated window server: the one place that knows, for every window of the world, where it
// stands in the z-order of all applications, its level (ordinary windows, the Dock, the menu bar,
// the program's own click-through windows above everything), its space, and whether the user sees
// it: not minimised, its application not hidden, on a space its display shows (or on every
// space), not closed; a menu bar shows only while its application is in front.
//
// Every top-level element of an application is one of its windows: the world registers it when
// it is appended to the application's element and drops it when it leaves. Hit tests, the
// on-screen window list, the windows an application reports and its main window, and the routing
// of input all ask the window server; minimising, hiding, activating, switching or moving spaces
// and entering full screen change what it answers.
//
// A component of the world: WindowServer::of(world). It is handed the parts it asks (the
// displays, the workspace, the spaces the displays show) as it is made; the parts above it (the
// windows, the spaces, what follows when displays go) act through it.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/geometry.h"
#include "platform/plist_object.h"
#include "sim/node.h"
#include "sim/process_windows.h"
#include "sim/window_options.h"

namespace zoral::sim {

class Displays;
class SpaceLayout;
class World;
class Workspace;

// One window as the window server describes it.
struct ServerWindow {
    std::int64_t number = 0;
    desktop_calls::ProcessId owner = 0;
    WindowOptions options;
    // None while the window belongs to no space yet: it is on whatever its display shows.
    std::optional<std::int64_t> space;
    std::shared_ptr<Node> node;
};

class WindowServer final : public ProcessWindows {
public:
    // The height of a window's title bar, where a press drags the window.
    static constexpr double titleBarHeight = 28;
    // How much of a title bar, across, stays on a display whoever moves the window: enough for
    // the pointer to take it.
    static constexpr double titleBarReach = 28;

    WindowServer(World& world, const Displays& displays, const Workspace& workspace,
                 const SpaceLayout& spaces)
        : world_(world), displays_(displays), workspace_(workspace), spaces_(spaces) {}
    WindowServer(const WindowServer&) = delete;
    WindowServer& operator=(const WindowServer&) = delete;

    static WindowServer& of(World& world);

    // --- Registration (the world's)
    void attach(const std::shared_ptr<Node>& node) override;
    void detach(const Node& node) override;
    void detachProcess(desktop_calls::ProcessId pid) override;
    // A number no window has had.
    std::int64_t allocateNumber();

    // --- Windows
    // Front to back, every level, visible or not.
    std::vector<ServerWindow> windows() const;
    std::optional<ServerWindow> window(const Node& node) const;
    // The windows of one process, front to back.
    std::vector<std::shared_ptr<Node>> windowsOf(desktop_calls::ProcessId pid) const;
    // The front-most window with the number, when the server has one.
    std::shared_ptr<Node> windowNumbered(std::int64_t number) const;
    // The window (top-level element) that holds the element, when it is one of the server's.
    std::shared_ptr<Node> windowHolding(const Node& element) const;
    bool isVisible(const Node& window) const;
    // Whether the window is on a space its display shows now (or on every space); minimised and
    // hidden windows may still be.
    bool isOnShownSpace(const Node& window) const;

    // Where a window of the frame may stand: the origin itself while its title bar is reachable
    // (its whole height on a display below that display's menu bar, and titleBarReach of its
    // width on the display), else the nearest origin where it is. The window server holds the
    // user's drags and the program's frame writes to it, so that no window is lost off every
    // display; without displays any origin goes.
    platform::CGPoint reachableOrigin(platform::CGRect frame) const;

    // --- Order and levels
    // In front of every window of its level.
    void orderFront(const Node& window);
    void orderBack(const Node& window);
    // In front of its application's other windows, where the front-most of them stands.
    void orderFrontOfApplication(const Node& window);
    // Every window of the process in front of (behind) the other processes' windows of their
    // levels, keeping their own order.
    void orderProcessFront(desktop_calls::ProcessId pid) override;
    void orderProcessBack(desktop_calls::ProcessId pid) override;
    // Moves the window to the front of its new level.
    void setOptions(const Node& window, WindowOptions options);
    // The process changed its place among the others while its windows stayed where they were.
    void processMoved(desktop_calls::ProcessId pid) override;

    // --- Spaces
    std::optional<std::int64_t> spaceOf(std::int64_t number) const;
    // A window that is not shown yet (a world file's, before it joins its application) gets the
    // space when it comes.
    void placeOnSpace(std::int64_t number, std::int64_t space);
    // The window belongs to no space any more: it is on whatever its display shows.
    void removeFromSpace(std::int64_t number);
    // Puts every window that belongs to no space yet and whose centre lies in the frame (top-left
    // coordinates) on the space: called before a display shows another space.
    void pinUnplaced(platform::CGRect displayFrame, std::int64_t space);

    // --- The window whose title bar the left button holds (by the user or the program)
    std::shared_ptr<Node> heldWindow() const { return held_.lock(); }
    void setHeldWindow(const std::shared_ptr<Node>& window) { held_ = window; }

    // --- What the user sees and reaches
    // The deepest element under the point, in the front-most visible window that the pointer can
    // hit; only the process's windows when one is given. Above the visible frame, in the menu bar,
    // the front application's menu bar answers, or its application element.
    std::shared_ptr<Node> hitTest(
        platform::CGPoint point, std::optional<desktop_calls::ProcessId> only = std::nullopt) const;
    // The window list in the system's shape, front to back: every window with bounds, or only the
    // visible ones.
    std::vector<platform::PlistDictionary> windowList(bool onScreenOnly) const;

private:
    struct Entry {
        std::int64_t number = 0;
        desktop_calls::ProcessId owner = 0;
        WindowOptions options;
        std::optional<std::int64_t> space;
        const Node* key = nullptr;
        std::weak_ptr<Node> node;
        // Where it stands in the order now.
        std::size_t index = 0;
    };

    // What visibility depends on besides the window, looked up once for a whole query.
    struct Sight;

    Entry* find(const Node& node) const;
    // The front-most entry with the number.
    Entry* findNumber(std::int64_t number) const;
    static bool isVisible(const Sight& sight, const Entry& entry, const Node& node);
    // Where a new window of the owner at the level goes: in front of its application's windows,
    // behind those of the applications in front of it.
    std::size_t placeForNew(desktop_calls::ProcessId owner, int level) const;
    void place(std::unique_ptr<Entry> entry, std::size_t index);
    void erase(Entry& entry);
    // The maps by window and by number no longer know the entry.
    void forget(const Entry& entry);
    // Takes the entry out of the order, keeping it known, to be put back by insert().
    std::unique_ptr<Entry> takeOut(Entry& entry);
    void insert(std::unique_ptr<Entry> entry, std::size_t index);
    // The entries from the index on learn where they stand.
    void renumberFrom(std::size_t index);
    void moveWithinLevel(const Node& window, bool toFront);

    World& world_;
    const Displays& displays_;
    const Workspace& workspace_;
    const SpaceLayout& spaces_;
    // Front to back; higher levels always before lower ones. Every lookup of one window, of a
    // number or of a process's windows goes through the maps below, never along the order, so
    // that asking once for each window costs in proportion to the windows.
    std::vector<std::unique_ptr<Entry>> entries_;
    std::unordered_map<const Node*, Entry*> byKey_;
    std::unordered_multimap<std::int64_t, Entry*> byNumber_;
    std::unordered_map<desktop_calls::ProcessId, std::vector<Entry*>> byOwner_;
    // Whether the windows of each level stand in the order of their processes, as attaching alone
    // leaves them (a world as it loads): then a new window's place is found by bisection. Moving
    // a window or a process by itself ends it.
    bool inProcessOrder_ = true;
    std::int64_t highestNumber_ = 0;
    // Spaces given to window numbers before their windows came.
    std::map<std::int64_t, std::int64_t> spacesToCome_;
    std::weak_ptr<Node> held_;
};

}  // namespace zoral::sim
