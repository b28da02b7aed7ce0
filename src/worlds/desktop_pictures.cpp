#include "worlds/desktop_pictures.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/ax_names.h"
#include "platform/dispatch.h"
#include "platform/menus.h"
#include "platform/output.h"
#include "settings/defaults.h"
#include "settings/defaults_keys.h"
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
#include "ui/toolkit/application.h"

namespace zoral::pictures {

namespace {

namespace ax = platform::ax;

// Wider desktops are scaled down to this width.
constexpr double maximumWidth = 3200;

QRectF toQt(platform::CGRect rect) {
    return {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}

std::string stringAttribute(const sim::Node& node, std::string_view attribute) {
    if (const ax::Value* value = node.stored(attribute))
        if (const auto* text = value->getIf<std::string>())
            return *text;
    return {};
}

// Height of the caption's band under the displays, in the picture's pixels.
constexpr int captionHeight = 30;

QColor toQColor(const platform::RGBColor& colour) {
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

std::optional<std::string> writeDesktopPicture(sim::World& world, const std::filesystem::path& file,
                                               const std::string& caption) {
    ui::ensureApplication();
    sim::Displays& displays = sim::Displays::of(world);
    QRectF desktop;
    std::vector<QRectF> screens;
    for (const sim::Display& display : displays.displays()) {
        if (const auto frame = displays.topLeftFrame(display.uuid)) {
            screens.push_back(toQt(*frame));
            desktop = desktop.united(screens.back());
        }
    }
    if (screens.empty())
        return "the world has no display";
    const double scale = std::min(1.0, maximumWidth / desktop.width());
    const int width = static_cast<int>(std::ceil(desktop.width() * scale));
    const int height = static_cast<int>(std::ceil(desktop.height() * scale));
    QImage image(width, height + (caption.empty() ? 0 : captionHeight), QImage::Format_ARGB32);
    image.fill(QColor(16, 16, 18));
    QPainter painter(&image);
    if (!caption.empty())
        paintCaption(painter, QRect(0, height, width, captionHeight), caption);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    painter.translate(-desktop.topLeft());

    const Palette palette = paletteFor(ui::systemAppearanceName());
    std::vector<QRectF> menuBars;
    for (const sim::Display& display : displays.displays())
        if (const auto frame = displays.topLeftFrame(display.uuid);
            frame && display.menuBarHeight > 0)
            menuBars.emplace_back(frame->origin.x, frame->origin.y, frame->size.width,
                                  display.menuBarHeight);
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
    sim::ProgramWindows& programWindows = sim::ProgramWindows::of(world);
    const std::vector<sim::ServerWindow> windows = server.windows();
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        if (!window->node || !server.isVisible(*window->node))
            continue;
        if (!barsPainted && window->options.level >= sim::windowLevel::mainMenu)
            paintBars();
        if (window->options.level == sim::windowLevel::mainMenu) {
            paintBarItems(painter, *window->node, palette);
            continue;
        }
        const auto frame = window->node->frame();
        if (!frame)
            continue;
        const QRectF rect = toQt(*frame);
        if (window->options.level == sim::windowLevel::status) {
            if (window->owner != world.programPid() ||
                !paintProgramStatusItem(painter, world, *window->node, rect))
                paintStatusItem(painter, *window->node, rect, palette);
        } else if (window->owner == world.programPid()) {
            if (const auto state = programWindows.window(window->number)) {
                const platform::ProgramWindowPixels pixels = programWindows.pixels(window->number);
                // A pixel a point, the frame's corner where the pixels say: what the window
                // paints beside its frame (a popover) lies beside it in the picture too.
                const QRectF painted(rect.x() - pixels.frameLeft, rect.y() - pixels.frameTop,
                                     pixels.width, pixels.height);
                paintPixels(painter, wrapPixels(pixels.argb, pixels.width, pixels.height),
                            pixels.width > 0 ? painted : rect, state->alpha);
            }
        } else if (window->options.level == sim::windowLevel::dock) {
            paintDock(painter, *window->node, rect, palette);
        } else {
            paintApplicationWindow(painter, world, *window->node, rect, palette);
        }
    }
    if (!barsPainted)
        paintBars();
    if (sim::Cursor::of(world).isVisible())
        paintPointer(painter, sim::InputDevices::of(world).pointer());
    painter.end();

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

namespace {

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// An element's kind in words, from its subrole or else its role: "AXCloseButton" is "close button".
std::string elementKind(const sim::Node& element) {
    std::string name = stringAttribute(element, ax::attribute::subrole);
    if (name.empty())
        name = element.role();
    if (name.starts_with("AX"))
        name.erase(0, 2);
    std::string words;
    for (const char letter : name) {
        const bool capital = letter >= 'A' && letter <= 'Z';
        if (capital && !words.empty())
            words += ' ';
        words += capital ? static_cast<char>(letter - 'A' + 'a') : letter;
    }
    const std::string title = stringAttribute(element, ax::attribute::title);
    return title.empty() ? words : words + " \u201C" + title + "\u201D";
}

// Where a gesture began, as the desktop shows it at the point (bottom-left coordinates): the
// window, the part of it, or what else lies there.
std::string describeOrigin(sim::World& world, platform::CGPoint location) {
    const platform::CGPoint point = sim::Displays::of(world).flipped(location);
    const std::string at = " at (" + number(point.x) + ", " + number(point.y) + ")";
    sim::WindowServer& server = sim::WindowServer::of(world);
    const auto element = server.hitTest(point);
    if (!element)
        return "the desktop" + at;
    const sim::Process* process = world.process(element->pid());
    const std::string owner = process != nullptr ? " (" + process->name + ")" : std::string();
    const auto window = server.windowHolding(*element);
    const auto described = window ? server.window(*window) : std::nullopt;
    if (!described)
        return "the menu bar" + owner + at;
    const std::string title = "\u201C" + stringAttribute(*window, ax::attribute::title) + "\u201D";
    switch (described->options.level) {
        case sim::windowLevel::dock:
            return "the Dock's tile \u201C" + stringAttribute(*element, ax::attribute::title) +
                   "\u201D" + at;
        case sim::windowLevel::mainMenu:
            return "the menu bar" + owner + at;
        case sim::windowLevel::status:
            return "a status item" + owner + at;
        default:
            break;
    }
    if (element != window)
        return "the " + elementKind(*element) + " of " + title + owner + at;
    const auto frame = window->frame();
    if (frame && point.y < frame->minY() + sim::WindowServer::titleBarHeight)
        return "the title bar of " + title + owner + at;
    return "the window " + title + owner + at;
}

}  // namespace

struct PicturingTooltips::Pending {
    std::function<void()> take;
    bool taken = false;

    void takeOnce() {
        if (taken)
            return;
        taken = true;
        take();
    }
};

PicturingTooltips::PicturingTooltips(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::function<void()> PicturingTooltips::picture(const std::string& phase,
                                                 const std::string& what) {
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "gesture-%03d-", gesture_);
    // A name is never given twice, even to a gesture that the tooltips did not see end.
    std::string name = prefix + phase;
    for (int again = 2; names_.contains(name); ++again)
        name = prefix + phase + "-" + std::to_string(again);
    names_.insert(name);
    const std::string caption = "Gesture " + std::to_string(gesture_) +
                                "  \u00B7  origin: " + origin_ + "  \u00B7  " + what;
    return [file = folder_ / (name + ".png"), caption, written = written_, failed = failed_] {
        if (const auto error = writeDesktopPicture(sim::World::current(), file, caption)) {
            // One line for a folder that cannot take pictures, not one per gesture.
            if (!*failed)
                platform::output::printLine("pictures: " + *error);
            *failed = true;
            return;
        }
        ++*written;
    };
}

void PicturingTooltips::takePending() {
    if (pending_)
        std::exchange(pending_, nullptr)->takeOnce();
}

void PicturingTooltips::update(const engine::Action& action, engine::TooltipDrawing drawing,
                               platform::CGPoint point) {
    const bool proposes =
        drawing.show && !drawing.clear && !(lastProposed_ && *lastProposed_ == action);
    // The screen as it was while the last proposal stood, before this call changes it.
    if (proposes)
        takePending();
    if (!active_)
        origin_ = describeOrigin(sim::World::current(), point);
    active_ = true;
    tooltips_->update(action, drawing, point);
    if (!proposes)
        return;
    lastProposed_ = action;
    ++proposals_;
    pending_ = std::make_shared<Pending>(Pending{
        .take = picture(proposals_ == 1 ? "proposed" : "proposed-" + std::to_string(proposals_),
                        "proposed: " + action.description())});
    // The live preview that follows this call glides to the proposal's frame over the animation
    // time; the picture waits for it, and one frame more.
    const double glide =
        settings::Defaults::readValue(settings::Defaults::Keys::tooltipAnimationTime());
    platform::DispatchQueue::main().asyncAfter(
        platform::DispatchTime::now() + (std::max(0.0, glide) + 1.0 / 60),
        [pending = std::weak_ptr(pending_)] {
            if (const auto waiting = pending.lock())
                waiting->takeOnce();
        });
}

void PicturingTooltips::hide() {
    tooltips_->hide();
}

void PicturingTooltips::fadeTooltips(double duration) {
    takePending();
    tooltips_->fadeTooltips(duration);
    if (!active_)
        return;
    // The end as the user sees it once the fade is over: the action done, the tooltips gone.
    platform::DispatchQueue::main().asyncAfter(
        platform::DispatchTime::now() + (duration + 0.05),
        picture("ended", lastProposed_ ? "ended after: " + lastProposed_->description()
                                       : std::string("ended")));
    ++gesture_;
    active_ = false;
    origin_.clear();
    proposals_ = 0;
    lastProposed_.reset();
}

void PicturingTooltips::livePreview(const engine::Action& action,
                                    const std::shared_ptr<desktop::Window>& window,
                                    const desktop::Screen& screen) {
    tooltips_->livePreview(action, window, screen);
}

}  // namespace zoral::pictures
