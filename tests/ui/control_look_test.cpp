// What tells a person where each control is and which one has the keyboard's focus, measured in
// the rendered pixels in both appearances and with an accent that stands out or one that does not:
// a checkbox's box (ticked or not), a slider's tick marks, a text field's frame and a scroll bar's
// thumb stand at least 3:1 against the window (the thumb against its groove); the focused control
// of every kind wears a ring all round that stands 3:1 against what was drawn there before.

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/displays.h"
#include "sim/system_colors.h"
#include "support/contrast.h"
#include "support/focus_ring.h"
#include "support/screenshots.h"
#include "support/ui_world.h"
#include "ui/widgets/button.h"
#include "ui/widgets/event_pump.h"
#include "ui/widgets/follow_appearance.h"
#include "ui/widgets/layout_guide.h"
#include "ui/widgets/pop_up_button.h"
#include "ui/widgets/qt_view.h"
#include "ui/widgets/scroll_view.h"
#include "ui/widgets/search_field.h"
#include "ui/widgets/segmented_control.h"
#include "ui/widgets/slider.h"
#include "ui/widgets/stack_view.h"
#include "ui/widgets/table_view.h"
#include "ui/widgets/text_field.h"
#include "ui/widgets/titled_window.h"

namespace zoral::ui {
namespace {

using testing::measureLegibility;
using testing::ringCoverage;

struct Look {
    const char* name;
    bool dark;
    // The user's accent by the system's number; none is the default blue. Yellow (2) stands
    // fainter than 3:1 on the light window.
    std::optional<std::int64_t> accent;
};

void PrintTo(const Look& look, std::ostream* out) {
    *out << look.name;
}

// A sidebar of three rows.
class Rows final : public TableViewDataSource {
public:
    std::int64_t numberOfRows(TableView&) override { return 3; }
};

class ControlLookTest : public testing::UiWorldTest, public ::testing::WithParamInterface<Look> {
protected:
    ControlLookTest() {
        sim::setInterfaceStyle(GetParam().dark ? std::optional<std::string>("Dark") : std::nullopt);
        sim::setAccentColor(GetParam().accent);
        followSystemAppearance();
        scheduler().runUntilIdle();

        unticked->setState(ControlState::off);
        ticked->setState(ControlState::on);
        slider->setNumberOfTickMarks(11);
        slider->setAllowsTickMarkValuesOnly(true);
        slider->setWidth(180);
        for (const char* title : {"Center", "Center & Unsnap"})
            popUp->addItem({title, title, ""});
        field->setWidth(160);
        table->addColumn("col");
        table->setRowHeight(24);
        table->setDataSource(&rows);
        table->reloadData();
        table->selectRow(0);
        // The table fills its scroll view, which leaves no room around it.
        sidebar->setDocumentView(table);
        sidebar->setWidth(150);
        sidebar->setHeight(72);
        keyCap->setBezelStyle(BezelStyle::regularSquare);
        const auto document = std::make_shared<View>();
        document->setHeight(200);
        page->setDocumentView(document);
        page->setHasVerticalScroller(true);
        page->setWidth(150);
        page->setHeight(90);
        auto column = std::make_shared<StackView>(
            std::vector<std::shared_ptr<View>>{unticked, ticked, slider, field, push, popUp,
                                               segments, help, keyCap, sidebar, page},
            LayoutOrientation::vertical);
        column->setAlignment(StackAlignment::leading);
        column->setSpacing(12);
        column->setEdgeInsets({16, 20, 16, 20});
        window->setContentView(column);
        window->makeKeyAndOrderFront();
        qtWidget(*column)->window()->activateWindow();
        processToolkitEvents();
        flushLayout();
    }

    ~ControlLookTest() override {
        window->close();
        sim::setInterfaceStyle(std::nullopt);
        sim::setAccentColor(std::nullopt);
        scheduler().runUntilIdle();
    }

    // The rectangle of the view in the window's picture.
    QRect placeOf(const View& view) const {
        const QWidget* widget = qtWidget(view);
        return {widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()};
    }

    // The thumb of the page's vertical scroll bar in the window's picture, with a few pixels of
    // the groove above and below it.
    static QRect thumbOf(const ScrollView& view) {
        const QScrollBar* bar =
            qobject_cast<const QScrollArea*>(qtWidget(view))->verticalScrollBar();
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.subControls = QStyle::SC_All;
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                         QStyle::SC_ScrollBarSlider, bar);
        return {bar->mapTo(bar->window(), thumb.topLeft() + QPoint(1, -3)),
                thumb.size() + QSize(-1, 6)};
    }

    Image shot(const std::string& name) {
        flushLayout();
        const Image image = window->render();
        testing::saveScreenshot(image, "screenshots",
                                std::string("control-look-") + GetParam().name + "-" + name);
        return image;
    }

    Rows rows;
    const std::shared_ptr<Button> unticked = Button::checkbox("Launch at login");
    const std::shared_ptr<Button> ticked = Button::checkbox("Haptic feedback");
    const std::shared_ptr<Slider> slider = std::make_shared<Slider>(0, 10, 4);
    const std::shared_ptr<SearchField> field = std::make_shared<SearchField>();
    const std::shared_ptr<Button> push = Button::pushButton("Diagnostics…");
    const std::shared_ptr<PopUpButton> popUp = std::make_shared<PopUpButton>();
    const std::shared_ptr<SegmentedControl> segments = std::make_shared<SegmentedControl>(
        std::vector<std::string>{"shift", "fn", "ctrl"}, SegmentTracking::selectAny);
    const std::shared_ptr<Button> help = Button::helpButton();
    // A modifier key's cap, a square button.
    const std::shared_ptr<Button> keyCap = Button::pushButton("fn");
    const std::shared_ptr<TableView> table = std::make_shared<TableView>();
    const std::shared_ptr<ScrollView> sidebar = std::make_shared<ScrollView>();
    // A page's scroll view, taller inside than out (its scroll bar shows), with nothing in it to
    // focus.
    const std::shared_ptr<ScrollView> page = std::make_shared<ScrollView>();
    const std::shared_ptr<TitledWindow> window =
        std::make_shared<TitledWindow>(platform::CGSize{360, 530});
};

// The box of a checkbox (at the start of its row, as tall as the toolkit's indicator), its left
// side, and a slider's tick marks under its handle's track, each measured against the window
// around them; a text field's frame likewise.
TEST_P(ControlLookTest, EdgesStandOutAgainstTheWindow) {
    // No focus ring in the way.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    const Image image = shot("edges");
    const auto leftSide = [](const QRect& place, int height) {
        return QRect(place.left() - 3, place.center().y() - height / 2 + 1, 6, height - 2);
    };
    const QWidget* box = qtWidget(*unticked);
    const int indicator = box->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, box);
    struct Case {
        std::string what;
        QRect area;
    };
    const QRect track = placeOf(*slider);
    const std::vector<Case> cases{
        {"an unticked checkbox's box", leftSide(placeOf(*unticked), indicator)},
        {"a ticked checkbox's box", leftSide(placeOf(*ticked), indicator)},
        {"a slider's tick marks", QRect(track.left(), track.bottom() - 5, track.width(), 6)},
        {"a text field's frame", leftSide(placeOf(*field), placeOf(*field).height() / 2)},
        {"a push button's edge", leftSide(placeOf(*push), placeOf(*push).height() / 2)},
        {"a pop-up's edge", leftSide(placeOf(*popUp), placeOf(*popUp).height() / 2)},
        {"a key cap's edge", leftSide(placeOf(*keyCap), placeOf(*keyCap).height() / 2)},
        {"a segmented control's edge",
         leftSide(placeOf(*segments), placeOf(*segments).height() / 2)},
        {"a scroll bar's thumb on its groove", thumbOf(*page)},
    };
    for (const Case& row : cases) {
        const testing::Legibility measured = measureLegibility(image, row.area);
        EXPECT_GE(measured.contrast, 3.0) << row.what << ": " << measured;
    }
}

TEST_P(ControlLookTest, TheFocusedControlWearsARingAllRound) {
    struct Case {
        std::string what;
        std::shared_ptr<View> control;
    };
    const std::vector<Case> cases{
        {"checkbox", unticked}, {"slider", slider},       {"search field", field},
        {"push button", push},  {"pop-up", popUp},        {"segmented control", segments},
        {"help badge", help},   {"sidebar table", table},
    };
    Image after;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        const Image before = shot("unfocused");
        qtWidget(*row.control)->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(qtWidget(*row.control)->hasFocus());
        std::string name = row.what;
        std::ranges::replace(name, ' ', '-');
        after = shot("focus-" + name);
        EXPECT_GE(ringCoverage(before, after, placeOf(*row.control)), 0.9);
    }
    QApplication::focusWidget()->clearFocus();
    const Image unfocused = shot("unfocused");
    EXPECT_GE(ringCoverage(after, unfocused, placeOf(*table)), 0.9)
        << "the ring goes with the focus";

    // A click on a page's background gives its scroll view the keys (to scroll it), but the page
    // is no control: it shows no ring, and Tab never stops there.
    QTest::mouseClick(qtWidget(*page), Qt::LeftButton, {}, QPoint(75, 20));
    EXPECT_TRUE(qtWidget(*page)->hasFocus());
    EXPECT_LT(ringCoverage(unfocused, shot("page-clicked"), placeOf(*page)), 0.1);
    EXPECT_EQ(qtWidget(*page)->focusPolicy() & Qt::TabFocus, 0);
}

INSTANTIATE_TEST_SUITE_P(Screenshots, ControlLookTest,
                         ::testing::Values(Look{"light", false, std::nullopt},
                                           Look{"dark", true, std::nullopt},
                                           Look{"light-yellow", false, 2},
                                           Look{"dark-yellow", true, 2}),
                         [](const ::testing::TestParamInfo<Look>& param) {
                             std::string name = param.param.name;
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
}  // namespace zoral::ui
