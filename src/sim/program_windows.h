#pragma once

// The program's own windows in the simulated desktop (its tooltips and previews). Each is a window
// of the program's process: while it is ordered in, the window server holds it at its level, with
// its options (click-through, on every space), in front of the other windows of that level, and
// the program's application element lists it; ordered out, it leaves both. Besides what the window
// server keeps, each has the alpha the program gave it, so that what the user sees of the program
// can be asked of the world.
//
// A component of the world: ProgramWindows::of(world). Main thread only, as the toolkit's windows.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "desktop_calls/program_windows.h"
#include "platform/geometry.h"
#include "sim/latest_records.h"

namespace zoral::sim {

class Displays;
class WindowServer;
class World;
class WindowNode;

struct ProgramWindow {
    desktop_calls::WindowNumber number = 0;
    desktop_calls::ProgramWindowStyle style;
    // Bottom-left coordinates, as the program set it.
    platform::CGRect frame;
    double alpha = 1;
    bool orderedIn = false;
};

// One order in or out the program asked for, in the order asked.
struct ProgramWindowOrdering {
    desktop_calls::WindowNumber number = 0;
    bool in = false;

    friend bool operator==(const ProgramWindowOrdering&, const ProgramWindowOrdering&) = default;
};

// A run lasts for days: the orderings are counted, and only the latest `keptOrderings` kept.
class ProgramWindows {
public:
    static constexpr std::size_t keptOrderings = 4096;

    ProgramWindows(World& world, WindowServer& server, const Displays& displays)
        : world_(world), server_(server), displays_(displays) {}
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    static ProgramWindows& of(World& world);
    static ProgramWindows& current();

    desktop_calls::WindowNumber create(const desktop_calls::ProgramWindowStyle& style,
                                       platform::CGRect frame);
    void setFrame(desktop_calls::WindowNumber number, platform::CGRect frame);
    void setAlpha(desktop_calls::WindowNumber number, double alpha);
    void orderFront(desktop_calls::WindowNumber number);
    void orderOut(desktop_calls::WindowNumber number);
    void destroy(desktop_calls::WindowNumber number);
    void setContent(desktop_calls::WindowNumber number,
                    std::function<desktop_calls::ProgramWindowPixels()> content);

    std::optional<ProgramWindow> window(desktop_calls::WindowNumber number) const;
    // The window server's node for the window, while it lives.
    std::shared_ptr<WindowNode> node(desktop_calls::WindowNumber number) const;
    // What the window shows, painted now; empty for a window that paints nothing or is gone.
    desktop_calls::ProgramWindowPixels pixels(desktop_calls::WindowNumber number) const;
    std::size_t count() const { return windows_.size(); }
    // The latest orderings, in the order asked.
    const std::deque<ProgramWindowOrdering>& orderings() const { return orderings_.records(); }
    // Every ordering asked for, kept or not.
    std::int64_t orderingCount() const { return orderings_.count(); }

    // What the user sees of the program, front to back: the windows that are ordered in, that the
    // window server shows (on a shown space, or on every space) and that are not fully transparent.
    std::vector<ProgramWindow> visible() const;

private:
    struct Entry {
        ProgramWindow state;
        std::shared_ptr<WindowNode> node;
        std::function<desktop_calls::ProgramWindowPixels()> content;
    };

    Entry* find(desktop_calls::WindowNumber number);
    void place(Entry& entry);

    World& world_;
    WindowServer& server_;
    const Displays& displays_;
    std::map<desktop_calls::WindowNumber, Entry> windows_;
    LatestRecords<ProgramWindowOrdering, keptOrderings> orderings_;
};

}  // namespace zoral::sim
