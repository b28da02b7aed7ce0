#include "ui/system/system_tray.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <chrono>
#include <map>
#include <optional>
#include <utility>

#include "desktop_calls/local_events.h"
#include "platform/scheduler.h"
#include "ui/system/qt_menu.h"
#include "ui/system/status_item_painting.h"
#include "ui/widgets/application.h"
#include "ui/widgets/qt_image.h"
#include "ui/widgets/qt_painting.h"

namespace zoral::ui {

namespace {

// The colour of the panel under the icon's place on screen: the commonest colour along the place's
// rim, which the image inside never reaches. None before the tray has placed the icon, or where
// the screen cannot be read.
std::optional<desktop_calls::RGBColor> panelColourAround(const QRect& place) {
    if (!place.isValid() || place.width() < 3 || place.height() < 3)
        return std::nullopt;
    QScreen* screen = QGuiApplication::screenAt(place.center());
    if (screen == nullptr)
        return std::nullopt;
    const QPoint corner = place.topLeft() - screen->geometry().topLeft();
    const QImage shot = screen->grabWindow(0, corner.x(), corner.y(), place.width(), place.height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    if (shot.width() < 3 || shot.height() < 3)
        return std::nullopt;
    std::map<QRgb, int> counts;
    for (int x = 0; x < shot.width(); ++x) {
        ++counts[shot.pixel(x, 0)];
        ++counts[shot.pixel(x, shot.height() - 1)];
    }
    for (int y = 1; y + 1 < shot.height(); ++y) {
        ++counts[shot.pixel(0, y)];
        ++counts[shot.pixel(shot.width() - 1, y)];
    }
    QRgb commonest = counts.begin()->first;
    for (const auto& [colour, count] : counts) {
        if (count > counts[commonest])
            commonest = colour;
    }
    return fromQColor(QColor(commonest));
}

}  // namespace

struct SystemTray::State {
    std::shared_ptr<desktop_calls::StatusItem> item;
    QSystemTrayIcon icon;
    std::unique_ptr<QMenu> menu;
    std::optional<std::string> shownImage;
    bool shownDisabled = false;
    AppearanceName shownAppearance = AppearanceName::aqua;
    // The panel's colour, read once the tray has placed the icon, again when it moves it, and
    // every few seconds while the program wakes (a panel drawn late, or in a new theme).
    std::optional<desktop_calls::RGBColor> panel;
    QRect panelReadAt;
    std::chrono::steady_clock::time_point panelReadWhen;
    // Whether the session has a tray, and where it placed the icon, are asked of the window
    // server and waited for (traysTurnToAsk says when).
    std::chrono::steady_clock::time_point askedWhen;
    bool trayAvailable = false;
    // When the program last went to rest.
    std::chrono::steady_clock::time_point lastRest;

    // The item's button's event of the type; none when the item has no button.
    std::optional<desktop_calls::NSEvent> event(desktop_calls::NSEventType type,
                                                desktop_calls::CGMouseButton button) const {
        desktop_calls::StatusBarButton* itemButton = item->button();
        if (itemButton == nullptr)
            return std::nullopt;
        return desktop_calls::NSEvent{.type = type,
                                      .clickCount = 1,
                                      .buttonNumber = static_cast<std::int64_t>(button),
                                      .window = itemButton->window(),
                                      .timestamp = platform::uptimeSeconds()};
    }
};

bool traysTurnToAsk(bool iconUnplaced, std::chrono::duration<double> sinceAsked,
                    std::chrono::duration<double> sinceLastRest) {
    using std::chrono::seconds;
    if (iconUnplaced)
        return true;
    const bool rested = sinceLastRest >= std::chrono::milliseconds(500);
    return sinceAsked >= (rested ? seconds(3) : seconds(30));
}

bool SystemTray::isAvailable() {
    ensureApplication();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

SystemTray::SystemTray(std::shared_ptr<desktop_calls::StatusItem> item)
    : state_(std::make_unique<State>()) {
    ensureApplication();
    state_->item = std::move(item);
    QObject::connect(&state_->icon, &QSystemTrayIcon::activated,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Context)
                             click(desktop_calls::CGMouseButton::right);
                         else if (reason == QSystemTrayIcon::Trigger)
                             click(desktop_calls::CGMouseButton::left);
                     });
    // The item changes only in the program's work, so the icon follows it whenever that work is
    // over and the program is about to wait: no timer wakes it.
    QObject::connect(QCoreApplication::eventDispatcher(), &QAbstractEventDispatcher::aboutToBlock,
                     &state_->icon, [this] { refresh(); });
    refresh();
}

SystemTray::~SystemTray() = default;

void SystemTray::refresh() {
    desktop_calls::StatusBarButton* button = state_->item->button();
    const auto image = button != nullptr ? button->image() : std::nullopt;
    const bool disabled = button != nullptr && button->appearsDisabled();
    const AppearanceName appearance = systemAppearanceName();
    // The icon stands on the tray's panel, not on the system's menu bar: its colour is the one
    // that stands out on the panel, whatever the system's appearance.
    bool panelChanged = false;
    const auto now = std::chrono::steady_clock::now();
    constexpr auto every = std::chrono::seconds(3);
    const bool asks = traysTurnToAsk(state_->icon.isVisible() && !state_->panelReadAt.isValid(),
                                     now - state_->askedWhen, now - state_->lastRest);
    state_->lastRest = now;
    if (asks) {
        state_->askedWhen = now;
        state_->trayAvailable = isAvailable();
    }
    const QRect place = asks && state_->icon.isVisible() ? state_->icon.geometry() : QRect();
    if (place.isValid() && (place != state_->panelReadAt || now - state_->panelReadWhen >= every)) {
        state_->panelReadAt = place;
        state_->panelReadWhen = now;
        if (const auto panel = panelColourAround(place); panel && panel != state_->panel) {
            state_->panel = panel;
            panelChanged = true;
        }
    }
    if (image != state_->shownImage || disabled != state_->shownDisabled ||
        appearance != state_->shownAppearance || panelChanged || state_->icon.icon().isNull()) {
        state_->shownImage = image;
        state_->shownDisabled = disabled;
        state_->shownAppearance = appearance;
        const Image drawn = renderStatusItem(*state_->item, {.appearance = appearance,
                                                             .thickness = 24,
                                                             .scale = 2,
                                                             .drawsBar = false,
                                                             .panel = state_->panel});
        state_->icon.setIcon(QIcon(QPixmap::fromImage(toQImage(drawn))));
    }
    state_->icon.setVisible(state_->item->isVisible() && state_->trayAvailable);
}

bool SystemTray::click(desktop_calls::CGMouseButton button) {
    const bool left = button == desktop_calls::CGMouseButton::left;
    const auto press = state_->event(left ? desktop_calls::NSEventType::leftMouseDown
                                          : desktop_calls::NSEventType::rightMouseDown,
                                     button);
    if (!press || !desktop_calls::passThroughLocalMonitors(*press))
        return false;
    bool opened = false;
    const auto menu = state_->item->menu();
    if (menu && !isMenuOpen()) {
        if (const auto delegate = menu->delegate.lock())
            delegate->menuWillOpen(*menu);
        state_->menu = makeQMenu(*menu, systemAppearanceName());
        QObject::connect(state_->menu.get(), &QMenu::aboutToHide,
                         [weakMenu = std::weak_ptr<desktop_calls::Menu>(menu)] {
                             const auto closed = weakMenu.lock();
                             if (!closed)
                                 return;
                             if (const auto delegate = closed->delegate.lock())
                                 delegate->menuDidClose(*closed);
                         });
        state_->menu->popup(QCursor::pos());
        opened = true;
    }
    if (left) {
        if (const auto release = state_->event(desktop_calls::NSEventType::leftMouseUp, button))
            desktop_calls::passThroughLocalMonitors(*release);
    }
    return opened;
}

bool SystemTray::isMenuOpen() const {
    return state_->menu && state_->menu->isVisible();
}

}  // namespace zoral::ui
