// The platform's calls for the program's own windows, answered by the simulated window server.

#include "sim/program_windows.h"

#include <algorithm>

#include "desktop_calls/ax_names.h"
#include "sim/displays.h"
#include "sim/window_node.h"
#include "sim/window_server.h"
#include "sim/world.h"

namespace zoral::sim {

ProgramWindows& ProgramWindows::of(World& world) {
    return world.component<ProgramWindows>();
}

ProgramWindows& ProgramWindows::current() {
    return of(World::current());
}

ProgramWindows::Entry* ProgramWindows::find(desktop_calls::WindowNumber number) {
    const auto found = windows_.find(number);
    return found != windows_.end() ? &found->second : nullptr;
}

desktop_calls::WindowNumber ProgramWindows::create(const desktop_calls::ProgramWindowStyle& style,
                                                   platform::CGRect frame) {
    const Process& program = world_.programProcess();
    const desktop_calls::WindowNumber number = server_.allocateNumber();
    auto node = world_.makeNode<WindowNode>(program.pid, number);
    node->setLayer(static_cast<int>(style.level));
    Entry entry{{number, style, frame, 1.0, false}, node};
    place(entry);
    windows_.emplace(number, std::move(entry));
    return number;
}

void ProgramWindows::place(Entry& entry) {
    // The window server keeps top-left frames: the top edge turns on the primary display.
    const platform::CGRect& frame = entry.state.frame;
    const platform::CGPoint topLeft =
        displays_.flipped({frame.minX(), frame.minY() + frame.height()});
    entry.node->set(ax::attribute::position, topLeft);
    entry.node->set(ax::attribute::size, platform::CGSize{frame.width(), frame.height()});
}

void ProgramWindows::setFrame(desktop_calls::WindowNumber number, platform::CGRect frame) {
    if (Entry* entry = find(number)) {
        entry->state.frame = frame;
        place(*entry);
    }
}

void ProgramWindows::setAlpha(desktop_calls::WindowNumber number, double alpha) {
    if (Entry* entry = find(number))
        entry->state.alpha = std::clamp(alpha, 0.0, 1.0);
}

void ProgramWindows::orderFront(desktop_calls::WindowNumber number) {
    Entry* entry = find(number);
    if (entry == nullptr)
        return;
    orderings_.add({number, true});
    if (!entry->state.orderedIn) {
        world_.programProcess().application->appendChild(entry->node);
        server_.setOptions(*entry->node, {.level = static_cast<int>(entry->state.style.level),
                                          .clickThrough = entry->state.style.ignoresMouseEvents,
                                          .allSpaces = entry->state.style.canJoinAllSpaces});
        entry->state.orderedIn = true;
    }
    server_.orderFront(*entry->node);
}

void ProgramWindows::orderOut(desktop_calls::WindowNumber number) {
    Entry* entry = find(number);
    if (entry == nullptr)
        return;
    orderings_.add({number, false});
    if (!entry->state.orderedIn)
        return;
    if (const Process* program = world_.process(world_.programPid()))
        program->application->removeChild(entry->node);
    entry->state.orderedIn = false;
}

void ProgramWindows::destroy(desktop_calls::WindowNumber number) {
    Entry* entry = find(number);
    if (entry == nullptr)
        return;
    if (entry->state.orderedIn)
        orderOut(number);
    entry->node->markDestroyed();
    windows_.erase(number);
}

void ProgramWindows::setContent(desktop_calls::WindowNumber number,
                                std::function<desktop_calls::ProgramWindowPixels()> content) {
    if (Entry* entry = find(number))
        entry->content = std::move(content);
}

desktop_calls::ProgramWindowPixels ProgramWindows::pixels(
    desktop_calls::WindowNumber number) const {
    const auto found = windows_.find(number);
    if (found == windows_.end() || !found->second.content)
        return {};
    return found->second.content();
}

std::optional<ProgramWindow> ProgramWindows::window(desktop_calls::WindowNumber number) const {
    const auto found = windows_.find(number);
    if (found == windows_.end())
        return std::nullopt;
    return found->second.state;
}

std::shared_ptr<WindowNode> ProgramWindows::node(desktop_calls::WindowNumber number) const {
    const auto found = windows_.find(number);
    return found != windows_.end() ? found->second.node : nullptr;
}

std::vector<ProgramWindow> ProgramWindows::visible() const {
    std::vector<ProgramWindow> result;
    for (const ServerWindow& window : server_.windows()) {
        const auto found = windows_.find(window.number);
        if (found == windows_.end() || window.node != found->second.node)
            continue;
        const ProgramWindow& state = found->second.state;
        if (state.orderedIn && state.alpha > 0 && server_.isVisible(*window.node))
            result.push_back(state);
    }
    return result;
}

}  // namespace zoral::sim

namespace zoral::desktop_calls {

using sim::ProgramWindows;

std::int64_t windowLevelForKey(CGWindowLevelKey key) {
    switch (key) {
        case CGWindowLevelKey::normalWindow:
            return sim::windowLevel::normal;
        case CGWindowLevelKey::floatingWindow:
            return sim::windowLevel::floating;
        case CGWindowLevelKey::assistiveTechHigh:
            return sim::windowLevel::assistiveTechHigh;
    }
    return sim::windowLevel::normal;
}

WindowNumber programWindowCreate(const ProgramWindowStyle& style, platform::CGRect frame) {
    return ProgramWindows::current().create(style, frame);
}

void programWindowSetFrame(WindowNumber window, platform::CGRect frame) {
    ProgramWindows::current().setFrame(window, frame);
}

void programWindowSetAlpha(WindowNumber window, double alpha) {
    ProgramWindows::current().setAlpha(window, alpha);
}

void programWindowOrderFront(WindowNumber window) {
    ProgramWindows::current().orderFront(window);
}

void programWindowOrderOut(WindowNumber window) {
    ProgramWindows::current().orderOut(window);
}

void programWindowDestroy(WindowNumber window) {
    ProgramWindows::current().destroy(window);
}

void programWindowSetContent(WindowNumber window, std::function<ProgramWindowPixels()> content) {
    ProgramWindows::current().setContent(window, std::move(content));
}

}  // namespace zoral::desktop_calls
