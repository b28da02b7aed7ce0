#include "sim/window_drags.h"

#include <algorithm>
#include <memory>

#include "sim/input_pipeline.h"
#include "sim/window_node.h"
#include "sim/window_server.h"
#include "sim/world.h"

namespace zoral::sim {

namespace {

using platform::CGPoint;
using platform::CGRect;

class MoveGrab : public PointerGrab {
public:
    MoveGrab(WindowServer& server, const std::shared_ptr<WindowNode>& window, CGPoint start)
        : server_(server), window_(window), last_(start) {}

    void dragged(const desktop_calls::CGEvent& event) override {
        // The window goes as far as the pointer went since the last event, from wherever it is:
        // a frame the program wrote meanwhile stays, and a release where the last drag ended
        // moves nothing.
        const CGPoint delta{event.location.x - last_.x, event.location.y - last_.y};
        last_ = event.location;
        if (delta.x == 0 && delta.y == 0)
            return;
        if (const auto window = window_.lock()) {
            // Never above a menu bar nor off every display: the title bar stays reachable.
            const CGRect frame = *window->frame();
            window->moveTo(server_.reachableOrigin(
                {{frame.minX() + delta.x, frame.minY() + delta.y}, frame.size}));
        }
    }
    void released(const desktop_calls::CGEvent& event) override {
        dragged(event);
        ended();
    }
    // The window server holds the window no longer, unless another press took another since.
    void ended() override {
        const auto held = server_.heldWindow();
        if (!held || held == window_.lock())
            server_.setHeldWindow(nullptr);
    }

private:
    WindowServer& server_;
    std::weak_ptr<WindowNode> window_;
    CGPoint last_;
};

class ResizeGrab : public PointerGrab {
public:
    ResizeGrab(const WindowServer& server, const std::shared_ptr<WindowNode>& window,
               std::uint8_t edges, CGPoint start)
        : server_(server), window_(window), edges_(edges), last_(start) {}

    void dragged(const desktop_calls::CGEvent& event) override {
        const auto window = window_.lock();
        if (!window || event.location == last_)
            return;
        // The edges go as far as the pointer went since the last event, from wherever the window
        // is now (a display that went or the program may have moved it meanwhile), plus what
        // the limits or the reach kept them from following before: past either and back, the
        // edge stays under the pointer.
        const CGPoint wanted{event.location.x - last_.x + behind_.x,
                             event.location.y - last_.y + behind_.y};
        last_ = event.location;
        const CGRect frame = *window->frame();
        const CGRect resized = within(*window, draggedFrame(frame, edges_, wanted));
        const double movedX = (edges_ & leftEdge) != 0    ? resized.minX() - frame.minX()
                              : (edges_ & rightEdge) != 0 ? resized.maxX() - frame.maxX()
                                                          : wanted.x;
        const double movedY = (edges_ & topEdge) != 0      ? resized.minY() - frame.minY()
                              : (edges_ & bottomEdge) != 0 ? resized.maxY() - frame.maxY()
                                                           : wanted.y;
        behind_ = {wanted.x - movedX, wanted.y - movedY};
        window->resizeTo(resized.size);
        window->moveTo(resized.origin);
    }
    void released(const desktop_calls::CGEvent& event) override { dragged(event); }

private:
    // No window is smaller than a point, whatever its own minimum.
    static constexpr double minimumSide = 1;

    // The frame the window takes for the target: the size within the limits, never below a
    // point, with the edges that were not held where they are; and, as a move does, the title
    // bar where the pointer can take it (below a menu bar, enough of it across on a display): a
    // held edge stops where the reach ends, and what the limits leave beyond it moves the window.
    CGRect within(const WindowNode& window, CGRect target) const {
        const auto fit = [&](double minX, double maxX, double minY, double maxY) {
            platform::CGSize size =
                window.clamped({std::max(maxX - minX, 0.0), std::max(maxY - minY, 0.0)});
            size = {std::max(size.width, minimumSide), std::max(size.height, minimumSide)};
            return CGRect{(edges_ & leftEdge) != 0 ? maxX - size.width : minX,
                          (edges_ & topEdge) != 0 ? maxY - size.height : minY, size.width,
                          size.height};
        };
        CGRect resized = fit(target.minX(), target.maxX(), target.minY(), target.maxY());
        const CGPoint reach = server_.reachableOrigin(resized);
        if (reach == resized.origin)
            return resized;
        const double across = reach.x - resized.minX();
        resized = fit((edges_ & leftEdge) != 0 ? reach.x : resized.minX(),
                      (edges_ & rightEdge) != 0 ? resized.maxX() + across : resized.maxX(),
                      (edges_ & topEdge) != 0 ? reach.y : resized.minY(), resized.maxY());
        resized.origin = server_.reachableOrigin(resized);
        return resized;
    }

    const WindowServer& server_;
    std::weak_ptr<WindowNode> window_;
    std::uint8_t edges_;
    CGPoint last_;
    // How far the pointer is past the edges it holds, where the limits or the reach stopped them.
    CGPoint behind_{};
};

}  // namespace

std::uint8_t edgesAt(CGRect frame, CGPoint point) {
    std::uint8_t edges = 0;
    if (!frame.containsPoint(point))
        return edges;
    if (point.x < frame.minX() + resizeMargin)
        edges |= leftEdge;
    else if (point.x >= frame.maxX() - resizeMargin)
        edges |= rightEdge;
    if (point.y < frame.minY() + resizeMargin)
        edges |= topEdge;
    else if (point.y >= frame.maxY() - resizeMargin)
        edges |= bottomEdge;
    return edges;
}

CGPoint gripOf(CGRect frame, std::uint8_t edges) {
    const double inset = resizeMargin / 2;
    const double x = (edges & leftEdge) != 0    ? frame.minX() + inset
                     : (edges & rightEdge) != 0 ? frame.maxX() - inset
                                                : frame.midX();
    const double y = (edges & topEdge) != 0      ? frame.minY() + inset
                     : (edges & bottomEdge) != 0 ? frame.maxY() - inset
                                                 : frame.midY();
    return {x, y};
}

CGRect draggedFrame(CGRect frame, std::uint8_t edges, CGPoint delta) {
    double minX = frame.minX();
    double maxX = frame.maxX();
    double minY = frame.minY();
    double maxY = frame.maxY();
    if ((edges & leftEdge) != 0)
        minX = std::min(minX + delta.x, maxX);
    if ((edges & rightEdge) != 0)
        maxX = std::max(maxX + delta.x, minX);
    if ((edges & topEdge) != 0)
        minY = std::min(minY + delta.y, maxY);
    if ((edges & bottomEdge) != 0)
        maxY = std::max(maxY + delta.y, minY);
    return {minX, minY, maxX - minX, maxY - minY};
}

void registerWindowDrags(InputPipeline& pipeline) {
    pipeline.addPressHandler(
        Receiver::windowServer,
        [](World& world, const Press& press) -> std::shared_ptr<PointerGrab> {
            auto window = std::dynamic_pointer_cast<WindowNode>(press.window);
            // Only the window itself is taken: its buttons, tabs and contents are the
            // application's.
            if (press.event.type != desktop_calls::CGEventType::leftMouseDown || !window ||
                press.element != press.window) {
                return nullptr;
            }
            const CGRect frame = *window->frame();
            const std::uint8_t edges = edgesAt(frame, press.event.location);
            WindowServer& server = WindowServer::of(world);
            if (edges != 0 && !window->limits().fixedSize)
                return std::make_shared<ResizeGrab>(server, window, edges, press.event.location);
            if (press.event.location.y < frame.minY() + WindowServer::titleBarHeight) {
                server.setHeldWindow(window);
                return std::make_shared<MoveGrab>(server, window, press.event.location);
            }
            return nullptr;
        });
}

}  // namespace zoral::sim
