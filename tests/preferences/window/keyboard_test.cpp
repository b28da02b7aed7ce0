// The preferences window from the keyboard: Tab walks its controls as the page reads, stopping
// only where a control can show the focus, and Escape closes the popovers a person opens.

#include <QAbstractScrollArea>
#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "preferences/tabs/advanced_tab.h"
#include "preferences/tabs/general_tab.h"
#include "preferences_world.h"
#include "shortcuts/recorder_cocoa.h"
#include "support/focus_ring.h"
#include "ui/widgets/event_pump.h"
#include "ui/widgets/popover.h"
#include "ui/widgets/qt_view.h"
#include "ui/widgets/scroll_view.h"
#include "ui/widgets/stack_view.h"
#include "ui/widgets/table_view.h"
#include "ui/widgets/titled_window.h"
#include "ui/widgets/toolbar.h"

namespace zoral::preferences {
namespace {

// The view that draws the widget, or the nearest one around it.
ui::View* viewAround(QWidget* widget) {
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (ui::View* view = ui::viewOfWidget(widget))
            return view;
    }
    return nullptr;
}

std::string describe(QWidget* widget) {
    std::ostringstream text;
    ui::View* view = viewAround(widget);
    if (const auto* button = dynamic_cast<ui::Button*>(view))
        text << "button \"" << button->title() << "\"";
    else if (const auto* label = dynamic_cast<ui::TextField*>(view))
        text << "label \"" << label->stringValue() << "\"";
    else if (widget != nullptr)
        text << widget->metaObject()->className();
    else
        text << "nothing";
    return text.str();
}

// Where the widget stands on the screen.
QRect onScreen(const QWidget* widget) {
    return {widget->mapToGlobal(QPoint(0, 0)), widget->size()};
}

// Whether the whole widget can be seen through every scroll view around it.
bool inSight(const QWidget* widget) {
    const QRect rect = onScreen(widget);
    for (const QWidget* around = widget->parentWidget(); around != nullptr;
         around = around->parentWidget()) {
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(around)) {
            if (!onScreen(area->viewport()).contains(rect))
                return false;
        }
    }
    return true;
}

class PreferencesKeyboardTest : public testing::PreferencesWorldTest {
protected:
    // The window's focused widget (offscreen no window is active, so the application has none).
    QWidget* focus() { return ui::qtWidget(*window().contentView())->window()->focusWidget(); }

    void tab(bool forward = true) {
        QWidget* target = focus() != nullptr ? focus() : ui::qtWidget(*window().contentView());
        QTest::keyClick(target, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
    }

    // Tab from the window with no focus round to where the walk began: the stops in order, and
    // the stops that were out of sight when they took the focus.
    std::vector<QWidget*> walk(std::vector<QWidget*>* outOfSight = nullptr) {
        window().makeFirstResponder(nullptr);
        std::vector<QWidget*> stops;
        for (int step = 0; step < 100; ++step) {
            tab();
            if (!stops.empty() && focus() == stops.front())
                return stops;
            stops.push_back(focus());
            ui::flushLayout();
            if (outOfSight != nullptr && focus() != nullptr && !inSight(focus()))
                outOfSight->push_back(focus());
        }
        ADD_FAILURE() << "Tab never comes back to where it began";
        return stops;
    }
};

TEST_F(PreferencesKeyboardTest, TabReadsEveryPageTopToBottomAndStopsOnlyAtControlsInSight) {
    open();
    const auto& tabs = split().contentViewControllers();
    for (std::size_t index = 0; index < tabs.size(); ++index) {
        SCOPED_TRACE(tabs[index]->tabTitle());
        controller->showTab(static_cast<settings::PreferencesTab>(index));
        turn();
        std::vector<QWidget*> outOfSight;
        const std::vector<QWidget*> stops = walk(&outOfSight);
        for (QWidget* stop : outOfSight)
            ADD_FAILURE() << describe(stop) << " takes the focus out of sight";
        ASSERT_GE(stops.size(), 3U);
        EXPECT_EQ(describe(stops[0]), "button \"Quit\"") << "the toolbar reads first";
        EXPECT_EQ(viewAround(stops[1]), &sidebar()) << "then the sidebar";
        const QWidget* page = ui::qtWidget(*tabs[index]->view());
        QRect previous;
        for (std::size_t stop = 0; stop < stops.size(); ++stop) {
            QWidget* widget = stops[stop];
            ASSERT_NE(widget, nullptr) << "Tab left the window without a focus";
            SCOPED_TRACE(describe(widget));
            ui::View* view = viewAround(widget);
            // Only controls show the focus: no scroll view, stack, plain view or label.
            const bool isControl = (dynamic_cast<ui::Control*>(view) != nullptr &&
                                    dynamic_cast<ui::TextField*>(view) == nullptr) ||
                                   dynamic_cast<ui::TableView*>(view) != nullptr;
            EXPECT_TRUE(isControl) << "the focus stops at what is no control";
            EXPECT_TRUE(widget->isVisible() && widget->isEnabled());
            if (stop < 2 || !page->isAncestorOf(widget))
                continue;
            // As the page reads: below the previous control, or beside it on its line.
            const QRect here = onScreen(widget);
            const bool sameLine = here.top() < previous.bottom() && previous.top() < here.bottom();
            EXPECT_TRUE(previous.isNull() ||
                        (sameLine ? here.left() > previous.left() : here.top() > previous.top()))
                << "at " << here.x() << "," << here.y() << " after " << previous.x() << ","
                << previous.y();
            previous = here;
        }
        // Shift-Tab walks the same stops backwards.
        tab(false);
        EXPECT_EQ(focus(), stops.back());
    }
}

// A Tab that scrolls the page to the next control leaves the ring on it as much as one that does
// not: at every stop of the walk down each page, the focused control wears the ring all round.
TEST_F(PreferencesKeyboardTest, EveryStopOfATabWalkWearsTheRing) {
    open();
    window().setContentSize({780, 526 - ui::TitledWindow::toolbarTitleBarHeight});
    const auto& tabs = split().contentViewControllers();
    for (std::size_t index = 0; index < tabs.size(); ++index) {
        SCOPED_TRACE(tabs[index]->tabTitle());
        controller->showTab(static_cast<settings::PreferencesTab>(index));
        turn();
        window().makeFirstResponder(nullptr);
        int scrolls = 0;
        for (int step = 1; step < 60; ++step) {
            const QRect page = onScreen(ui::qtWidget(*tabs[index]->view()));
            tab();
            QWidget* stop = focus();
            ASSERT_NE(stop, nullptr);
            ui::flushLayout();
            ui::processToolkitEvents();
            scrolls += onScreen(ui::qtWidget(*tabs[index]->view())) != page ? 1 : 0;
            const QWidget* top = stop->window();
            const QRect place(stop->mapTo(top, QPoint(0, 0)), stop->size());
            const ui::Image ringed = window().render();
            // The same page without the ring.
            stop->clearFocus();
            const ui::Image plain = window().render();
            EXPECT_GE(ui::testing::ringCoverage(plain, ringed, place), 0.9)
                << "Tab " << step << " to " << describe(stop) << " shows no ring";
            stop->setFocus(Qt::TabFocusReason);
            if (step > 2 && focus() == ui::qtWidget(*window().toolbar()->items().front()->view))
                break;
        }
        if (index == static_cast<std::size_t>(settings::PreferencesTab::advanced)) {
            EXPECT_GT(scrolls, 0) << "the walk down the page scrolls it";
        }
    }
}

TEST_F(PreferencesKeyboardTest, TheRecorderTakesTheFocusInItsPlaceOnTheAdvancedTab) {
    open();
    controller->showTab(settings::PreferencesTab::advanced);
    // The recorder joins the loop once the run loop has turned after it came into the window.
    turn();
    const std::vector<QWidget*> stops = walk();
    std::vector<std::string> names;
    for (QWidget* stop : stops) {
        ui::View* view = viewAround(stop);
        names.push_back(dynamic_cast<shortcuts::GlobalShortcuts::RecorderCocoa*>(view) != nullptr
                            ? "recorder"
                            : describe(stop));
    }
    const auto at = [&](const std::string& name) {
        return std::find(names.begin(), names.end(), name) - names.begin();
    };
    EXPECT_LT(at("recorder"), at("button \"Reactivate Now\""));
    EXPECT_LT(at("recorder"), at("button \"Restore Modifier Keys\""));
    EXPECT_EQ(names.back(), "button \"Show Tutorial\"") << "the page's last control ends the walk";
}

TEST_F(PreferencesKeyboardTest, EscapeClosesTheDiagnosticsAndTheModifierKeyPicker) {
    open();
    struct Case {
        settings::PreferencesTab tab;
        std::function<ui::View&()> opener;
        std::function<std::shared_ptr<ui::Popover>()> popover;
    };
    // References, which a wrong kind of tab throws from rather than leaving null.
    const auto general = [&]() -> GeneralTabController& {
        return dynamic_cast<GeneralTabController&>(*split().contentViewControllers()[0]);
    };
    const auto advanced = [&]() -> AdvancedTabController& {
        return dynamic_cast<AdvancedTabController&>(*split().contentViewControllers()[5]);
    };
    const auto modKeyControl = [&]() -> ModKeyControl& {
        const auto found = advanced().generalModKeyControl();
        if (!found)
            throw std::logic_error("the Advanced tab has no modifier-key control");
        return *found;
    };
    const Case cases[] = {
        {settings::PreferencesTab::general,
         [&]() -> ui::View& { return button(*general().view(), "Diagnostics\u2026"); },
         [&] { return general().popover(); }},
        {settings::PreferencesTab::advanced, [&]() -> ui::View& { return modKeyControl(); },
         [&] { return modKeyControl().popover(); }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(static_cast<int>(row.tab));
        controller->showTab(row.tab);
        ui::flushLayout();
        ui::testing::click(row.opener(), QPoint(4, 4));
        ASSERT_TRUE(row.popover() && row.popover()->isShown());
        QWidget* focused = focus() != nullptr ? focus() : ui::qtWidget(*window().contentView());
        QTest::keyClick(focused, Qt::Key_Escape);
        EXPECT_FALSE(row.popover()->isShown());
    }
}

}  // namespace
}  // namespace zoral::preferences
