#include "ui/widgets/window.h"

#include <QBackingStore>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QResizeEvent>
#include <QSurfaceFormat>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <xcb/xcb.h>

#include "platform/dispatch.h"
#include "platform/process_state.h"
#include "ui/qt/qt_geometry.h"
#include "ui/widgets/application.h"
#include "ui/widgets/event_pump.h"
#include "ui/widgets/qt_image.h"
#include "ui/widgets/qt_painting.h"

namespace zoral::ui {

namespace {

// The toolkit's connection to the X server, or none on another platform.
xcb_connection_t* xConnection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// Where a translucent window shows what lies below only if a compositing manager owns the screen's
// selection for it (an X screen); every other platform blends.
bool compositingManagerRuns() {
    xcb_connection_t* connection = xConnection();
    if (connection == nullptr)
        return true;
    // The screen of $DISPLAY, as the toolkit connected to it.
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0)
        screen = 0;
    std::free(host);
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
            nullptr),
        &std::free);
    if (!atom)
        return true;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom),
                                      nullptr),
        &std::free);
    return owner && owner->owner != XCB_NONE;
}

struct ScreenBlending {
    std::optional<bool> forced;
};

// The program's windows on screen, in the order they were last ordered front, the front last.
struct ShownWindows {
    std::vector<Window*> order;
};

ShownWindows& shownWindows() {
    return platform::processPart<ShownWindows>();
}

// The toolkit's window: frameless, translucent, never taking focus, drawn from the model into a
// buffer of its own, so that a new size and its paint reach the window system together.
class WindowSurface final : public QWindow {
public:
    // (Inside a toolkit window, `Window` names a kind of surface: ours is ui::Window.)
    WindowSurface(const ui::Window& owner, const WindowConfiguration& configuration)
        : owner_(owner), store_(this) {
        setSurfaceType(QSurface::RasterSurface);
        QSurfaceFormat format;
        format.setAlphaBufferSize(8);
        setFormat(format);
        setFlags(flagsFor(configuration));
        // As the toolkit's widgets ask for it: shown without taking the user's focus.
        setProperty("_q_showWithoutActivating", true);
    }

    // The content changed: painted again at the next present.
    void invalidate() { stale_ = true; }

    // Shows the window at the geometry: painted at its size first when it is on screen, then
    // moved and resized, then the paint shown, so that the window system never shows the new size
    // before its paint.
    void present(const QRect& geometry, const std::optional<QRegion>& shape) {
        fillOnServer();
        if (isVisible() && isExposed())
            paint(geometry.size());
        // The new shape first, but only within the old size until the paint is shown: what a
        // resize adds to the window holds nothing yet (the screen shows it black where it keeps
        // the window's pixels itself), while the old size holds the old paint, whose inside is
        // the content.
        const QSize before = this->geometry().size();
        const bool grows = geometry.width() > before.width() || geometry.height() > before.height();
        if (shape)
            setMask(grows ? *shape & QRegion(QRect(QPoint(), before)) : *shape);
        if (geometry != this->geometry())
            setGeometry(geometry);
        flush();
        if (shape && grows)
            setMask(*shape);
    }

    // Paints the content at the window's size when it changed or the buffer's size differs, and
    // shows it.
    void presentNow() {
        if (!isVisible() || !isExposed())
            return;
        if (stale_ || store_.size() != size())
            paint(size());
        flush();
    }

    // What the X server shows of the window where the program has not painted yet. The toolkit's
    // windows show the screen's old pixels there and keep their pixels through a resize: an
    // outline gliding over another window carried rows of that window's text along its edge. An
    // outline's window is filled by the server with its inner tone instead, and forgets its pixels
    // when resized, so that a step shows at worst a wider line until its paint arrives.
    void fillOnServer() {
        const std::optional<QColor> fill =
            owner_.isOutlined() ? std::optional(outlineInner()) : std::nullopt;
        if (fill == serverFill_)
            return;
        xcb_connection_t* connection = xConnection();
        if (connection == nullptr)
            return;
        serverFill_ = fill;
        if (fill) {
            // Back pixel, bit gravity: in the order of their mask bits.
            const std::uint32_t values[] = {fill->rgba(), XCB_GRAVITY_BIT_FORGET};
            xcb_change_window_attributes(connection, static_cast<xcb_window_t>(winId()),
                                         XCB_CW_BACK_PIXEL | XCB_CW_BIT_GRAVITY, values);
        } else {
            // The toolkit's own: no fill, the pixels kept at the top left.
            const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, XCB_GRAVITY_NORTH_WEST};
            xcb_change_window_attributes(connection, static_cast<xcb_window_t>(winId()),
                                         XCB_CW_BACK_PIXMAP | XCB_CW_BIT_GRAVITY, values);
        }
    }

    void paintContent(QPainter& painter) {
        const double width = owner_.frame().width();
        const double height = owner_.frame().height();
        // An outline shows nothing of the content.
        if (owner_.isOutlined())
            return paintOutline(painter, width, height);
        content_.paint(painter, owner_.contentView(), owner_.effectiveAppearance(), width, height);
    }

protected:
    void exposeEvent(QExposeEvent*) override { presentNow(); }
    // A size the window system chose (the window's own are painted before they are asked for).
    void resizeEvent(QResizeEvent*) override { presentNow(); }

private:
    static Qt::WindowFlags flagsFor(const WindowConfiguration& configuration) {
        // Placed, sized and stacked by the program alone: a window manager would take each step
        // of a glide as a request, granted later than its paint or not at all.
        Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                                Qt::NoDropShadowWindowHint | Qt::X11BypassWindowManagerHint;
        if (configuration.level > 0)
            flags |= Qt::WindowStaysOnTopHint;
        if (configuration.ignoresMouseEvents)
            flags |= Qt::WindowTransparentForInput;
        return flags;
    }

    void paint(const QSize& size) {
        store_.resize(size);
        const QRect whole(QPoint(), size);
        // The buffer is cleared to transparent for the paint.
        store_.beginPaint(whole);
        {
            QPainter painter(store_.paintDevice());
            paintContent(painter);
        }
        store_.endPaint();
        stale_ = false;
    }

    void flush() {
        if (isVisible() && isExposed())
            store_.flush(QRect(QPoint(), store_.size()));
    }

    // The band the screen shows of an outlined window: its outer half in the tone that stands
    // apart from the appearance's windows, its inner half in the other, so that one of the two
    // stands at least 3:1 on any colour below. The inside and the round corners' outside take the
    // inner tone too, so that a step where the shape and the paint disagree (a glide's new shape
    // over the last paint) widens the line rather than showing black.
    void paintOutline(QPainter& painter, double width, double height) const {
        const QColor inner = outlineInner();
        const QColor outer = inner == outlineDark ? outlineLight : outlineDark;
        const double band = owner_.outlineWidth();
        const double radius = owner_.contentView().cornerRadius;
        const QRectF whole(0, 0, width, height);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(whole, inner);
        const QPainterPath outside = roundedRectPath(whole, radius, corner::all);
        const double half = band / 2;
        QPainterPath ring = outside;
        ring.addPath(roundedRectPath(whole.adjusted(half, half, -half, -half),
                                     std::max(0.0, radius - half), corner::all));
        ring.setFillRule(Qt::OddEvenFill);
        painter.fillPath(ring, outer);
        painter.restore();
    }

    QColor outlineInner() const {
        return isDark(owner_.effectiveAppearance()) ? outlineDark : outlineLight;
    }

    // Light and dark lines 15:1 apart: every colour lies 3.9:1 or more from one of them.
    static inline const QColor outlineLight{0xF2, 0xF2, 0xF7};
    static inline const QColor outlineDark{0x1C, 0x1C, 0x1E};

    const ui::Window& owner_;
    QBackingStore store_;
    VisualEffectViewPainter content_;
    bool stale_ = true;
    std::optional<QColor> serverFill_;
};

// The pixels of a rectangle with round corners.
QRegion rounded(const QRectF& rect, double radius) {
    if (rect.isEmpty())
        return QRegion();
    if (radius <= 0)
        return QRegion(rect.toAlignedRect());
    return QRegion(roundedRectPath(rect, radius, corner::all).toFillPolygon().toPolygon());
}

// A band of the width along the edge of a window of the size, rounded as the content is.
QRegion outline(const QSize& size, double width, double cornerRadius) {
    const QRectF whole{QPointF(), QSizeF(size)};
    return rounded(whole, cornerRadius) - rounded(whole.adjusted(width, width, -width, -width),
                                                  std::max(0.0, cornerRadius - width));
}

desktop_calls::ProgramWindowStyle serverStyle(const WindowConfiguration& configuration) {
    return {.level = configuration.level,
            .ignoresMouseEvents = configuration.ignoresMouseEvents,
            .canJoinAllSpaces =
                (configuration.collectionBehavior & WindowConfiguration::canJoinAllSpaces) != 0};
}

platform::CGRect interpolate(const platform::CGRect& from, const platform::CGRect& to,
                             double progress) {
    const auto mix = [progress](double a, double b) { return a + (b - a) * progress; };
    return {mix(from.origin.x, to.origin.x), mix(from.origin.y, to.origin.y),
            mix(from.size.width, to.size.width), mix(from.size.height, to.size.height)};
}

}  // namespace

bool screenBlendsWindows() {
    if (const auto forced = platform::processPart<ScreenBlending>().forced)
        return *forced;
    ensureApplication();
    return compositingManagerRuns();
}

void setScreenBlendsWindowsForTesting(std::optional<bool> blends) {
    platform::processPart<ScreenBlending>().forced = blends;
}

struct Window::Widget {
    Widget(const Window& owner, const WindowConfiguration& configuration)
        : surface(owner, configuration) {}

    // What a change of the window queued in the toolkit (the window system's geometry and expose
    // events) is delivered on the main queue soon after, with the paint of a changed content, once
    // for a burst of changes: a program that runs for days must not keep a queue that only grows.
    void deliverQueuedEventsSoon() {
        if (*deliveryPending)
            return;
        *deliveryPending = true;
        platform::DispatchQueue::main().async(
            [pending = std::weak_ptr(deliveryPending), surface = &surface] {
                const auto alive = pending.lock();
                if (!alive)
                    return;
                *alive = false;
                processToolkitEvents();
                surface->presentNow();
            });
    }

    // The shape the window shows at the size: none for the whole window.
    static std::optional<QRegion> shape(const Window& window, const QSize& size);

    WindowSurface surface;
    std::shared_ptr<bool> deliveryPending = std::make_shared<bool>(false);
};

Window::Window(const WindowConfiguration& configuration)
    : configuration_(configuration), frame_(configuration.contentRect) {
    ensureApplication();
    number_ = desktop_calls::programWindowCreate(serverStyle(configuration_), frame_);
    widget_ = std::make_unique<Widget>(*this, configuration_);
    widget_->surface.setGeometry(topLeftGeometry(frame_));
    // The window system's window is made now, with the program's window: made at its first show,
    // it kept the main thread waiting on the window server in the middle of a gesture.
    widget_->surface.create();
    desktop_calls::programWindowSetContent(number_, [this] {
        Image image = render();
        return desktop_calls::ProgramWindowPixels{image.width(), image.height(),
                                                  std::move(image.data())};
    });
}

Window::~Window() {
    alphaAnimator_.cancel();
    frameAnimator_.cancel();
    std::erase(shownWindows().order, this);
    desktop_calls::programWindowDestroy(number_);
}

AppearanceName Window::effectiveAppearance() const {
    return ui::effectiveAppearance(configuration_.appearance);
}

std::optional<QRegion> Window::Widget::shape(const Window& window, const QSize& size) {
    if (!window.unblended_)
        return std::nullopt;
    const double radius = window.contentView_.cornerRadius;
    if (window.outlineWidth_ > 0)
        return outline(size, window.outlineWidth_, radius);
    // A translucent window with round corners: the corners cut away, where they would show black.
    if (window.configuration_.opaque || radius <= 0)
        return std::nullopt;
    return rounded(QRectF(QPointF(), QSizeF(size)), radius);
}

void Window::applyFrame(platform::CGRect frame) {
    frame_ = frame;
    desktop_calls::programWindowSetFrame(number_, frame_);
    const QRect geometry = topLeftGeometry(frame_);
    widget_->surface.invalidate();
    widget_->surface.present(geometry, Widget::shape(*this, geometry.size()));
    widget_->deliverQueuedEventsSoon();
}

void Window::setFrame(platform::CGRect frame) {
    frameAnimator_.cancel();
    applyFrame(frame);
}

void Window::setFrameOrigin(platform::CGPoint origin) {
    setFrame({origin, frame_.size});
}

double Window::animationResizeTime(platform::CGRect newFrame) const {
    // The toolkit's pace: longer glides for longer distances.
    const double distance =
        std::hypot(newFrame.origin.x - frame_.origin.x, newFrame.origin.y - frame_.origin.y) +
        std::hypot(newFrame.size.width - frame_.size.width,
                   newFrame.size.height - frame_.size.height);
    return std::clamp(distance / 150.0 * 0.2, 0.05, 0.4);
}

void Window::setFrameAnimated(platform::CGRect frame) {
    const platform::CGRect from = frame_;
    frameAnimator_.animate(
        animationResizeTime(frame), TimingFunction::easeInEaseOut(),
        [this, from, frame](double progress) {
            applyFrame(progress >= 1 ? frame : interpolate(from, frame, progress));
        });
}

std::optional<desktop_calls::NSScreen> Window::screen() const {
    std::optional<desktop_calls::NSScreen> best;
    double bestArea = 0;
    for (const desktop_calls::NSScreen& candidate : desktop_calls::NSScreen::screens()) {
        const platform::CGRect& display = candidate.frame();
        const double width =
            std::min(display.maxX(), frame_.maxX()) - std::max(display.minX(), frame_.minX());
        const double height =
            std::min(display.maxY(), frame_.maxY()) - std::max(display.minY(), frame_.minY());
        const double area = width > 0 && height > 0 ? width * height : 0;
        if (area > bestArea) {
            best = candidate;
            bestArea = area;
        }
    }
    return best;
}

void Window::centerOnScreen() {
    const auto display = screen();
    if (!display)
        return;
    const platform::CGRect& visible = display->visibleFrame();
    setFrameOrigin({visible.midX() - frame_.width() * 0.5, visible.midY() - frame_.height() * 0.5});
}

void Window::applyAlpha(double alpha) {
    alpha_ = std::clamp(alpha, 0.0, 1.0);
    desktop_calls::programWindowSetAlpha(number_, alpha_);
    widget_->surface.setOpacity(alpha_);
    widget_->deliverQueuedEventsSoon();
}

void Window::setAlphaValue(double alpha) {
    alphaAnimator_.cancel();
    applyAlpha(alpha);
}

void Window::animateAlphaValue(double target, double duration, TimingFunction timing,
                               std::function<void()> completion) {
    const double from = alpha_;
    alphaAnimator_.animate(
        duration, timing,
        [this, from, target](double progress) { applyAlpha(from + (target - from) * progress); },
        std::move(completion));
}

void Window::orderFront() {
    visible_ = true;
    desktop_calls::programWindowOrderFront(number_);
    // The screen may have started or stopped blending since the last show.
    unblended_ = !screenBlendsWindows();
    WindowSurface& surface = widget_->surface;
    const QRect geometry = topLeftGeometry(frame_);
    surface.fillOnServer();
    surface.setMask(Widget::shape(*this, geometry.size()).value_or(QRegion()));
    if (surface.geometry() != geometry)
        surface.setGeometry(geometry);
    surface.show();
    restack();
    widget_->deliverQueuedEventsSoon();
}

void Window::restack() {
    // The window system keeps the order of the raises: this window goes in front of its level,
    // and every shown window of a higher level is raised again above it, lowest level first and
    // in the order they were ordered front, whatever order they came on screen in.
    std::vector<Window*>& order = shownWindows().order;
    std::erase(order, this);
    order.push_back(this);
    std::vector<Window*> above;
    for (Window* shown : order) {
        if (shown->configuration_.level > configuration_.level)
            above.push_back(shown);
    }
    std::ranges::stable_sort(above, {},
                             [](const Window* window) { return window->configuration_.level; });
    // An offscreen window system keeps no stacking order.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    widget_->surface.raise();
    for (Window* shown : above)
        shown->widget_->surface.raise();
}

void Window::orderOut() {
    visible_ = false;
    std::erase(shownWindows().order, this);
    desktop_calls::programWindowOrderOut(number_);
    widget_->surface.hide();
    widget_->deliverQueuedEventsSoon();
}

void Window::setNeedsDisplay() {
    widget_->surface.invalidate();
    widget_->deliverQueuedEventsSoon();
}

void Window::setOutlineWidthWithoutBlending(double width) {
    outlineWidth_ = std::max(0.0, width);
}

std::vector<platform::CGRect> Window::shownShape() const {
    std::vector<platform::CGRect> shape;
    if (!visible_)
        return shape;
    for (const QRect& rect : widget_->surface.mask())
        shape.emplace_back(rect.x(), rect.y(), rect.width(), rect.height());
    return shape;
}

Image Window::render() const {
    const QRect geometry = topLeftGeometry(frame_);
    QImage image(geometry.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        widget_->surface.paintContent(painter);
    }
    return fromQImage(image);
}

}  // namespace zoral::ui
