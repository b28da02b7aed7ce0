#include "ui/widgets/window.h"

#include <QAbstractNativeEventFilter>
#include <QBackingStore>
#include <QByteArray>
#include <QCoreApplication>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QResizeEvent>
#include <QSizeF>
#include <QSurfaceFormat>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include "platform/dispatch.h"
#include "platform/process_state.h"
#include "ui/qt/qt_geometry.h"
#include "ui/widgets/application.h"
#include "ui/widgets/event_pump.h"
#include "ui/widgets/qt_image.h"
#include "ui/widgets/qt_painting.h"
#include "ui/widgets/qt_x_paint_buffers.h"

namespace zoral::ui {

namespace {

// The toolkit's connection to the X server, or none on another platform.
xcb_connection_t* xConnection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// Whether a compositing manager owns the screen's selection for it, which is where an X screen
// shows what lies below a translucent window; every other platform blends. The question is sent
// and its answer taken when it has come, so that a window shown in the middle of a gesture never
// waits on a busy X server: until it comes, the last answer stands (only the first question is
// waited for, when the program makes its first window).
class CompositorQuestion {
public:
    // The last answer; none before the first.
    std::optional<bool> answer() const { return answer_; }

    // Sends the question; while one is on its way, once its answer has come, so that an answer
    // newer than every question comes in the end.
    void ask(xcb_connection_t* connection) {
        if (pending_) {
            askAgain_ = true;
            return;
        }
        if (atom_ == XCB_NONE) {
            // The selection's name, for the screen of $DISPLAY as the toolkit connected to it:
            // asked once, with the program's first window.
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
                    xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()),
                                    name.c_str()),
                    nullptr),
                &std::free);
            if (!atom) {
                answer_ = true;
                return;
            }
            atom_ = atom->atom;
        }
        pending_ = xcb_get_selection_owner(connection, atom_).sequence;
        xcb_flush(connection);
    }

    // Takes the answer if it has come, or waits for it; whether it changed the last answer.
    bool take(xcb_connection_t* connection, bool wait) {
        if (!pending_)
            return false;
        xcb_get_selection_owner_reply_t* reply = nullptr;
        if (wait) {
            reply = xcb_get_selection_owner_reply(connection, {*pending_}, nullptr);
        } else {
            void* answered = nullptr;
            xcb_generic_error_t* error = nullptr;
            if (xcb_poll_for_reply(connection, *pending_, &answered, &error) == 0)
                return false;
            std::free(error);
            reply = static_cast<xcb_get_selection_owner_reply_t*>(answered);
        }
        pending_.reset();
        const bool blends = reply == nullptr || reply->owner != XCB_NONE;
        std::free(reply);
        const bool changed = answer_ && *answer_ != blends;
        answer_ = blends;
        if (askAgain_) {
            askAgain_ = false;
            ask(connection);
        }
        return changed;
    }

    bool isPending() const { return pending_.has_value(); }

private:
    xcb_atom_t atom_ = XCB_NONE;
    std::optional<unsigned> pending_;
    bool askAgain_ = false;
    std::optional<bool> answer_;
};

// How often the program looks for the X server's answer of whether the screen blends, while one
// is on its way.
constexpr double answerLookInterval = 0.02;

struct ScreenBlending {
    std::optional<bool> forced;
    CompositorQuestion question;
    // A look for the answer is scheduled.
    bool following = false;
};

// The program's windows on screen, in the order they were last ordered front, the front last.
struct ShownWindows {
    std::vector<Window*> order;
};

ShownWindows& shownWindows() {
    return platform::processPart<ShownWindows>();
}

// The toolkit's windows of the program's windows, by their X windows.
struct OwnXWindows {
    std::unordered_map<xcb_window_t, const QWindow*> windows;
};

// The X server reports each change of a window's geometry. The program's windows lie on the root,
// placed and sized by the program alone, so each report is the echo of a geometry the program
// asked for, and only the echo of the last one tells the toolkit something:
// - an earlier one, which a glide's steps leave behind them, would give the toolkit a size the
//   window no longer has, to be painted at until the last echo comes; it is dropped;
// - the last one is taken as a report the program sent itself, which the toolkit trusts: a report
//   from the server it checks by asking the server where the window lies (a window manager may
//   have framed it), and waits for the answer, at every step of a glide.
class PlaceReports final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) != XCB_CONFIGURE_NOTIFY)
            return false;
        auto* configure = static_cast<xcb_configure_notify_event_t*>(message);
        const auto& windows = platform::processPart<OwnXWindows>().windows;
        const auto own = windows.find(configure->window);
        if (own == windows.end())
            return false;
        if (!echoes(*own->second, *configure))
            return true;
        configure->response_type |= 0x80;
        return false;
    }

private:
    // Whether the report is of the geometry the window has now, in the server's pixels: exactly,
    // at a whole scale (a glide's last steps lie a pixel apart), and to a pixel at another, which
    // the toolkit rounds its own way.
    static bool echoes(const QWindow& window, const xcb_configure_notify_event_t& report) {
        const QRect asked = window.geometry();
        const double scale = window.devicePixelRatio();
        const long tolerance = scale == std::floor(scale) ? 0 : 1;
        const auto near = [scale, tolerance](int logical, int native) {
            return std::abs(std::lround(logical * scale) - native) <= tolerance;
        };
        return near(asked.x(), report.x) && near(asked.y(), report.y) &&
               near(asked.width(), report.width) && near(asked.height(), report.height);
    }
};

void followPlaceReports(const QWindow& window) {
    static PlaceReports filter;
    // Installed once: the toolkit keeps a filter once however often it is given.
    QCoreApplication::instance()->installNativeEventFilter(&filter);
    platform::processPart<OwnXWindows>().windows[static_cast<xcb_window_t>(window.winId())] =
        &window;
}

// How often a window whose paint waits for the server to take an earlier one looks whether it has.
constexpr double roomLookInterval = 0.004;

// The toolkit's window: frameless, translucent, never taking focus, drawn from the model into a
// buffer of its own, so that a new size and its paint reach the window system together. On an X
// server the buffers are the program's own, which never wait on the server; elsewhere the
// toolkit's.
class WindowSurface final : public QWindow {
public:
    // (Inside a toolkit window, `Window` names a kind of surface: ours is ui::Window.)
    WindowSurface(const ui::Window& owner, const WindowConfiguration& configuration)
        : owner_(owner) {
        setSurfaceType(QSurface::RasterSurface);
        QSurfaceFormat format;
        format.setAlphaBufferSize(8);
        setFormat(format);
        setFlags(flagsFor(configuration));
        // As the toolkit's widgets ask for it: shown without taking the user's focus.
        setProperty("_q_showWithoutActivating", true);
    }

    // Makes the window system's window, and the buffers it is painted into.
    void make() {
        create();
        if (xcb_connection_t* connection = xConnection())
            buffers_ = XPaintBuffers::forWindow(connection, static_cast<xcb_window_t>(winId()));
        if (!buffers_)
            store_.emplace(this);
    }

    // Lets go of what the window needs only while it shows.
    void hidden() {
        if (buffers_)
            buffers_->trim();
    }

    // The content changed: painted again at the next present.
    void invalidate() { stale_ = true; }

    // Shows the window at the geometry: painted at its size first when it is on screen, then
    // moved and resized, then the paint shown, so that the window system never shows the new size
    // before its paint. While the server has not yet taken as many paints as the window has
    // buffers, there is no room for another: the window shows its last paint whole until there
    // is, and then the last geometry asked for.
    void present(const QRect& geometry, QSizeF contentSize, const std::optional<QRegion>& shape) {
        fillOnServer();
        const bool shows = isVisible() && isExposed();
        if (shows && !hasRoom()) {
            deferred_ = Deferred{geometry, contentSize, shape};
            return lookForRoomSoon();
        }
        deferred_.reset();
        contentSize_ = contentSize;
        if (shows)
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
        flush(shape);
        if (shape && grows)
            setMask(*shape);
    }

    // Moves and resizes the window to the geometry of a frame of the content size, to be painted
    // when it shows.
    void place(const QRect& geometry, QSizeF contentSize) {
        deferred_.reset();
        contentSize_ = contentSize;
        if (geometry != this->geometry())
            setGeometry(geometry);
    }

    // Whether the X server has not yet taken the last paint sent: the answer to the question sent
    // behind it has not come. A busy server takes a large window's paint slowly, and paints sent
    // faster than it takes them queue up, the main thread waiting for room to send the next.
    bool serverIsBehind() {
        if (buffers_)
            return buffers_->serverIsBehind();
        if (!fence_)
            return false;
        xcb_connection_t* connection = xConnection();
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (connection != nullptr && xcb_poll_for_reply(connection, *fence_, &reply, &error) == 0)
            return true;
        std::free(reply);
        std::free(error);
        fence_.reset();
        return false;
    }

    // Paints the content at the window's size when it changed or the buffer's size differs, and
    // shows it; an exposed window is shown again as it was painted (the server kept nothing of it).
    void presentNow(bool exposed) {
        if (!isVisible() || !isExposed())
            return;
        const bool repaint = deferred_ || stale_ || paintedSize_ != size();
        if (repaint && !hasRoom()) {
            if (exposed)
                flush(mask().isEmpty() ? std::nullopt : std::optional(mask()));
            return lookForRoomSoon();
        }
        if (deferred_) {
            const Deferred frame = *std::exchange(deferred_, std::nullopt);
            return present(frame.geometry, frame.contentSize, frame.shape);
        }
        if (repaint)
            paint(size());
        if (repaint || exposed)
            flush(mask().isEmpty() ? std::nullopt : std::optional(mask()));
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

    void paintContent(QPainter& painter, double width, double height) {
        // An outline shows nothing of the content.
        if (owner_.isOutlined())
            return paintOutline(painter, width, height);
        content_.paint(painter, owner_.contentView(), owner_.effectiveAppearance(), width, height);
    }

protected:
    void exposeEvent(QExposeEvent*) override { presentNow(/*exposed=*/true); }
    // A size the window system chose (the window's own are painted before they are asked for).
    void resizeEvent(QResizeEvent*) override { presentNow(/*exposed=*/false); }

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

    // Whether there is a buffer the server is not reading for the next paint.
    bool hasRoom() const { return !buffers_ || buffers_->hasRoom(); }

    // Presents what waits for room once there is.
    void lookForRoomSoon() {
        if (*lookPending_)
            return;
        *lookPending_ = true;
        platform::DispatchQueue::main().asyncAfter(platform::DispatchTime::now() + roomLookInterval,
                                                   [pending = std::weak_ptr(lookPending_), this] {
                                                       const auto alive = pending.lock();
                                                       if (!alive)
                                                           return;
                                                       *alive = false;
                                                       presentNow(/*exposed=*/false);
                                                   });
    }

    void paint(const QSize& size) {
        paintedSize_ = size;
        stale_ = false;
        if (buffers_) {
            // An outline paints every pixel: a large one at scale 2 is millions of them, which a
            // clear would write twice.
            const auto start =
                owner_.isOutlined() ? XPaintBuffers::Start::covered : XPaintBuffers::Start::cleared;
            QPainter painter(&buffers_->beginPaint(inPixels(size), devicePixelRatio(), start));
            paintContent(painter, contentSize_.width(), contentSize_.height());
            return;
        }
        holdInBuffer(size);
        const QRect whole(QPoint(), size);
        // The buffer is cleared to transparent for the paint.
        store_->beginPaint(whole);
        {
            QPainter painter(store_->paintDevice());
            painter.setClipRect(whole);
            paintContent(painter, contentSize_.width(), contentSize_.height());
        }
        store_->endPaint();
    }

    // The window's pixels of a size in its points.
    QSize inPixels(const QSize& size) const {
        const double scale = devicePixelRatio();
        return {static_cast<int>(std::lround(size.width() * scale)),
                static_cast<int>(std::lround(size.height() * scale))};
    }

    // The window's pixels that a region of its points covers.
    QRegion inPixels(const QRegion& region) const {
        const double scale = devicePixelRatio();
        if (scale == 1)
            return region;
        QRegion pixels;
        for (const QRect& rect : region) {
            const auto left = static_cast<int>(std::floor(rect.x() * scale));
            const auto top = static_cast<int>(std::floor(rect.y() * scale));
            pixels += QRect(QPoint(left, top),
                            QPoint(static_cast<int>(std::ceil((rect.right() + 1) * scale)) - 1,
                                   static_cast<int>(std::ceil((rect.bottom() + 1) * scale)) - 1));
        }
        return pixels;
    }

    // Makes the buffer hold the size. It grows by whole steps and never shrinks: each new size of
    // it is a new buffer shared with the X server (or a new image there), which the toolkit makes
    // and waits for, and a glide would wait so at every step.
    void holdInBuffer(const QSize& size) {
        const QSize held = store_->size();
        if (held.width() >= size.width() && held.height() >= size.height())
            return;
        constexpr int step = 128;
        const auto grown = [](int needed, int had) {
            return std::max(had, (needed + step - 1) / step * step);
        };
        store_->resize(
            QSize(grown(size.width(), held.width()), grown(size.height(), held.height())));
    }

    // Sends the paint of the window's shape (none: the whole window) to the window system: a
    // large window's outline sends its band, not the whole window that the screen never shows.
    void flush(const std::optional<QRegion>& shape) {
        if (!isVisible() || !isExposed())
            return;
        const QRect whole(QPoint(), paintedSize_);
        const QRegion shown = shape ? *shape & whole : QRegion(whole);
        if (buffers_)
            return buffers_->show(inPixels(shown));
        store_->flush(shown);
        // The question that tells when the server has taken it.
        if (xcb_connection_t* connection = xConnection()) {
            if (fence_)
                xcb_discard_reply(connection, *fence_);
            fence_ = xcb_get_input_focus(connection).sequence;
            xcb_flush(connection);
        }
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
        // Every pixel of the paint, which is not cleared before: the window's own size may round
        // a pixel past the frame's.
        const QPaintDevice& device = *painter.device();
        const double scale = device.devicePixelRatio();
        painter.fillRect(
            whole.united(QRectF(0, 0, device.width() / scale, device.height() / scale)), inner);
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
    // The program's buffers on an X server, the toolkit's elsewhere.
    std::unique_ptr<XPaintBuffers> buffers_;
    std::optional<QBackingStore> store_;
    VisualEffectViewPainter content_;
    bool stale_ = true;
    std::optional<QColor> serverFill_;
    // The size of the frame that the window's geometry shows, in the program's points.
    QSizeF contentSize_;
    // The size of the window at its last paint.
    QSize paintedSize_;
    // The question sent behind the last paint, until its answer comes.
    std::optional<unsigned> fence_;
    // The last present asked for while there was no room for its paint.
    struct Deferred {
        QRect geometry;
        QSizeF contentSize;
        std::optional<QRegion> shape;
    };
    std::optional<Deferred> deferred_;
    // A look for room is scheduled.
    std::shared_ptr<bool> lookPending_ = std::make_shared<bool>(false);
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
    ScreenBlending& blending = platform::processPart<ScreenBlending>();
    if (blending.forced)
        return *blending.forced;
    ensureApplication();
    xcb_connection_t* connection = xConnection();
    if (connection == nullptr)
        return true;
    CompositorQuestion& question = blending.question;
    if (!question.answer()) {
        if (!question.isPending())
            question.ask(connection);
        question.take(connection, /*wait=*/true);
    } else {
        question.take(connection, /*wait=*/false);
    }
    // Asked again for the next show; the windows on screen follow an answer that changed.
    question.ask(connection);
    Window::followScreenBlending();
    return question.answer().value_or(true);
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
                surface->presentNow(/*exposed=*/false);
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
    // The screen's blending asked with the program's first window, to be known at its first show.
    if (xcb_connection_t* connection = xConnection();
        connection != nullptr && !platform::processPart<ScreenBlending>().forced)
        platform::processPart<ScreenBlending>().question.ask(connection);
    number_ = desktop_calls::programWindowCreate(serverStyle(configuration_), frame_);
    widget_ = std::make_unique<Widget>(*this, configuration_);
    widget_->surface.place(topLeftGeometry(frame_), QSizeF(frame_.width(), frame_.height()));
    // The window system's window is made now, with the program's window: made at its first show,
    // it kept the main thread waiting on the window server in the middle of a gesture.
    widget_->surface.make();
    if (xConnection() != nullptr)
        followPlaceReports(widget_->surface);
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
    platform::processPart<OwnXWindows>().windows.erase(
        static_cast<xcb_window_t>(widget_->surface.winId()));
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

void Window::applyFrame(platform::CGRect frame, FrameStep step) {
    frame_ = frame;
    desktop_calls::programWindowSetFrame(number_, frame_);
    // A glide's step is left out while the server has not taken the last one: the window shows
    // the last step whole until the server is ready for the next, and the glide's end always.
    if (step == FrameStep::mayBeLeftOut && widget_->surface.serverIsBehind())
        return;
    const QRect geometry = topLeftGeometry(frame_);
    widget_->surface.invalidate();
    widget_->surface.present(geometry, QSizeF(frame_.width(), frame_.height()),
                             Widget::shape(*this, geometry.size()));
    widget_->deliverQueuedEventsSoon();
}

void Window::setFrame(platform::CGRect frame) {
    frameAnimator_.cancel();
    applyFrame(frame, FrameStep::whole);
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
    frameAnimator_.animate(animationResizeTime(frame), TimingFunction::easeInEaseOut(),
                           [this, from, frame](double progress) {
                               if (progress >= 1)
                                   applyFrame(frame, FrameStep::whole);
                               else
                                   applyFrame(interpolate(from, frame, progress),
                                              FrameStep::mayBeLeftOut);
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
    surface.place(geometry, QSizeF(frame_.width(), frame_.height()));
    surface.show();
    restack();
    widget_->deliverQueuedEventsSoon();
}

void Window::applyBlending(bool blends) {
    if (unblended_ == !blends)
        return;
    unblended_ = !blends;
    WindowSurface& surface = widget_->surface;
    surface.fillOnServer();
    surface.setMask(Widget::shape(*this, topLeftGeometry(frame_).size()).value_or(QRegion()));
    surface.invalidate();
    widget_->deliverQueuedEventsSoon();
}

void Window::followScreenBlending() {
    ScreenBlending& blending = platform::processPart<ScreenBlending>();
    if (blending.following || !blending.question.isPending())
        return;
    blending.following = true;
    platform::DispatchQueue::main().asyncAfter(
        platform::DispatchTime::now() + answerLookInterval, [] {
            ScreenBlending& state = platform::processPart<ScreenBlending>();
            state.following = false;
            xcb_connection_t* connection = xConnection();
            if (connection == nullptr || state.forced)
                return;
            if (state.question.take(connection, /*wait=*/false)) {
                const bool blends = *state.question.answer();
                for (Window* shown : shownWindows().order)
                    shown->applyBlending(blends);
            }
            followScreenBlending();
        });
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
    widget_->surface.hidden();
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
        widget_->surface.paintContent(painter, frame_.width(), frame_.height());
    }
    return fromQImage(image);
}

}  // namespace zoral::ui
