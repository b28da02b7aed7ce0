// The preferences window's pages at the sizes a person gives the window: the smallest it takes, a
// narrow one, a wide one and zoomed. At each, on every tab, no two controls side by side cover
// each other and every label shows the whole of its text.

#include <QAbstractButton>
#include <QLabel>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "preferences_world.h"
#include "ui/qt/qt_view.h"

namespace zoral::preferences {
namespace {

// Where a widget stands, for the failure messages.
std::string describe(const QWidget& widget) {
    std::ostringstream text;
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        text << "label \"" << label->text().toStdString() << "\"";
    else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        text << "button \"" << button->text().toStdString() << "\"";
    else
        text << widget.metaObject()->className();
    const QRect r = widget.geometry();
    text << " at " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    return text.str();
}

bool isShownView(const QWidget& widget) {
    return ui::viewOfWidget(&widget) != nullptr && !widget.isWindow() && widget.isVisible() &&
           widget.width() > 0 && widget.height() > 0;
}

// The text's own room: the label's rectangle less its margins.
std::optional<std::string> clippedText(const QLabel& label) {
    if (label.text().isEmpty())
        return std::nullopt;
    const QRect room = label.contentsRect();
    const QFontMetrics metrics = label.fontMetrics();
    const QRect needed =
        label.wordWrap()
            ? metrics.boundingRect(QRect(0, 0, room.width(), QWIDGETSIZE_MAX),
                                   Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, label.text())
            : QRect(0, 0, metrics.horizontalAdvance(label.text()), metrics.height());
    if (needed.width() <= room.width() && needed.height() <= room.height())
        return std::nullopt;
    std::ostringstream text;
    text << describe(label) << " needs " << needed.width() << "x" << needed.height();
    return text.str();
}

// Every fault in the tree under the widget: sibling views that overlap, labels that cut their
// text, buttons narrower or lower than their title needs.
void collectFaults(const QWidget& parent, std::vector<std::string>& faults) {
    std::vector<const QWidget*> shown;
    for (const QObject* child : parent.children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        if (widget != nullptr && isShownView(*widget))
            shown.push_back(widget);
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            if (shown[i]->geometry().intersects(shown[j]->geometry()))
                faults.push_back(describe(*shown[i]) + " overlaps " + describe(*shown[j]) + " in " +
                                 describe(parent));
        }
    }
    for (const QWidget* widget : shown) {
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            if (auto clipped = clippedText(*label))
                faults.push_back(*clipped);
        }
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            const QSize needed = button->minimumSizeHint();
            if (button->width() < needed.width() || button->height() < needed.height())
                faults.push_back(describe(*button) + " is smaller than its title");
        }
        collectFaults(*widget, faults);
    }
}

class PreferencesLayoutTest : public testing::PreferencesWorldTest {};

TEST_F(PreferencesLayoutTest, NoControlCoversAnotherAndNoTextIsCutAtAnyWidth) {
    open();
    const auto& tabs = split().contentViewControllers();
    const auto checkEveryTab = [&](const std::string& what) {
        for (std::size_t index = 0; index < tabs.size(); ++index) {
            SCOPED_TRACE(what + ", tab " + tabs[index]->tabTitle());
            clickRow(static_cast<std::int64_t>(index));
            ui::flushLayout();
            std::vector<std::string> faults;
            collectFaults(*ui::qtWidget(*tabs[index]->view()), faults);
            for (const std::string& fault : faults)
                ADD_FAILURE() << fault;
        }
    };
    struct Size {
        const char* what;
        platform::CGSize content;
    };
    // Window sizes with the title bar and toolbar (52 points) taken off.
    const Size sizes[] = {
        {"smallest", window().contentMinSize()},
        {"narrow, 530 x 346", {530, 346 - ui::TitledWindow::toolbarTitleBarHeight}},
        {"wide, 1070 x 724", {1070, 724 - ui::TitledWindow::toolbarTitleBarHeight}},
    };
    for (const Size& size : sizes) {
        window().setContentSize(size.content);
        checkEveryTab(size.what);
    }
    window().toggleFullScreen();
    EXPECT_EQ(window().frame(), platform::CGRect(0, 0, 1440, 900 - 25)) << "below the menu bar";
    checkEveryTab("zoomed");
}

}  // namespace
}  // namespace zoral::preferences
