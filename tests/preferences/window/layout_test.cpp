// The preferences window's pages at the sizes a person gives the window: the smallest it takes,
// narrow ones, a wide one and zoomed. At each, on every tab, no two controls side by side cover
// each other, every control gets the size it needs, every label shows the whole of its wrapped
// text, the page never runs out sideways (where only scrolling sideways would show it), and
// every row of the sidebar can be brought into sight with the sidebar's scroller and chosen.

#include <QAbstractScrollArea>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "preferences/window/nib_preferences_controller.h"
#include "preferences_world.h"
#include "sim/displays.h"
#include "support/screenshots.h"
#include "ui/widgets/control.h"
#include "ui/widgets/qt_view.h"
#include "ui/widgets/table_view.h"
#include "ui/widgets/titled_window.h"

namespace zoral::preferences {
namespace {

// Where a widget stands, for the failure messages.
std::string describe(const QWidget& widget) {
    std::ostringstream text;
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        text << "label \"" << label->text().toStdString() << "\"";
    else
        text << widget.metaObject()->className();
    const QRect r = widget.geometry();
    text << " at " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    return text.str();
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

// Every label in the tree under the view that cuts its text short.
void collectClippedTexts(const ui::View& view, std::vector<std::string>& faults) {
    if (view.isHidden())
        return;
    if (const auto* label = qobject_cast<const QLabel*>(ui::qtWidget(view))) {
        if (auto clipped = clippedText(*label))
            faults.push_back(*clipped);
    }
    for (const auto& subview : view.subviews())
        collectClippedTexts(*subview, faults);
}

// Every text and control under the view that stands out of the page's sight across: left or right
// of the scroll view that shows the page.
void collectOutOfSight(const ui::View& view, const QWidget& viewport,
                       std::vector<std::string>& faults) {
    if (view.isHidden())
        return;
    const QWidget* widget = ui::qtWidget(view);
    const auto* label = qobject_cast<const QLabel*>(widget);
    const bool shows = label != nullptr ? !label->text().isEmpty()
                                        : dynamic_cast<const ui::Control*>(&view) != nullptr;
    if (shows) {
        const QRect place(widget->mapTo(&viewport, QPoint(0, 0)), widget->size());
        if (place.left() < 0 || place.right() >= viewport.width()) {
            faults.push_back(describe(*widget) + " stands out of the page's " +
                             std::to_string(viewport.width()) + " points");
        }
        return;
    }
    for (const auto& subview : view.subviews())
        collectOutOfSight(*subview, viewport, faults);
}

// The scroll view that holds the view as its document.
QAbstractScrollArea& scrollAround(const ui::View& document) {
    return *qobject_cast<QAbstractScrollArea*>(ui::qtWidget(*document.superview()));
}

// The user brings the table's row into sight with the scroller of the table's scroll view
// (clicking its lower end scrolls down, its upper end up) and clicks it; false when the row stays
// out of sight.
bool chooseRow(ui::TableView& table, std::int64_t row) {
    QAbstractScrollArea& area = scrollAround(table);
    QScrollBar& scroller = *area.verticalScrollBar();
    const int height = static_cast<int>(table.rowHeight());
    const QWidget* rows = ui::qtWidget(table);
    for (int click = 0; click < 40; ++click) {
        ui::flushLayout();
        const QRect place(rows->mapTo(area.viewport(), QPoint(0, static_cast<int>(row) * height)),
                          QSize(rows->width(), height));
        if (area.viewport()->rect().contains(place)) {
            ui::testing::click(table, QPoint(60, static_cast<int>(row) * height + height / 2));
            return true;
        }
        if (!scroller.isVisible())
            return false;
        const bool below = place.top() > 0;
        QTest::mouseClick(&scroller, Qt::LeftButton, {},
                          QPoint(scroller.width() / 2, below ? scroller.height() - 3 : 3));
    }
    return false;
}

// Every tab of the window as the person chooses it in the sidebar, checked as it shows.
void checkEveryTab(ui::TableView& sidebar, const SidebarTabs& tabs, const ui::View& pageHolder,
                   const std::string& what) {
    const QAbstractScrollArea& page = scrollAround(pageHolder);
    const QWidget& viewport = *page.viewport();
    for (std::size_t index = 0; index < tabs.size(); ++index) {
        SCOPED_TRACE(what + ", tab " + tabs[index]->tabTitle());
        ASSERT_TRUE(chooseRow(sidebar, static_cast<std::int64_t>(index)))
            << "the sidebar's row cannot be brought into sight";
        ASSERT_EQ(sidebar.selectedRow(), static_cast<std::int64_t>(index));
        ASSERT_TRUE(tabs[index]->view()->isDescendantOf(pageHolder));
        ui::flushLayout();
        ui::testing::expectNothingClippedOrOverlapping(*tabs[index]->view());
        EXPECT_FALSE(page.horizontalScrollBar()->isVisible()) << "the page scrolls sideways";
        std::vector<std::string> faults;
        collectClippedTexts(*tabs[index]->view(), faults);
        collectOutOfSight(*tabs[index]->view(), viewport, faults);
        for (const std::string& fault : faults)
            ADD_FAILURE() << fault;
    }
    // Back to the top of the sidebar, for the next size.
    ASSERT_TRUE(chooseRow(sidebar, 0));
}

class PreferencesLayoutTest : public testing::PreferencesWorldTest {};

TEST_F(PreferencesLayoutTest, AtEveryWidthNothingIsCutCoveredOrOutOfReach) {
    open();
    const auto& tabs = split().contentViewControllers();
    struct Size {
        const char* what;
        platform::CGSize window;
    };
    // Window sizes with the title bar and toolbar (52 points).
    const Size sizes[] = {
        {"smallest", {300, 202}},  {"narrow, 530 x 346", {530, 346}}, {"620 x 400", {620, 400}},
        {"680 x 450", {680, 450}}, {"wide, 1070 x 724", {1070, 724}},
    };
    for (const Size& size : sizes) {
        window().setContentSize(
            {size.window.width, size.window.height - ui::TitledWindow::toolbarTitleBarHeight});
        checkEveryTab(sidebar(), tabs, *pane().mainView(), size.what);
    }
    window().toggleFullScreen();
    EXPECT_EQ(window().frame(), platform::CGRect(0, 0, 1440, 900 - 25)) << "below the menu bar";
    checkEveryTab(sidebar(), tabs, *pane().mainView(), "zoomed");
}

// The window of the systems before 11, made from its interface description, at its least size
// and a wide one.
TEST_F(PreferencesLayoutTest, TheDescribedWindowCutsNothingEither) {
    sim::SystemVersion::of(*world).setVersion({10, 15, 7});
    auto nib = std::make_shared<NibPreferencesController>(environment());
    for (const platform::CGSize size : {platform::CGSize{300, 150}, platform::CGSize{1070, 700}}) {
        nib->window()->setContentSize(size);
        checkEveryTab(*nib->tableView(), nib->viewControllers(), *nib->contentView(),
                      std::to_string(static_cast<int>(size.width)) + " wide");
    }
    nib->window()->close();
}

// The least width is the narrowest at which nothing is cut: narrower still, the page beside the
// sidebar would cut what cannot wrap (a checkbox's title stands on one line).
TEST_F(PreferencesLayoutTest, TheLeastWidthIsTheNarrowestThatCutsNothing) {
    open();
    const platform::CGSize least = SwiftPreferencesController::leastContentSize;
    window().setContentSize({300, 150});
    ui::flushLayout();
    const platform::CGSize held = window().contentView()->frame().size;
    EXPECT_EQ(held.width, least.width) << "the window holds its least width";
    EXPECT_EQ(held.height, least.height);

    // The page at the least width and a little less, each tab's widest line against its room.
    const auto& tabs = split().contentViewControllers();
    QAbstractScrollArea& page = scrollAround(*pane().mainView());
    int room = 0;
    int widest = 0;
    for (std::size_t index = 0; index < tabs.size(); ++index) {
        ASSERT_TRUE(chooseRow(sidebar(), static_cast<std::int64_t>(index)));
        ui::flushLayout();
        room = page.viewport()->width();
        widest = std::max(widest, ui::qtWidget(*pane().mainView())->minimumSizeHint().width());
    }
    EXPECT_LE(widest, room) << "the widest page fits the least width";
    EXPECT_GT(widest, room - 10) << "a window 10 points narrower would cut the widest page";
}

}  // namespace
}  // namespace zoral::preferences
