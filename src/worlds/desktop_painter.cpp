#include "worlds/desktop_painter.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <system_error>
#include <utility>
#include <vector>

#include "desktop_calls/ax_names.h"
#include "desktop_calls/menus.h"
#include "sim/cursor.h"
#include "sim/displays.h"
#include "sim/input_devices.h"
#include "sim/main_menu.h"
#include "sim/menu_bar.h"
#include "sim/program_windows.h"
#include "sim/status_bar.h"
#include "sim/tabs.h"
#include "sim/window_node.h"
#include "sim/window_server.h"
#include "sim/world.h"
#include "ui/system/status_item_painting.h"
#include "ui/toolkit/appearance.h"
#include "ui/widgets/application.h"

namespace zoral::worlds {

namespace {

namespace ax = desktop_calls::ax;

// Wider desktops are scaled down to this width.
constexpr double maximumWidth = 3200;

QRectF toQt(platform::CGRect rect) {
    return {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}

// Height of the caption's band under the displays, in the picture's pixels.
constexpr int captionHeight = 30;

QColor toQColor(const desktop_calls::RGBColor& colour) {
    return QColor::fromRgbF(static_cast<float>(colour.red), static_cast<float>(colour.green),
                            static_cast<float>(colour.blue), static_cast<float>(colour.alpha));
}

struct Palette {
    QColor desktopTop, desktopBottom, windowBody, titleBar, titleText, border, bar, barText, dock,
        tile, tabBar, tab, selectedTab;
};

Palette paletteFor(ui::AppearanceName appearance) {
    // The bar is the one the status items are painted on, so that they sit in it seamlessly.
    const QColor bar = toQColor(ui::menuBarColour(appearance));
    const QColor barText = toQColor(ui::menuBarTextColour(appearance));
    if (ui::isDark(appearance))
        return {QColor(24, 32, 56),
                QColor(58, 40, 78),
                QColor(40, 40, 44),
                QColor(56, 56, 60),
                QColor(225, 225, 230),
                QColor(20, 20, 22),
                bar,
                barText,
                QColor(60, 60, 66, 200),
                QColor(96, 110, 140),
                QColor(34, 34, 38),
                QColor(48, 48, 52),
                QColor(72, 72, 78)};
    return {QColor(92, 150, 214),
            QColor(170, 196, 232),
            QColor(252, 252, 252),
            QColor(232, 232, 234),
            QColor(40, 40, 44),
            QColor(150, 150, 156),
            bar,
            barText,
            QColor(240, 240, 244, 190),
            QColor(120, 150, 200),
            QColor(214, 214, 218),
            QColor(226, 226, 230),
            QColor(250, 250, 252)};
}

// Pixels drawn into the frame at the picture's scale. Scaled down, they are smoothed first: a plain
// scale drops whole columns, and with them the thin strokes of text.
void paintPixels(QPainter& painter, const QImage& image, const QRectF& frame, double alpha) {
    if (image.isNull())
        return;
    const QRectF target = painter.transform().mapRect(frame);
    const QRect device(static_cast<int>(std::lround(target.left())),
                       static_cast<int>(std::lround(target.top())),
                       static_cast<int>(std::lround(target.width())),
                       static_cast<int>(std::lround(target.height())));
    if (device.isEmpty())
        return;
    const QImage fitted =
        image.size() == device.size()
            ? image
            : image.scaled(device.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter.save();
    painter.resetTransform();
    painter.setOpacity(alpha);
    painter.drawImage(device.topLeft(), fitted);
    painter.restore();
}

// Premultiplied ARGB rows, as the program's windows and images hold them; shares the pixels.
QImage wrapPixels(const std::vector<std::uint32_t>& argb, int width, int height) {
    if (width <= 0 || height <= 0 ||
        argb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return {};
    return QImage(reinterpret_cast<const uchar*>(argb.data()), width, height, width * 4,
                  QImage::Format_ARGB32_Premultiplied);
}

void paintTrafficLights(QPainter& painter, const QRectF& titleBar) {
    const QColor colours[] = {QColor(236, 95, 86), QColor(244, 190, 79), QColor(98, 197, 84)};
    const double radius = 6;
    double x = titleBar.left() + 13;
    for (const QColor& colour : colours) {
        painter.setPen(colour.darker(120));
        painter.setBrush(colour);
        painter.drawEllipse(QPointF(x, titleBar.center().y()), radius, radius);
        x += 20;
    }
}

// The window's tab bars: each tab with its title, the one the window shows raised.
void paintTabBars(QPainter& painter, sim::World& world, const sim::Node& node,
                  const Palette& palette) {
    const auto* window = dynamic_cast<const sim::WindowNode*>(&node);
    if (window == nullptr)
        return;
    const std::string shown = stringAttribute(node, ax::attribute::title);
    for (const sim::Tabs::BarView& bar : sim::Tabs::install(world).barsOf(*window)) {
        const auto barFrame = bar.root ? bar.root->frame() : std::nullopt;
        if (!barFrame)
            continue;
        painter.fillRect(toQt(*barFrame), palette.tabBar);
        const bool anyShown =
            std::find(bar.titles.begin(), bar.titles.end(), shown) != bar.titles.end();
        for (std::size_t i = 0; i < bar.tabs.size(); ++i) {
            const auto tabFrame = bar.tabs[i]->frame();
            if (!tabFrame)
                continue;
            const std::string& title = i < bar.titles.size() ? bar.titles[i] : std::string();
            const bool raised = anyShown ? title == shown : i == 0;
            const QRectF box = toQt(*tabFrame).adjusted(1, 3, -1, -3);
            painter.setPen(QPen(palette.border, 1));
            painter.setBrush(raised ? palette.selectedTab : palette.tab);
            painter.drawRoundedRect(box, 5, 5);
            painter.setPen(palette.titleText);
            const QRectF text = box.adjusted(8, 0, -8, 0);
            painter.drawText(
                text, Qt::AlignCenter,
                painter.fontMetrics().elidedText(QString::fromStdString(title), Qt::ElideRight,
                                                 static_cast<int>(text.width())));
        }
    }
}

void paintApplicationWindow(QPainter& painter, sim::World& world, const sim::Node& node,
                            const QRectF& frame, const Palette& palette) {
    painter.setPen(QPen(palette.border, 1));
    painter.setBrush(palette.windowBody);
    painter.drawRoundedRect(frame, 8, 8);
    const double titleHeight = std::min(sim::WindowServer::titleBarHeight, frame.height());
    const QRectF titleBar(frame.left(), frame.top(), frame.width(), titleHeight);
    // Rounded at the top only: the two shapes are joined, not cut out of each other.
    QPainterPath top;
    top.setFillRule(Qt::WindingFill);
    top.addRoundedRect(titleBar, 8, 8);
    top.addRect(titleBar.adjusted(0, titleHeight / 2, 0, 0));
    painter.fillPath(top.simplified(), palette.titleBar);
    painter.setPen(palette.border);
    painter.drawLine(titleBar.bottomLeft(), titleBar.bottomRight());
    if (frame.width() > 80)
        paintTrafficLights(painter, titleBar);
    const QString title = QString::fromStdString(stringAttribute(node, ax::attribute::title));
    if (!title.isEmpty() && frame.width() > 120) {
        painter.setPen(palette.titleText);
        const QRectF text = titleBar.adjusted(70, 0, -10, 0);
        painter.drawText(text, Qt::AlignCenter,
                         painter.fontMetrics().elidedText(title, Qt::ElideRight,
                                                          static_cast<int>(text.width())));
    }
    paintTabBars(painter, world, node, palette);
}

// The menu bar's items (the system's menu first, then the application's in bold) or one status
// item, over the strip already painted.
void paintBarItems(QPainter& painter, const sim::Node& bar, const Palette& palette) {
    painter.setPen(palette.barText);
    const auto& items = bar.children();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto itemFrame = items[i]->frame();
        if (!itemFrame)
            continue;
        QFont font = painter.font();
        font.setBold(i == 1);
        painter.setFont(font);
        painter.drawText(
            toQt(*itemFrame), Qt::AlignCenter,
            i == 0 ? QStringLiteral("\u25C6")
                   : QString::fromStdString(stringAttribute(*items[i], ax::attribute::title)));
    }
    painter.setFont(QFont());
}

// The program's menus while the bar shows them, laid out as the bar lays out an application's:
// the system's menu, the application menu in bold, then the others, in the band of the display
// under the pointer.
void paintProgramMenus(QPainter& painter, sim::World& world, const Palette& palette) {
    const auto& menu = sim::MainMenu::of(world).menu;
    if (!menu || !sim::MainMenu::of(world).isShown())
        return;
    const sim::Displays& displays = sim::Displays::of(world);
    const auto display = displays.topLeftFrameAt(sim::InputDevices::of(world).pointer());
    if (!display)
        return;
    double height = 0;
    for (const sim::Display& each : displays.displays())
        if (displays.topLeftFrame(each.uuid) == display)
            height = each.menuBarHeight;
    std::vector<std::string> titles{"\u25C6"};
    for (const auto& item : menu->visibleItems())
        if (!item->isSeparatorItem())
            titles.push_back(item->displayedTitle().string());
    double left = display->minX() + sim::MenuBar::edgeInset;
    painter.setPen(palette.barText);
    for (std::size_t i = 0; i < titles.size(); ++i) {
        const double width = sim::MenuBar::itemWidth(i == 0 ? std::string(" ") : titles[i]);
        QFont font = painter.font();
        font.setBold(i == 1);
        painter.setFont(font);
        painter.drawText(QRectF(left, display->minY(), width, height), Qt::AlignCenter,
                         QString::fromStdString(titles[i]));
        left += width;
    }
    painter.setFont(QFont());
}

// The program's status item as the bar paints it (its image, dimmed or highlighted).
bool paintProgramStatusItem(QPainter& painter, sim::World& world, const sim::Node& node,
                            const QRectF& frame) {
    sim::SystemStatusBar& bar = sim::SystemStatusBar::of(world);
    for (const auto& item : bar.items()) {
        if (bar.nodeOf(*item).get() != &node)
            continue;
        const ui::Image piece =
            ui::renderStatusItem(*item, {.appearance = ui::systemAppearanceName(),
                                         .thickness = frame.height(),
                                         .highlighted = bar.openMenuItem() == item,
                                         .scale = 2});
        paintPixels(painter, wrapPixels(piece.data(), piece.width(), piece.height()), frame, 1);
        return true;
    }
    return false;
}

void paintStatusItem(QPainter& painter, const sim::Node& item, const QRectF& frame,
                     const Palette& palette) {
    const std::string title = stringAttribute(item, ax::attribute::title);
    painter.setPen(palette.barText);
    painter.drawText(frame, Qt::AlignCenter,
                     title.empty() ? QStringLiteral("\u25CF") : QString::fromStdString(title));
}

void paintDock(QPainter& painter, const sim::Node& list, const QRectF& frame,
               const Palette& palette) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.dock);
    painter.drawRoundedRect(frame, 14, 14);
    for (const auto& tile : list.children()) {
        const auto tileFrame = tile->frame();
        if (!tileFrame)
            continue;
        const QRectF box = toQt(*tileFrame).adjusted(4, 4, -4, -4);
        if (stringAttribute(*tile, ax::attribute::subrole) == ax::subrole::separatorDockItem) {
            painter.setPen(QPen(palette.barText, 1));
            painter.drawLine(QPointF(box.center().x(), box.top()),
                             QPointF(box.center().x(), box.bottom()));
            painter.setPen(Qt::NoPen);
            continue;
        }
        painter.setBrush(palette.tile);
        painter.drawRoundedRect(box, 10, 10);
        const QString title = QString::fromStdString(stringAttribute(*tile, ax::attribute::title));
        if (!title.isEmpty()) {
            painter.setPen(Qt::white);
            QFont font = painter.font();
            font.setBold(true);
            font.setPixelSize(std::max(8, static_cast<int>(box.height() * 0.45)));
            painter.setFont(font);
            painter.drawText(box, Qt::AlignCenter, title.left(1).toUpper());
            painter.setFont(QFont());
            painter.setPen(Qt::NoPen);
        }
    }
}

void paintCaption(QPainter& painter, const QRect& band, const std::string& caption) {
    painter.fillRect(band, QColor(28, 28, 32));
    painter.setPen(QColor(240, 240, 244));
    QFont font = painter.font();
    font.setPixelSize(15);
    painter.setFont(font);
    const QRect text = band.adjusted(12, 0, -12, 0);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(QString::fromStdString(caption),
                                                      Qt::ElideRight, text.width()));
    painter.setFont(QFont());
}

void paintPointer(QPainter& painter, platform::CGPoint at) {
    const QPointF tip(at.x, at.y);
    const QPolygonF arrow({tip, tip + QPointF(0, 17), tip + QPointF(4.5, 13),
                           tip + QPointF(7.5, 19.5), tip + QPointF(10, 18.5),
                           tip + QPointF(7, 12.3), tip + QPointF(12, 12.3)});
    painter.setPen(QPen(Qt::white, 1.2));
    painter.setBrush(Qt::black);
    painter.drawPolygon(arrow);
}

}  // namespace

std::string stringAttribute(const sim::Node& node, std::string_view attribute) {
    if (const ax::Value* value = node.stored(attribute))
        if (const auto* text = value->getIf<std::string>())
            return *text;
    return {};
}

namespace {

// The displays' frames (top-left points) and the desktop that they span.
struct Screens {
    QRectF desktop;
    std::vector<QRectF> frames;
};

Screens screensOf(const sim::Displays& displays) {
    Screens screens;
    for (const sim::Display& display : displays.displays()) {
        if (const auto frame = displays.topLeftFrame(display.uuid)) {
            screens.frames.push_back(toQt(*frame));
            screens.desktop = screens.desktop.united(screens.frames.back());
        }
    }
    return screens;
}

std::vector<QRectF> menuBarsOf(const sim::Displays& displays) {
    std::vector<QRectF> menuBars;
    for (const sim::Display& display : displays.displays())
        if (const auto frame = displays.topLeftFrame(display.uuid);
            frame && display.menuBarHeight > 0)
            menuBars.emplace_back(frame->origin.x, frame->origin.y, frame->size.width,
                                  display.menuBarHeight);
    return menuBars;
}

// One of the program's windows as the toolkit painted it.
void paintProgramWindow(QPainter& painter, sim::World& world, const sim::ServerWindow& window,
                        const QRectF& rect) {
    sim::ProgramWindows& programWindows = sim::ProgramWindows::of(world);
    if (const auto state = programWindows.window(window.number)) {
        const desktop_calls::ProgramWindowPixels pixels = programWindows.pixels(window.number);
        // A pixel a point, the frame's corner where the pixels say: what the window
        // paints beside its frame (a popover) lies beside it in the picture too.
        const QRectF painted(rect.x() - pixels.frameLeft, rect.y() - pixels.frameTop, pixels.width,
                             pixels.height);
        paintPixels(painter, wrapPixels(pixels.argb, pixels.width, pixels.height),
                    pixels.width > 0 ? painted : rect, state->alpha);
    }
}

// A window of the server as what it is: the menu bar's items, a status item, one of the
// program's windows, the Dock or an application's window.
void paintWindow(QPainter& painter, sim::World& world, const sim::ServerWindow& window,
                 const Palette& palette) {
    if (window.options.level == sim::windowLevel::mainMenu) {
        paintBarItems(painter, *window.node, palette);
        return;
    }
    const auto frame = window.node->frame();
    if (!frame)
        return;
    const QRectF rect = toQt(*frame);
    if (window.options.level == sim::windowLevel::status) {
        if (window.owner != world.programPid() ||
            !paintProgramStatusItem(painter, world, *window.node, rect))
            paintStatusItem(painter, *window.node, rect, palette);
    } else if (window.owner == world.programPid()) {
        paintProgramWindow(painter, world, window, rect);
    } else if (window.options.level == sim::windowLevel::dock) {
        paintDock(painter, *window.node, rect, palette);
    } else {
        paintApplicationWindow(painter, world, *window.node, rect, palette);
    }
}

// The desktop on the screens: their backgrounds, the windows from back to front with the strips
// of the menu bars among them at their level, and the pointer.
void paintDesktop(QPainter& painter, sim::World& world, const std::vector<QRectF>& screens) {
    const Palette palette = paletteFor(ui::systemAppearanceName());
    const std::vector<QRectF> menuBars = menuBarsOf(sim::Displays::of(world));
    // The strips of the menu bars lie above the windows and below the menus and status items.
    bool barsPainted = false;
    const auto paintBars = [&] {
        for (const QRectF& bar : menuBars)
            painter.fillRect(bar, palette.bar);
        paintProgramMenus(painter, world, palette);
        barsPainted = true;
    };
    for (const QRectF& screen : screens) {
        QLinearGradient gradient(screen.topLeft(), screen.bottomRight());
        gradient.setColorAt(0, palette.desktopTop);
        gradient.setColorAt(1, palette.desktopBottom);
        painter.fillRect(screen, gradient);
    }

    // Back to front, so that what lies in front is painted last.
    sim::WindowServer& server = sim::WindowServer::of(world);
    const std::vector<sim::ServerWindow> windows = server.windows();
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        if (!window->node || !server.isVisible(*window->node))
            continue;
        if (!barsPainted && window->options.level >= sim::windowLevel::mainMenu)
            paintBars();
        paintWindow(painter, world, *window, palette);
    }
    if (!barsPainted)
        paintBars();
    if (sim::Cursor::of(world).isVisible())
        paintPointer(painter, sim::InputDevices::of(world).pointer());
}

std::optional<std::string> savePicture(QImage& image, const std::filesystem::path& file,
                                       const std::string& caption) {
    std::error_code error;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), error);
    if (error)
        return "cannot make the folder " + file.parent_path().string() + ": " + error.message();
    // Said in the file too, for whoever reads pictures by their text.
    if (!caption.empty())
        image.setText(QStringLiteral("Description"), QString::fromStdString(caption));
    if (!image.save(QString::fromStdString(file.string()), "PNG"))
        return "cannot write " + file.string();
    return std::nullopt;
}

}  // namespace

std::optional<std::string> writeDesktopPicture(sim::World& world, const std::filesystem::path& file,
                                               const std::string& caption) {
    ui::ensureApplication();
    const Screens screens = screensOf(sim::Displays::of(world));
    if (screens.frames.empty())
        return "the world has no display";
    const double scale = std::min(1.0, maximumWidth / screens.desktop.width());
    const int width = static_cast<int>(std::ceil(screens.desktop.width() * scale));
    const int height = static_cast<int>(std::ceil(screens.desktop.height() * scale));
    QImage image(width, height + (caption.empty() ? 0 : captionHeight), QImage::Format_ARGB32);
    image.fill(QColor(16, 16, 18));
    QPainter painter(&image);
    if (!caption.empty())
        paintCaption(painter, QRect(0, height, width, captionHeight), caption);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    painter.translate(-screens.desktop.topLeft());
    paintDesktop(painter, world, screens.frames);
    painter.end();
    return savePicture(image, file, caption);
}

}  // namespace zoral::worlds
