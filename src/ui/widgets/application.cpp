#include "ui/widgets/application.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QInputDevice>
#include <QOpenGLContext>
#include <QPointingDevice>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <xcb/xcb.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "ui/widgets/qt_control_style.h"
#include "ui/widgets/qt_event_routing.h"

namespace zoral::ui {

namespace {

// The toolkit's application, which hands the user's input to the local event monitors before
// any widget sees it, and then the key presses to the main menu's key equivalents, as the
// system's application object does.
class GuardedApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (consumedByLocalMonitors(receiver, event) || performedByMainMenu(receiver, event)) {
            event->accept();
            return true;
        }
        return QApplication::notify(receiver, event);
    }
};

// A window's buffer is made anew at every size it takes, so a preview that glides allocates and
// frees megabytes at every frame. The allocator maps blocks of that size on their own and returns
// them at once: each frame then faults its pages in afresh. Kept in the heap, they are reused.
void keepWindowBuffersInTheHeap() {
#if defined(__GLIBC__)
    // Above a buffer for a window as large as the largest display.
    constexpr int largeBlock = 64 << 20;
    mallopt(M_MMAP_THRESHOLD, largeBlock);
    mallopt(M_TRIM_THRESHOLD, largeBlock);
#endif
}

std::unique_ptr<QApplication>& madeApplication() {
    static std::unique_ptr<QApplication> application;
    return application;
}

// Whether the toolkit will draw on an X server: the platform it is told, or its own choice here.
bool drawsOnX() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform == nullptr || *platform == '\0' ||
           std::string_view(platform).starts_with("xcb");
}

}  // namespace

bool prepareToolkit() {
    const bool graphical =
        std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
    if (!graphical)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The offscreen platform warns of every window feature it lacks; those are no news here.
    setenv("QT_LOGGING_RULES", "default.warning=false;qt.qpa.*.warning=false", 0);
    return graphical;
}

std::unique_ptr<DisplayHold> DisplayHold::reach() {
    if (!drawsOnX())
        return nullptr;
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
        throw std::runtime_error("cannot reach a display: DISPLAY names none");
    xcb_connection_t* connection = xcb_connect(name, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        throw std::runtime_error("cannot reach the display " + std::string(name));
    }
    return std::unique_ptr<DisplayHold>(new DisplayHold(connection));
}

DisplayHold::~DisplayHold() {
    xcb_disconnect(connection_);
}

void ensureApplication() {
    if (QApplication::instance() != nullptr)
        return;
    // The toolkit keeps references to the arguments for the application's whole life.
    static int argc = 1;
    static char name[] = "zoral";
    static char* argv[] = {name, nullptr};
    keepWindowBuffersInTheHeap();
    auto& application = madeApplication();
    application = std::make_unique<GuardedApplication>(argc, argv);
    // One look on every platform the toolkit draws on; its colours follow the appearance
    // (ui/widgets/follow_appearance.h).
    QApplication::setStyle(makeControlStyle());
    // The input devices' registry is a global of the toolkit that events (the test events among
    // them) make on first use; made now, it outlives the application, whose devices leave it.
    (void)QPointingDevice::primaryPointingDevice();
    (void)QInputDevice::primaryKeyboard();
    // Likewise the store of the current drawing context, which every window asks as it goes: a
    // window that goes with the application (one the toolkit made for its own use) finds it.
    (void)QOpenGLContext::currentContext();
    // And the per-thread font caches, made at the first text laid out.
    (void)QFontMetricsF(QApplication::font()).height();
    // Gone before the toolkit's own globals, which the application made after this static.
    std::atexit(endApplication);
}

void endApplication() {
    madeApplication().reset();
}

}  // namespace zoral::ui
