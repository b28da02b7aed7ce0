#include "ui/widgets/popover.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/ui_world.h"
#include "support/widget_driver.h"
#include "ui/widgets/button.h"
#include "ui/widgets/stack_view.h"
#include "ui/widgets/titled_window.h"

namespace zoral::ui {
namespace {

class RecordingPopoverDelegate final : public PopoverDelegate {
public:
    void popoverWillShow(Popover&) override { log.push_back("willShow"); }
    void popoverDidShow(Popover&) override { log.push_back("didShow"); }
    void popoverWillClose(Popover&) override { log.push_back("willClose"); }
    void popoverDidClose(Popover&) override { log.push_back("didClose"); }
    std::vector<std::string> log;
};

// A window with a row of two buttons; the first anchors the popovers.
class PopoverTest : public testing::UiWorldTest {
protected:
    PopoverTest() {
        window->setContentView(buttons);
        window->makeKeyAndOrderFront();
        buttons->setEdgeInsets({20, 20, 20, 20});
        buttons->layoutSubtreeIfNeeded();
        content->view()->setWidth(200);
        content->view()->setHeight(80);
        popover->setContentViewController(content);
        popover->setDelegate(&delegate);
    }
    ~PopoverTest() override {
        popover->close();
        window->close();
    }

    // A rectangle in global top-left coordinates.
    static QRect global(const View& view) {
        const QWidget* widget = qtWidget(view);
        return {widget->mapToGlobal(QPoint(0, 0)), widget->size()};
    }
    QRect bubble() const { return {popover->widget()->pos(), popover->widget()->size()}; }

    std::shared_ptr<TitledWindow> window =
        std::make_shared<TitledWindow>(platform::CGSize{600, 400});
    std::shared_ptr<Button> anchor = Button::pushButton("Diagnostics");
    std::shared_ptr<Button> other = Button::pushButton("Elsewhere");
    std::shared_ptr<StackView> buttons =
        std::make_shared<StackView>(std::vector<std::shared_ptr<View>>{anchor, other});
    std::shared_ptr<ViewController> content = std::make_shared<ViewController>();
    std::shared_ptr<Popover> popover = std::make_shared<Popover>();
    RecordingPopoverDelegate delegate;
};

using Log = std::vector<std::string>;

TEST_F(PopoverTest, StandsAtTheChosenEdgeOfItsAnchor) {
    struct Case {
        RectEdge edge;
        std::function<bool(const QRect& bubble, const QRect& anchor)> placed;
    };
    const std::vector<Case> cases{
        {RectEdge::maxY, [](const QRect& b, const QRect& a) { return b.top() == a.bottom() + 1; }},
        {RectEdge::minY, [](const QRect& b, const QRect& a) { return b.bottom() + 1 == a.top(); }},
        {RectEdge::maxX, [](const QRect& b, const QRect& a) { return b.left() == a.right() + 1; }},
        {RectEdge::minX, [](const QRect& b, const QRect& a) { return b.right() + 1 == a.left(); }},
    };
    // In the middle of the window, where a bubble has room on every side.
    buttons->setEdgeInsets({150, 200, 150, 200});
    buttons->layoutSubtreeIfNeeded();
    for (const Case& row : cases) {
        SCOPED_TRACE(static_cast<int>(row.edge));
        popover->show({}, *anchor, row.edge);
        ASSERT_TRUE(popover->isShown());
        const QRect a = global(*anchor);
        const QRect b = bubble();
        EXPECT_TRUE(row.placed(b, a))
            << "bubble " << b.x() << "," << b.y() << " " << b.width() << "x" << b.height()
            << " anchor " << a.x() << "," << a.y() << " " << a.width() << "x" << a.height();
        const bool vertical = row.edge == RectEdge::maxY || row.edge == RectEdge::minY;
        if (vertical)
            EXPECT_NEAR(b.center().x(), a.center().x(), 1) << "centred on the anchor";
        else
            EXPECT_NEAR(b.center().y(), a.center().y(), 1);
        EXPECT_EQ(popover->contentSize(), (platform::CGSize{200, 80}));
    }
}

// Near the window's top a bubble beside its anchor slides down along its edge, so that it covers
// nothing of the title bar (its buttons, a toolbar's Quit), as far as its arrow can still point
// at the anchor; a tall one starts at the content's top. Above or below its anchor, a bubble
// slides sideways to stay within the window.
TEST_F(PopoverTest, SlidesAlongItsEdgeToStayBelowTheTitleBar) {
    // The anchor close below the title bar.
    buttons->setEdgeInsets({10, 20, 350, 20});
    buttons->layoutSubtreeIfNeeded();
    const QRect frame = global(*window->contentView()).adjusted(0, -28, 0, 0);
    const int contentTop = frame.top() + 28;
    struct Case {
        RectEdge edge;
        double height;
    };
    for (const Case& row : {Case{RectEdge::maxX, 200}, Case{RectEdge::minX, 200},
                            Case{RectEdge::maxX, 600}, Case{RectEdge::maxY, 80}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(row.edge)) + " " + std::to_string(row.height));
        content->view()->setHeight(row.height);
        popover->show({}, *anchor, row.edge);
        const QRect a = global(*anchor);
        const QRect b = bubble();
        if (row.edge == RectEdge::maxY) {
            EXPECT_GE(b.left(), frame.left()) << "within the window";
            EXPECT_EQ(b.top(), a.bottom() + 1);
        } else {
            EXPECT_EQ(b.top(), contentTop) << "from the content's top";
            EXPECT_GE(a.center().y(), b.top() + 18) << "the arrow points at the anchor";
        }
        popover->close();
    }
}

TEST_F(PopoverTest, TheDelegateHearsOfTheCloseAndTheBehaviourDecidesWhoCloses) {
    popover->show({}, *anchor, RectEdge::maxY);
    EXPECT_EQ(delegate.log, (Log{"willShow", "didShow"}));
    testing::click(*other);
    EXPECT_TRUE(popover->isShown()) << "an application-defined popover stays";

    popover->close();
    EXPECT_EQ(delegate.log, (Log{"willShow", "didShow", "willClose", "didClose"}));
    popover->close();
    EXPECT_EQ(delegate.log.size(), 4U) << "closed once";

    popover->setBehavior(PopoverBehavior::transient);
    popover->show({}, *anchor, RectEdge::maxY);
    testing::click(*content->view());
    EXPECT_TRUE(popover->isShown()) << "a press inside keeps it";
    testing::click(*other);
    EXPECT_FALSE(popover->isShown()) << "a press outside closes a transient popover";
    EXPECT_EQ(delegate.log.back(), "didClose");
}

TEST_F(PopoverTest, APressOnTheAnchorClosesATransientPopoverUnlessItIsExempt) {
    popover->setBehavior(PopoverBehavior::transient);
    for (const bool closes : {true, false}) {
        SCOPED_TRACE(closes);
        popover->setClosesOnPressInAnchor(closes);
        popover->show({}, *anchor, RectEdge::maxY);
        testing::press(*anchor, QPoint(5, 5));
        EXPECT_EQ(popover->isShown(), !closes);
        testing::click(*other);
        EXPECT_FALSE(popover->isShown()) << "a press elsewhere still closes it";
    }
}

TEST_F(PopoverTest, EscapeClosesATransientOrSemiTransientPopoverOnly) {
    struct Case {
        PopoverBehavior behavior;
        bool closes;
    };
    const Case cases[] = {{PopoverBehavior::applicationDefined, false},
                          {PopoverBehavior::transient, true},
                          {PopoverBehavior::semitransient, true}};
    // Where the key is pressed: the control with the window's focus, the window itself (no view
    // has the focus), the popover's content.
    const std::vector<std::pair<std::string, std::function<QWidget*()>>> places{
        {"focused control", [&] { return qtWidget(*other); }},
        {"window", [&] { return qtWidget(*buttons)->window(); }},
        {"popover", [&] { return qtWidget(*content->view()); }},
    };
    for (const Case& row : cases) {
        for (const auto& [place, target] : places) {
            SCOPED_TRACE(std::to_string(static_cast<int>(row.behavior)) + " " + place);
            popover->setBehavior(row.behavior);
            popover->show({}, *anchor, RectEdge::maxY);
            delegate.log.clear();
            QTest::keyClick(target(), Qt::Key_A);
            EXPECT_TRUE(popover->isShown()) << "other keys leave it";
            QTest::keyClick(target(), Qt::Key_Escape);
            EXPECT_EQ(popover->isShown(), !row.closes);
            if (row.closes) {
                EXPECT_EQ(delegate.log, (Log{"willClose", "didClose"}));
            }
            popover->close();
        }
    }

    // A key pressed in another window is not for the popover.
    auto elsewhere = std::make_shared<TitledWindow>(platform::CGSize{200, 100});
    const auto field = Button::pushButton("Other window");
    elsewhere->setContentView(field);
    elsewhere->makeKeyAndOrderFront();
    popover->setBehavior(PopoverBehavior::transient);
    popover->show({}, *anchor, RectEdge::maxY);
    QTest::keyClick(qtWidget(*field), Qt::Key_Escape);
    EXPECT_TRUE(popover->isShown());
    elsewhere->close();
}

TEST_F(PopoverTest, ShowsOnlyFromAViewOnScreenAndGoesWithItsWindow) {
    const auto loose = Button::pushButton("In no window");
    popover->show({}, *loose, RectEdge::maxY);
    EXPECT_FALSE(popover->isShown());
    EXPECT_TRUE(delegate.log.empty());

    popover->show({}, *anchor, RectEdge::maxY);
    window->close();
    EXPECT_FALSE(popover->isShown());
    EXPECT_EQ(delegate.log.back(), "didClose");
}

TEST_F(PopoverTest, FollowsTheSizeOfANewContentView) {
    buttons->setEdgeInsets({150, 200, 150, 200});
    buttons->layoutSubtreeIfNeeded();
    popover->show({}, *anchor, RectEdge::maxY);
    const QRect before = bubble();
    auto step = std::make_shared<View>();
    step->setWidth(320);
    step->setHeight(150);
    content->setView(step);
    step->layoutSubtreeIfNeeded();
    EXPECT_EQ(popover->contentSize(), (platform::CGSize{320, 150}));
    EXPECT_EQ(bubble().width(), before.width() + 120);
    EXPECT_EQ(bubble().height(), before.height() + 70);
    EXPECT_NEAR(bubble().center().x(), global(*anchor).center().x(), 1) << "still at the anchor";
}

}  // namespace
}  // namespace zoral::ui
