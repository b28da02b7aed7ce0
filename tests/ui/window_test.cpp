#include "ui/widgets/window.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "sim/program_windows.h"
#include "support/ui_world.h"
#include "ui/qt/qt_geometry.h"
#include "ui/toolkit/appearance.h"
#include "ui/widgets/application.h"
#include "ui/widgets/color.h"
#include "ui/widgets/event_pump.h"

namespace zoral::ui {
namespace {

using platform::CGRect;
using testing::red;
using testing::sameColour;

WindowConfiguration overlay(CGRect frame) {
    WindowConfiguration configuration;
    configuration.contentRect = frame;
    configuration.level = 1500;
    configuration.ignoresMouseEvents = true;
    configuration.collectionBehavior = WindowConfiguration::canJoinAllSpaces;
    configuration.opaque = false;
    return configuration;
}

// Whether the shape a window shows covers the point (top-left window coordinates).
bool covers(const std::vector<CGRect>& shape, platform::CGPoint point) {
    for (const CGRect& rect : shape) {
        if (point.x >= rect.minX() && point.x < rect.maxX() && point.y >= rect.minY() &&
            point.y < rect.maxY())
            return true;
    }
    return false;
}

class WindowTest : public testing::UiWorldTest {
protected:
    sim::ProgramWindows& desktop() { return sim::ProgramWindows::of(*world); }
    std::optional<sim::ProgramWindow> seen(const Window& window) {
        for (const auto& shown : desktop().visible()) {
            if (shown.number == window.windowNumber())
                return shown;
        }
        return std::nullopt;
    }
};

TEST_F(WindowTest, TheDesktopSeesTheWindowAtItsFrameAndAlpha) {
    {
        Window window(overlay({100, 200, 40, 30}));
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(seen(window));
        EXPECT_EQ(desktop().window(window.windowNumber())->style.level, 1500);
        EXPECT_TRUE(desktop().window(window.windowNumber())->style.ignoresMouseEvents);
        EXPECT_TRUE(desktop().window(window.windowNumber())->style.canJoinAllSpaces);

        window.orderFront();
        ASSERT_TRUE(seen(window));
        EXPECT_EQ(seen(window)->frame, (CGRect{100, 200, 40, 30}));
        window.setFrameOrigin({10, 20});
        EXPECT_EQ(seen(window)->frame, (CGRect{10, 20, 40, 30}));

        bool completed = false;
        window.animateAlphaValue(0, 0.3, TimingFunction::standard(), [&] { completed = true; });
        scheduler().advance(0.15);
        EXPECT_GT(window.alphaValue(), 0);
        EXPECT_LT(window.alphaValue(), 0.5);
        EXPECT_EQ(seen(window)->alpha, window.alphaValue());
        scheduler().advance(0.15);
        EXPECT_TRUE(completed);
        EXPECT_EQ(window.alphaValue(), 0);
        EXPECT_FALSE(seen(window)) << "transparent";

        completed = false;
        window.animateAlphaValue(1, 0.3, TimingFunction::standard(), [&] { completed = true; });
        scheduler().advance(0.1);
        window.setAlphaValue(0.5);
        scheduler().advance(1);
        EXPECT_FALSE(completed) << "a value set directly ends the animation";
        EXPECT_EQ(seen(window)->alpha, 0.5);

        window.orderOut();
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(seen(window));
        EXPECT_EQ(desktop().count(), 1u);
    }
    EXPECT_EQ(desktop().count(), 0u) << "a window leaves the desktop with its object";
}

class QuickWindow : public Window {
public:
    using Window::Window;
    double animationResizeTime(CGRect) const override { return 0.1; }
};

TEST_F(WindowTest, AnAnimatedFrameGlidesForTheWindowsResizeTime) {
    QuickWindow window(overlay({0, 0, 100, 100}));
    window.setFrameAnimated({200, 100, 300, 200});
    scheduler().advance(0.05);
    EXPECT_GT(window.frame().origin.x, 0);
    EXPECT_LT(window.frame().origin.x, 200);
    EXPECT_GT(window.frame().size.width, 100);
    EXPECT_LT(window.frame().size.width, 300);
    EXPECT_EQ(desktop().window(window.windowNumber())->frame, window.frame());
    scheduler().advance(0.05);
    EXPECT_EQ(window.frame(), (CGRect{200, 100, 300, 200}));
    EXPECT_FALSE(window.isAnimatingFrame());

    window.setFrameAnimated({0, 0, 100, 100});
    scheduler().advance(0.02);
    window.setFrame({5, 5, 10, 10});
    scheduler().advance(1);
    EXPECT_EQ(window.frame(), (CGRect{5, 5, 10, 10})) << "a frame set directly ends the glide";
}

TEST_F(WindowTest, CentringUsesTheVisibleFrameOfTheWindowsScreen) {
    Window window(overlay({1200, 10, 100, 50}));
    ASSERT_TRUE(window.screen());
    window.centerOnScreen();
    // The visible frame leaves out the 25-point menu bar at the top.
    EXPECT_EQ(window.frame(), (CGRect{670, 412.5, 100, 50}));

    Window lost(overlay({5000, 5000, 100, 50}));
    EXPECT_FALSE(lost.screen());
    lost.centerOnScreen();
    EXPECT_EQ(lost.frame(), (CGRect{5000, 5000, 100, 50})) << "on no screen it stays";
}

TEST_F(WindowTest, TheMaterialFillsTheMaskAndTheCornersStayClear) {
    Window window(overlay({0, 0, 80, 60}));
    window.contentView().material = Material::contentBackground;
    window.contentView().maskImage =
        MaskImage{.size = {80, 60}, .cornerRadius = 20, .capInsets = 20};
    const Image light = window.render();
    ASSERT_EQ(light.width(), 80);
    ASSERT_EQ(light.height(), 60);
    EXPECT_TRUE(sameColour(light.pixel(40, 30),
                           materialFill(Material::contentBackground, AppearanceName::aqua)));
    EXPECT_TRUE(sameColour(light.pixel(20, 2),
                           materialFill(Material::contentBackground, AppearanceName::aqua)))
        << "the straight edge between the corners is filled";
    EXPECT_EQ(light.pixel(1, 1).alpha, 0) << "outside the rounded corner";
    EXPECT_EQ(light.pixel(78, 58).alpha, 0);

    sim::setInterfaceStyle("Dark");
    EXPECT_EQ(window.effectiveAppearance(), AppearanceName::darkAqua);
    EXPECT_TRUE(sameColour(window.render().pixel(40, 30),
                           materialFill(Material::contentBackground, AppearanceName::darkAqua)));
    sim::setInterfaceStyle(std::nullopt);

    WindowConfiguration fixed = overlay({0, 0, 80, 60});
    fixed.appearance = AppearanceName::vibrantDark;
    EXPECT_EQ(Window(fixed).effectiveAppearance(), AppearanceName::vibrantDark);
}

TEST_F(WindowTest, ALayerRoundsOnlyTheCornersItsMaskNames) {
    Window window(overlay({0, 0, 80, 60}));
    // In the layer's bottom-left coordinates: 10 points in from every edge.
    window.contentView().sublayers = {Layer{.frame = {10, 10, 60, 40},
                                            .backgroundColor = red,
                                            .cornerRadius = 12,
                                            .maskedCorners = corner::maxXMinY,
                                            .edgeAntialiasing = true}};
    const Image image = window.render();
    // Top-left coordinates of the image: the layer spans x 10..70 and y 10..50.
    EXPECT_TRUE(sameColour(image.pixel(10, 10), red)) << "top left: square";
    EXPECT_TRUE(sameColour(image.pixel(69, 10), red)) << "top right: square";
    EXPECT_TRUE(sameColour(image.pixel(10, 49), red)) << "bottom left: square";
    EXPECT_FALSE(sameColour(image.pixel(69, 49), red)) << "bottom right (maxX, minY): rounded";
    EXPECT_TRUE(sameColour(image.pixel(60, 40), red));
    EXPECT_FALSE(sameColour(image.pixel(5, 5), red)) << "outside the layer";
}

TEST_F(WindowTest, ALayerShowsThroughTheOpaquePartsOfItsImage) {
    Window window(overlay({0, 0, 50, 50}));
    const desktop_calls::RGBColor green{0, 1, 0, 1};
    window.contentView().sublayers = {
        Layer{.frame = {0, 0, 50, 50}, .backgroundColor = green, .maskImage = "TooltipMinus"}};
    const Image minus = window.render();
    EXPECT_TRUE(sameColour(minus.pixel(25, 25), green)) << "the bar across the middle";
    EXPECT_FALSE(sameColour(minus.pixel(25, 10), green)) << "above the bar";

    window.contentView().sublayers[0].maskImage = "NoSuchImage";
    EXPECT_FALSE(sameColour(window.render().pixel(25, 25), green)) << "a missing image hides all";

    // Without a layer-backed view the layers are not drawn.
    window.contentView().sublayers[0].maskImage.reset();
    EXPECT_TRUE(sameColour(window.render().pixel(25, 25), green));
    window.contentView().wantsLayer = false;
    EXPECT_FALSE(sameColour(window.render().pixel(25, 25), green));
}

// What the window system shows of the toolkit's window at the top-left geometry, now: its
// buffer as the window system has it.
QImage shownAt(const QRect& geometry) {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->geometry() == geometry)
            return QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage();
    }
    ADD_FAILURE() << "no window on screen at " << geometry.x() << ", " << geometry.y();
    return {};
}

// A glide changes the size at every step: the window system must never show a step at its new
// size before its paint, nor the old paint at the new size.
TEST_F(WindowTest, EveryStepOfTheFrameIsShownPaintedWholeAtOnce) {
    Window window(overlay({100, 500, 200, 100}));
    window.contentView().material = Material::light;
    window.orderFront();
    processToolkitEvents();
    // The window system's picture is opaque: the translucent fill over black.
    const desktop_calls::RGBColor material =
        materialFill(Material::light, window.effectiveAppearance());
    const desktop_calls::RGBColor fill{material.red * material.alpha,
                                       material.green * material.alpha,
                                       material.blue * material.alpha, 1};
    struct Step {
        std::string change;
        CGRect frame;
    };
    const std::vector<Step> steps = {
        {"grows", {100, 400, 320, 200}},
        {"shrinks", {100, 450, 160, 80}},
        {"moves", {300, 300, 160, 80}},
        {"grows again and moves", {0, 100, 400, 300}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        window.setFrame(step.frame);
        // No event delivered: what the window system has now is what a person would see.
        const QImage shown = shownAt(
            QRect(static_cast<int>(step.frame.minX()), static_cast<int>(900 - step.frame.maxY()),
                  static_cast<int>(step.frame.width()), static_cast<int>(step.frame.height())));
        ASSERT_EQ(shown.size(), QSize(static_cast<int>(step.frame.width()),
                                      static_cast<int>(step.frame.height())));
        for (const QPoint& at : {QPoint(0, 0), QPoint(shown.width() - 1, shown.height() - 1),
                                 QPoint(shown.width() / 2, shown.height() / 2)}) {
            const QColor colour = shown.pixelColor(at);
            EXPECT_TRUE(sameColour(desktop_calls::RGBColor{colour.redF(), colour.greenF(),
                                                           colour.blueF(), colour.alphaF()},
                                   fill))
                << "at " << at.x() << ", " << at.y();
        }
    }
}

TEST_F(WindowTest, WhereTheScreenCannotBlendAnOutlinedWindowShowsOnlyItsEdge) {
    Window outlined(overlay({100, 100, 200, 100}));
    outlined.setOutlineWidthWithoutBlending(4);
    Window whole(overlay({100, 100, 200, 100}));
    EXPECT_TRUE(outlined.shownShape().empty()) << "off screen";

    setScreenBlendsWindowsForTesting(false);
    outlined.orderFront();
    whole.orderFront();
    EXPECT_TRUE(whole.shownShape().empty()) << "a window without an outline shows whole";
    struct Probe {
        platform::CGPoint point;
        bool shown;
    };
    const auto check = [&](double width, double height) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const std::vector<Probe> probes = {
            {{0, 0}, true},
            {{3, height / 2}, true},
            {{4, height / 2}, false},
            {{width / 2, 1}, true},
            {{width / 2, height / 2}, false},
            {{width - 1, height - 1}, true},
            {{width - 5, height - 5}, false},
            {{width / 2, height - 2}, true},
        };
        for (const Probe& probe : probes) {
            EXPECT_EQ(covers(outlined.shownShape(), probe.point), probe.shown)
                << "at " << probe.point.x << ", " << probe.point.y;
        }
    };
    check(200, 100);
    // A glide keeps the outline at the window's edge.
    outlined.setFrame({50, 50, 300, 150});
    check(300, 150);

    // Once a compositing manager runs, the next order-front shows the whole window again.
    setScreenBlendsWindowsForTesting(true);
    outlined.orderFront();
    EXPECT_TRUE(outlined.shownShape().empty());
    setScreenBlendsWindowsForTesting(std::nullopt);
}

// Without blending, a translucent window's transparent corners would show black: it is cut to its
// round corners, and an outlined window's band is drawn in two tones, one of which stands 3:1 or
// more on whatever lies below it.
TEST_F(WindowTest, WhereTheScreenCannotBlendEdgesStandOutOnAnyBackground) {
    setScreenBlendsWindowsForTesting(false);
    Window pill(overlay({100, 100, 40, 30}));
    pill.contentView().cornerRadius = 10;
    pill.orderFront();
    const std::vector<CGRect> shape = pill.shownShape();
    EXPECT_FALSE(covers(shape, {0, 0})) << "a corner is cut away";
    EXPECT_FALSE(covers(shape, {39, 29}));
    EXPECT_TRUE(covers(shape, {20, 15}));
    EXPECT_TRUE(covers(shape, {20, 0})) << "the straight edges stay";
    EXPECT_TRUE(covers(shape, {0, 15}));

    for (const AppearanceName appearance : {AppearanceName::aqua, AppearanceName::darkAqua}) {
        SCOPED_TRACE(isDark(appearance) ? "dark" : "light");
        WindowConfiguration configuration = overlay({100, 100, 300, 200});
        configuration.appearance = appearance;
        Window outlined(configuration);
        outlined.setOutlineWidthWithoutBlending(4);
        outlined.orderFront();
        ASSERT_TRUE(outlined.isOutlined());
        const Image drawn = outlined.render();
        // The band's colours, across it on each side.
        std::vector<desktop_calls::RGBColor> band;
        for (int depth = 0; depth < 4; ++depth) {
            band.push_back(drawn.pixel(depth, 100));
            band.push_back(drawn.pixel(150, depth));
            band.push_back(drawn.pixel(299 - depth, 100));
            band.push_back(drawn.pixel(150, 199 - depth));
        }
        // Black and white, the desktop's blue, grey, and dark and light windows.
        const desktop_calls::RGBColor under[] = {{0, 0, 0, 1},
                                                 {1, 1, 1, 1},
                                                 {0.227, 0.431, 0.647, 1},
                                                 {0.46, 0.46, 0.46, 1},
                                                 {0.196, 0.196, 0.196, 1},
                                                 {0.925, 0.925, 0.925, 1},
                                                 {0.086, 0.086, 0.094, 1}};
        for (const desktop_calls::RGBColor& below : under) {
            double best = 0;
            for (const desktop_calls::RGBColor& colour : band) {
                EXPECT_EQ(colour.alpha, 1) << "opaque, as the screen shows it";
                best = std::max(best, contrastRatio(colour, below));
            }
            EXPECT_GE(best, 3) << "over " << below.red << " " << below.green << " " << below.blue;
        }
    }

    // A glide shows the new shape over the last paint for a moment: no pixel of the paint, the
    // round corners' outside included, may be what the screen shows black.
    Window gliding(overlay({100, 100, 300, 200}));
    gliding.contentView().cornerRadius = 12;
    gliding.setOutlineWidthWithoutBlending(4);
    gliding.orderFront();
    const Image painted = gliding.render();
    for (const auto& [x, y] :
         {std::pair{0, 0}, std::pair{299, 0}, std::pair{0, 199}, std::pair{299, 199}})
        EXPECT_EQ(painted.pixel(x, y).alpha, 1) << "at " << x << "," << y;

    // With blending, the window shows whole and translucent.
    setScreenBlendsWindowsForTesting(true);
    pill.orderFront();
    EXPECT_TRUE(pill.shownShape().empty());
    setScreenBlendsWindowsForTesting(std::nullopt);
}

// On a real X server, which may be slow to take what the program sends: a glide never queues its
// steps behind a busy server, and the screen's blending is followed without waiting on the server.
// Run under Xvfb by scripts/test.sh; skipped offscreen.

// A second client of the program's X server: the test's own view of it.
class OtherClient {
public:
    OtherClient() : connection_(xcb_connect(nullptr, nullptr)) {}
    ~OtherClient() {
        xcb_ungrab_server(connection_);
        xcb_disconnect(connection_);
    }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    bool connected() const { return xcb_connection_has_error(connection_) == 0; }
    // Holds the server: until released, it takes nothing from any other client.
    void holdServer() {
        xcb_grab_server(connection_);
        sync();
    }
    void releaseServer() {
        xcb_ungrab_server(connection_);
        sync();
    }
    // The colour the screen shows at the point.
    QRgb pixel(int x, int y) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
            xcb_get_image_reply(connection_,
                                xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root,
                                              static_cast<std::int16_t>(x),
                                              static_cast<std::int16_t>(y), 1, 1, ~0U),
                                nullptr),
            &std::free);
        if (!image || xcb_get_image_data_length(image.get()) < 4)
            return 0;
        const std::uint8_t* data = xcb_get_image_data(image.get());
        return qRgb(data[2], data[1], data[0]);
    }
    // Owns the selection by which a compositing manager says it runs, or gives it up.
    void actAsCompositor(bool runs) {
        const std::string name = "_NET_WM_CM_S0";
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(
                connection_,
                xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()),
                                name.c_str()),
                nullptr),
            &std::free);
        ASSERT_TRUE(atom);
        if (runs && owner_ == XCB_NONE) {
            owner_ = xcb_generate_id(connection_);
            const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
            xcb_create_window(connection_, XCB_COPY_FROM_PARENT, owner_, screen->root, 0, 0, 1, 1,
                              0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        }
        xcb_set_selection_owner(connection_, runs ? owner_ : XCB_NONE, atom->atom,
                                XCB_CURRENT_TIME);
        sync();
    }

private:
    void sync() {
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    xcb_connection_t* connection_;
    xcb_window_t owner_ = XCB_NONE;
};

// The server held by another client until the test releases it, or, should the program wait on
// it meanwhile (which a held server never answers), until a long while has passed: the test then
// fails rather than hangs.
class HeldServer {
public:
    explicit HeldServer(OtherClient& other) : other_(other) {
        other_.holdServer();
        rescuer_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            if (!done_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; })) {
                rescued_ = true;
                other_.releaseServer();
            }
        });
    }
    ~HeldServer() { release(); }
    HeldServer(const HeldServer&) = delete;
    HeldServer& operator=(const HeldServer&) = delete;

    // Releases the server; whether the program never waited for that.
    bool release() {
        if (rescuer_.joinable()) {
            {
                const std::scoped_lock lock(mutex_);
                released_ = true;
            }
            done_.notify_one();
            rescuer_.join();
            if (!rescued_)
                other_.releaseServer();
        }
        return !rescued_;
    }

private:
    OtherClient& other_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool released_ = false;
    bool rescued_ = false;
    std::thread rescuer_;
};

class SlowWindow : public Window {
public:
    using Window::Window;
    double animationResizeTime(CGRect) const override { return 1; }
};

class WindowOnTheXServerTest : public testing::UiWorldTest {
protected:
    void SetUp() override {
        ensureApplication();
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server";
        ASSERT_TRUE(other.connected());
    }

    // Waits until the X server has answered everything the program asked of it so far.
    static void programSync() {
        xcb_connection_t* connection =
            qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }

    // Lets the program take every answer the server owes it.
    void settle() {
        for (int look = 0; look < 4; ++look) {
            programSync();
            processToolkitEvents();
            scheduler().advance(0.02);
        }
    }

    // The toolkit's window that shows the program's only window on screen.
    static QWindow* shownSurface() {
        std::vector<QWindow*> shown;
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window->isVisible())
                shown.push_back(window);
        }
        return shown.size() == 1 ? shown.front() : nullptr;
    }

    // Shows the window and waits until the server has taken its first paint: the toolkit's
    // window that shows it, or none.
    static QWindow* showAndSettle(Window& window) {
        window.orderFront();
        QWindow* surface = shownSurface();
        if (surface == nullptr || !QTest::qWaitForWindowExposed(surface))
            return nullptr;
        processToolkitEvents();
        programSync();
        return surface;
    }

    OtherClient other;
};

// What the program sends while another client holds the server waits in the connection; the
// windows are small, so that it never fills.
TEST_F(WindowOnTheXServerTest, AGlideLeavesOutStepsWhileTheServerHasNotTakenTheLastOne) {
    SlowWindow window(overlay({100, 500, 20, 20}));
    QWindow* surface = showAndSettle(window);
    ASSERT_NE(surface, nullptr);

    std::optional<HeldServer> held(std::in_place, other);
    // Sent whole; the server takes nothing of it until it is released.
    window.setFrame({100, 500, 30, 30});
    window.setFrameAnimated({100, 500, 60, 60});
    double elapsed = 0.1;
    scheduler().advance(elapsed);
    EXPECT_EQ(surface->geometry().size(), QSize(30, 30)) << "no step sent behind the last one";
    EXPECT_GT(window.frame().size.width, 30) << "the window's frame glides on";
    EXPECT_LT(window.frame().size.width, 60);

    EXPECT_TRUE(held->release()) << "a paint waited on the server";
    for (int frame = 0; frame < 5 && surface->geometry().width() == 30; ++frame) {
        programSync();
        scheduler().advance(1.0 / 60);
        elapsed += 1.0 / 60;
    }
    const int step = surface->geometry().width();
    EXPECT_GT(step, 30) << "a step goes once the server took the last one";
    EXPECT_LT(step, 60);

    // Held again for the glide's last steps, behind a paint the server has not taken.
    scheduler().advance(0.95 - elapsed);
    held.emplace(other);
    window.setNeedsDisplay();
    scheduler().advance(0.001);
    scheduler().advance(0.1);
    EXPECT_EQ(surface->geometry(), topLeftGeometry({100, 500, 60, 60}))
        << "the glide's end is never left out";
    EXPECT_TRUE(held->release()) << "a paint waited on the server";
}

// Frames set one after the other are painted and sent behind paints the server has not taken, as
// long as the window has buffers the server is not reading, and none waits for it (the toolkit's
// buffers shared with the server wait before each paint until the server has read the last one);
// beyond that the window keeps its last paint until the server catches up, then shows the last
// frame.
TEST_F(WindowOnTheXServerTest, NoPaintWaitsOnTheServer) {
    // Large enough for the toolkit to share its buffer with the server; as small as the glide's
    // where pixels go as images, which the held server lets wait in the connection.
    const double side = qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM") ? 40 : 300;
    Window window(overlay({100, 500, side, side}));
    QWindow* surface = showAndSettle(window);
    ASSERT_NE(surface, nullptr);

    HeldServer held(other);
    for (double grown = 2; grown <= 30; grown += 4)
        window.setFrame({100, 500, side + grown, side + grown});
    window.setNeedsDisplay();
    scheduler().advance(0.1);
    EXPECT_TRUE(held.release()) << "a paint waited on the server";
    settle();
    EXPECT_EQ(surface->geometry(), topLeftGeometry({100, 500, side + 30, side + 30}))
        << "the last frame shows once the server has caught up";
}

// What the server shows is the window's paint, where the window lies: an outline's two tones along
// its edge, and nothing of it inside.
TEST_F(WindowOnTheXServerTest, TheScreenShowsTheWindowsPaint) {
    Window window(overlay({100, 100, 200, 100}));
    window.setOutlineWidthWithoutBlending(8);
    QWindow* surface = showAndSettle(window);
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(window.isOutlined()) << "Xvfb alone does not blend";
    const auto check = [&] {
        settle();
        const QRect at = surface->geometry();
        SCOPED_TRACE(std::to_string(at.width()) + " x " + std::to_string(at.height()));
        const QRgb outer = other.pixel(at.x() + 1, at.center().y());
        const QRgb inner = other.pixel(at.x() + 6, at.center().y());
        const std::vector<QRgb> tones = {qRgb(0xF2, 0xF2, 0xF7), qRgb(0x1C, 0x1C, 0x1E)};
        EXPECT_NE(std::ranges::find(tones, outer), tones.end()) << std::hex << outer;
        EXPECT_NE(std::ranges::find(tones, inner), tones.end()) << std::hex << inner;
        EXPECT_NE(outer, inner) << "two tones";
        EXPECT_EQ(other.pixel(at.right() - 1, at.center().y()), outer) << "the far edge";
        EXPECT_EQ(other.pixel(at.center().x(), at.bottom() - 1), outer) << "the bottom edge";
        EXPECT_EQ(std::ranges::find(tones, other.pixel(at.center().x(), at.center().y())),
                  tones.end())
            << "nothing inside";
    };
    check();
    window.setFrameAnimated({60, 80, 320, 160});
    scheduler().advance(1);
    check();
}

// The server reports every geometry a glide's steps asked for, some after the next step was asked
// for: only the report of the geometry the window has now reaches the toolkit, which would
// otherwise take an earlier step's size and paint at it.
TEST_F(WindowOnTheXServerTest, OnlyTheReportOfTheWindowsLastGeometryReachesTheToolkit) {
    Window window(overlay({100, 500, 40, 40}));
    window.orderFront();
    QWindow* surface = shownSurface();
    ASSERT_NE(surface, nullptr);
    window.setFrame({100, 500, 60, 60});

    const auto report = [&](xcb_window_t id, const QRect& geometry) {
        xcb_configure_notify_event_t event{};
        event.response_type = XCB_CONFIGURE_NOTIFY;
        event.event = id;
        event.window = id;
        event.x = static_cast<std::int16_t>(geometry.x());
        event.y = static_cast<std::int16_t>(geometry.y());
        event.width = static_cast<std::uint16_t>(geometry.width());
        event.height = static_cast<std::uint16_t>(geometry.height());
        return event;
    };
    const auto filtered = [](xcb_configure_notify_event_t& event) {
        qintptr result = 0;
        return QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t",
                                                                       &event, &result);
    };
    const auto own = static_cast<xcb_window_t>(surface->winId());
    xcb_configure_notify_event_t earlier = report(own, topLeftGeometry({100, 500, 40, 40}));
    EXPECT_TRUE(filtered(earlier)) << "an earlier geometry's report is dropped";
    // A glide's last steps lie a pixel apart.
    xcb_configure_notify_event_t step = report(own, topLeftGeometry({100, 500, 59, 59}));
    EXPECT_TRUE(filtered(step)) << "a step a pixel from the last is dropped";
    xcb_configure_notify_event_t last = report(own, topLeftGeometry({100, 500, 60, 60}));
    EXPECT_FALSE(filtered(last));
    EXPECT_NE(last.response_type & 0x80, 0) << "the last one is trusted as the program's own";
    xcb_configure_notify_event_t another = report(own + 1, QRect(0, 0, 10, 10));
    EXPECT_FALSE(filtered(another));
    EXPECT_EQ(another.response_type, XCB_CONFIGURE_NOTIFY) << "another window's report is its own";
}

TEST_F(WindowOnTheXServerTest, WindowsOnScreenFollowACompositorThatStartsAndStops) {
    Window first(overlay({100, 100, 200, 100}));
    first.setOutlineWidthWithoutBlending(4);
    first.orderFront();
    ASSERT_TRUE(first.isOutlined()) << "Xvfb alone does not blend";

    other.actAsCompositor(true);
    Window second(overlay({400, 100, 200, 100}));
    second.setOutlineWidthWithoutBlending(4);
    // Shown at once with the last answer; the new one follows when it comes.
    second.orderFront();
    settle();
    EXPECT_FALSE(first.isOutlined());
    EXPECT_FALSE(second.isOutlined());
    EXPECT_TRUE(first.shownShape().empty()) << "shown whole";

    other.actAsCompositor(false);
    second.orderOut();
    second.orderFront();
    settle();
    EXPECT_TRUE(first.isOutlined());
    EXPECT_TRUE(second.isOutlined());
    EXPECT_FALSE(first.shownShape().empty());
}

}  // namespace
}  // namespace zoral::ui
