#include "ui/widgets/view_report.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QFocusFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "ui/widgets/control.h"
#include "ui/widgets/qt_view.h"
#include "ui/widgets/table_view.h"

namespace zoral::ui {

namespace {

constexpr const char* reportVariable = "ZORAL_VIEW_REPORT";
constexpr int reportInterval = 100;  // milliseconds

std::string quoted(const QString& text) {
    std::string out = text.toStdString();
    for (char& c : out) {
        if (c == '"' || c == '\n' || c == '\r')
            c = ' ';
    }
    return "\"" + out + "\"";
}

void put(std::ostream& out, const QRect& rect) {
    out << rect.x() << ' ' << rect.y() << ' ' << rect.width() << ' ' << rect.height();
}

// How far a person can move the scroll bar: nothing when it is not shown.
int reachOf(const QScrollBar* bar) {
    return bar != nullptr && bar->isVisible() ? bar->maximum() : 0;
}

// The room a label's text takes: one line, or at the label's width lines broken as the label
// breaks them (between words, and within a word wider than the line).
QSize textExtent(const QLabel& label) {
    const QFontMetrics metrics = label.fontMetrics();
    if (!label.wordWrap())
        return {metrics.horizontalAdvance(label.text()), metrics.height()};
    const int width = label.contentsRect().width();
    QString text = label.text();
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, label.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    double widest = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return {static_cast<int>(std::ceil(widest)), static_cast<int>(std::ceil(height))};
}

// What the widget shows and the room it needs; none for a widget that is no control or text.
bool describeControl(const QWidget& widget, QString& text, QSize& needs) {
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        if (label->text().isEmpty())
            return false;
        text = label->text();
        const QSize extent = textExtent(*label);
        const QMargins margins = label->contentsMargins();
        needs = {extent.width() + margins.left() + margins.right(),
                 extent.height() + margins.top() + margins.bottom()};
        return true;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        text = button->text();
    else if (const auto* popUp = qobject_cast<const QComboBox*>(&widget))
        text = popUp->currentText();
    else if (const auto* field = qobject_cast<const QLineEdit*>(&widget))
        text = field->text().isEmpty() ? field->placeholderText() : field->text();
    else if (dynamic_cast<const Control*>(viewOfWidget(&widget)) == nullptr)
        return false;
    if (text.isEmpty())
        text = QString::fromLatin1(widget.metaObject()->className());
    needs = widget.minimumSizeHint().isValid() ? widget.minimumSizeHint() : widget.sizeHint();
    return true;
}

// The part of the widget (in the window's coordinates) that every container around it lets be
// seen, a scroll view letting its whole document be seen along the ways it scrolls.
QRect reachable(const QWidget& widget) {
    QRect rect = widget.rect();
    // How far the scroll views on the way were scrolled, in thought, to bring the part in sight.
    QPoint scrolled;
    const QWidget* child = &widget;
    while (!child->isWindow()) {
        const QWidget* parent = child->parentWidget();
        rect.translate(child->pos());
        QRect clip = parent->rect();
        const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
        if (area != nullptr && area->viewport() == parent) {
            const QScrollBar* across = area->horizontalScrollBar();
            const QScrollBar* down = area->verticalScrollBar();
            const QRect document =
                clip.adjusted(-across->value(), -down->value(), reachOf(across) - across->value(),
                              reachOf(down) - down->value());
            rect &= document;
            // Scrolled so that the part stands in the viewport (its top-left, when too large).
            const int dx = rect.width() > clip.width() || rect.left() < clip.left()
                               ? clip.left() - rect.left()
                               : std::min(0, clip.right() - rect.right());
            const int dy = rect.height() > clip.height() || rect.top() < clip.top()
                               ? clip.top() - rect.top()
                               : std::min(0, clip.bottom() - rect.bottom());
            rect.translate(dx, dy);
            scrolled += QPoint(dx, dy);
        }
        rect &= clip;
        child = parent;
    }
    return rect.isEmpty() ? QRect() : rect.translated(-scrolled);
}

// Lines for the widget and what it holds; "row" for the texts of a table's rows, "item" for others.
void describeTree(const QWidget& window, const QWidget& widget, std::ostream& out,
                  const char* kind = "item") {
    if (const auto* table = dynamic_cast<const TableView*>(viewOfWidget(&widget))) {
        out << "table " << table->numberOfRows() << ' ' << table->selectedRow() << '\n';
        kind = "row";
    }
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(&widget)) {
        out << "scroll ";
        put(out, QRect(area->viewport()->mapTo(&window, QPoint()), area->viewport()->size()));
        out << " range " << reachOf(area->horizontalScrollBar()) << ' '
            << reachOf(area->verticalScrollBar()) << '\n';
    }
    QString text;
    QSize needs;
    if (describeControl(widget, text, needs)) {
        out << kind << ' ';
        put(out, QRect(widget.mapTo(&window, QPoint()), widget.size()));
        out << " needs " << needs.width() << ' ' << needs.height() << " reach ";
        put(out, reachable(widget));
        out << ' ' << quoted(text) << '\n';
        return;
    }
    for (const QObject* child : widget.children()) {
        const auto* inner = qobject_cast<const QWidget*>(child);
        if (inner != nullptr && !inner->isWindow() && inner->isVisibleTo(&window))
            describeTree(window, *inner, out, kind);
    }
}

// The control with the keyboard's focus in the window, and the focus ring where it is drawn: the
// frame's rectangle as far as the view it stands in shows it.
void describeFocus(const QWidget& window, std::ostream& out) {
    const QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr || focused->window() != &window)
        return;
    QString text;
    QSize needs;
    if (!describeControl(*focused, text, needs))
        text = QString::fromLatin1(focused->metaObject()->className());
    out << "focus ";
    put(out, QRect(focused->mapTo(&window, QPoint()), focused->size()));
    out << ' ' << quoted(text) << '\n';
    for (const QFocusFrame* frame : window.findChildren<const QFocusFrame*>()) {
        const QWidget* holder = frame->parentWidget();
        if (holder == nullptr || !frame->isVisibleTo(&window))
            continue;
        const QRect drawn = frame->geometry() & holder->rect();
        out << "ring ";
        put(out, QRect(holder->mapTo(&window, drawn.topLeft()), drawn.size()));
        out << '\n';
    }
}

}  // namespace

std::string describeWindows() {
    std::ostringstream out;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (!window->isVisible() || (type != Qt::Window && type != Qt::Dialog && type != Qt::Sheet))
            continue;
        out << "window " << window->width() << ' ' << window->height() << ' '
            << quoted(window->windowTitle()) << '\n';
        describeTree(*window, *window, out);
        describeFocus(*window, out);
    }
    return out.str();
}

void startViewReportWhenAsked() {
    const char* named = std::getenv(reportVariable);
    static bool started = false;
    if (named == nullptr || *named == '\0' || started)
        return;
    started = true;
    const std::filesystem::path path(named);
    auto* timer = new QTimer(qApp);  // goes with the application
    QObject::connect(timer, &QTimer::timeout, timer, [path, last = std::string()]() mutable {
        std::string now = describeWindows();
        if (now == last)
            return;
        // Whole reports only: the reader never sees one half written.
        const std::filesystem::path partial = path.string() + ".partial";
        {
            std::ofstream file(partial, std::ios::trunc);
            file << now;
            if (!file)
                return;
        }
        std::error_code error;
        std::filesystem::rename(partial, path, error);
        if (!error)
            last = std::move(now);
    });
    timer->start(reportInterval);
}

}  // namespace zoral::ui
