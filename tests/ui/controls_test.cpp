#include <QCheckBox>
#include <QSlider>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/ui_world.h"
#include "support/widget_driver.h"
#include "ui/widgets/box.h"
#include "ui/widgets/button.h"
#include "ui/widgets/layout_guide.h"
#include "ui/widgets/pop_up_button.h"
#include "ui/widgets/scroll_view.h"
#include "ui/widgets/segmented_control.h"
#include "ui/widgets/slider.h"
#include "ui/widgets/stack_view.h"
#include "ui/widgets/text_field.h"
#include "ui/widgets/titled_window.h"

namespace zoral::ui {
namespace {

using testing::click;
using testing::key;
using testing::wheel;

class ControlsTest : public testing::UiWorldTest {
protected:
    // Counts the actions a control sends.
    template <class ControlType>
    std::shared_ptr<ControlType> counted(std::shared_ptr<ControlType> control) {
        control->setAction([this](Control& sender) {
            ++actions;
            senders.push_back(&sender);
        });
        return control;
    }

    int actions = 0;
    std::vector<Control*> senders;
};

// Every control: what code sets sends nothing; what the user does sends the action once, with the
// control as sender and the new value in place when the action reads it.
TEST_F(ControlsTest, OnlyTheUsersChangeSendsTheAction) {
    struct Case {
        std::string what;
        std::shared_ptr<Control> control;
        std::function<void()> setFromCode;
        std::function<void()> userChange;
        std::function<bool()> changed;
    };
    const auto checkbox = counted(Button::checkbox("Haptic feedback"));
    const auto push = counted(Button::pushButton("Quit"));
    const auto slider = counted(std::make_shared<Slider>(1, 4, 2));
    slider->setNumberOfTickMarks(4);
    slider->setAllowsTickMarkValuesOnly(true);
    const auto popUp = counted(std::make_shared<PopUpButton>());
    for (const char* title : {"Esc", "⌫", "↩"})
        popUp->addItem({title, title, ""});
    const auto segments = counted(std::make_shared<SegmentedControl>(
        std::vector<std::string>{"shift", "fn", "ctrl", "alt", "cmd"}, SegmentTracking::selectAny));
    for (std::size_t i = 0; i < 5; ++i)
        segments->setWidth(42, i);

    const std::vector<Case> cases{
        {"checkbox", checkbox, [&] { checkbox->setState(ControlState::on); },
         [&] { click(*checkbox); }, [&] { return checkbox->state() == ControlState::off; }},
        {"push button", push, [&] { push->setTitle("Quit Now"); }, [&] { click(*push); },
         [] { return true; }},
        {"slider", slider, [&] { slider->setIntegerValue(3); },
         [&] { key(*slider, Qt::Key_Right); }, [&] { return slider->integerValue() == 4; }},
        {"pop-up", popUp, [&] { popUp->selectItem(0); }, [&] { key(*popUp, Qt::Key_Down); },
         [&] { return popUp->selectedItem() && popUp->selectedItem()->title == "⌫"; }},
        {"segmented control", segments, [&] { segments->setSelected(true, 1); },
         [&] {
             click(*segments, {42 * 2 + 20, 10});
         },
         [&] { return segments->isSelected(1) && segments->isSelected(2); }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        actions = 0;
        senders.clear();
        row.setFromCode();
        EXPECT_EQ(actions, 0) << "setting from code sends nothing";
        row.userChange();
        EXPECT_EQ(actions, 1);
        ASSERT_EQ(senders.size(), 1U);
        EXPECT_EQ(senders[0], row.control.get());
        EXPECT_TRUE(row.changed()) << "the value is the user's when the action runs";
    }
}

// A person scrolls a page with the wheel wherever the pointer is: a control passing under it
// scrolls the page too, and changes nothing of its own (no value, no action, no focus).
TEST_F(ControlsTest, TheWheelOverAControlScrollsThePage) {
    const auto ticked = counted(std::make_shared<Slider>(0, 10, 4));
    ticked->setNumberOfTickMarks(11);
    ticked->setAllowsTickMarkValuesOnly(true);
    const auto smooth = counted(std::make_shared<Slider>(200, 2000, 800));
    const auto popUp = counted(std::make_shared<PopUpButton>());
    for (const char* title : {"Center", "Center & Unsnap", "Unsnap"})
        popUp->addItem({title, title, ""});
    popUp->selectItem(1);
    const auto segments = counted(std::make_shared<SegmentedControl>(
        std::vector<std::string>{"shift", "fn", "ctrl"}, SegmentTracking::selectOne));
    segments->setSelected(true, 1);
    struct Case {
        std::string what;
        std::shared_ptr<Control> control;
        std::function<double()> value;
    };
    const std::vector<Case> cases{
        {"slider held to its ticks", ticked, [&] { return ticked->doubleValue(); }},
        {"slider", smooth, [&] { return smooth->doubleValue(); }},
        {"pop-up", popUp, [&] { return popUp->indexOfSelectedItem(); }},
        {"segmented control", segments, [&] { return segments->selectedSegment(); }},
    };

    // The controls in the middle of a page three times the window's height.
    const auto gap = [] {
        auto view = std::make_shared<View>();
        view->setHeight(250);
        return view;
    };
    auto column = std::make_shared<StackView>(
        std::vector<std::shared_ptr<View>>{gap(), ticked, smooth, popUp, segments, gap()},
        LayoutOrientation::vertical);
    column->setSpacing(10);
    auto document = std::make_shared<View>();
    pin(*column, *document, 20);
    auto scroll = std::make_shared<ScrollView>();
    scroll->setContentView(std::make_shared<ClipView>(true));
    scroll->setHasVerticalScroller(true);
    scroll->setDocumentView(document);
    auto window = std::make_shared<TitledWindow>(platform::CGSize{300, 200});
    window->setContentView(scroll);
    window->makeKeyAndOrderFront();

    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        actions = 0;
        scroll->contentView()->scrollToPoint({0, 200});
        const double before = row.value();
        for (const int notches : {-1, 1, -3}) {
            const double top = scroll->contentView()->documentVisibleRect().minY();
            wheel(*row.control, notches);
            const double moved = scroll->contentView()->documentVisibleRect().minY() - top;
            EXPECT_TRUE(notches < 0 ? moved > 0 : moved < 0)
                << notches << " notches scrolled the page by " << moved;
            scroll->contentView()->scrollToPoint({0, 200});
        }
        EXPECT_EQ(row.value(), before);
        EXPECT_EQ(actions, 0);
        EXPECT_NE(qtWidget(*window->contentView())->window()->focusWidget(), qtWidget(*row.control))
            << "the wheel gave it the keyboard's focus";
    }
    window->close();
}

TEST_F(ControlsTest, DisabledControlsAndSegmentsTakeNoClick) {
    const auto checkbox = counted(Button::checkbox("Hide cursor"));
    checkbox->setEnabled(false);
    click(*checkbox);
    EXPECT_EQ(checkbox->state(), ControlState::off);

    const auto segments = counted(std::make_shared<SegmentedControl>(
        std::vector<std::string>{"shift", "fn", "ctrl"}, SegmentTracking::selectAny));
    for (std::size_t i = 0; i < 3; ++i)
        segments->setWidth(42, i);
    segments->setEnabled(false, 1);
    segments->setSelected(true, 1);
    click(*segments, {42 + 20, 10});
    EXPECT_TRUE(segments->isSelected(1)) << "a disabled segment can show as selected";
    click(*segments, {20, 10});
    EXPECT_TRUE(segments->isSelected(0));
    EXPECT_TRUE(segments->isSelected(1)) << "select-any toggles segments on their own";
    EXPECT_EQ(actions, 1);

    segments->setTrackingMode(SegmentTracking::selectOne);
    click(*segments, {2 * 42 + 20, 10});
    EXPECT_EQ(segments->selectedSegment(), 2);
    EXPECT_FALSE(segments->isSelected(0)) << "select-one selects the clicked segment alone";
}

// The checkbox's state cycle, and a subclass that replaces it (a two-state checkbox that leaves
// the mixed state for on).
class NeverMixed final : public Button {
public:
    NeverMixed() : Button(ButtonKind::checkbox, "Unmixed") {}
    ControlState nextState() const override {
        return state() == ControlState::on ? ControlState::off : ControlState::on;
    }
};

TEST_F(ControlsTest, ACheckboxMovesToItsNextStateOnEachClick) {
    struct Case {
        std::string what;
        std::shared_ptr<Button> button;
        ControlState start;
        std::vector<ControlState> afterClicks;
    };
    auto threeState = Button::checkbox("Three");
    threeState->setAllowsMixedState(true);
    const std::vector<Case> cases{
        {"two states",
         Button::checkbox("Two"),
         ControlState::off,
         {ControlState::on, ControlState::off, ControlState::on}},
        {"two states from mixed",
         Button::checkbox("Two"),
         ControlState::mixed,
         {ControlState::on, ControlState::off}},
        {"three states",
         threeState,
         ControlState::on,
         {ControlState::off, ControlState::mixed, ControlState::on}},
        {"subclass from mixed",
         std::make_shared<NeverMixed>(),
         ControlState::mixed,
         {ControlState::on, ControlState::off, ControlState::on}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        row.button->setState(row.start);
        EXPECT_EQ(row.button->state(), row.start);
        for (const ControlState expected : row.afterClicks) {
            click(*row.button);
            EXPECT_EQ(row.button->state(), expected);
        }
    }
}

TEST_F(ControlsTest, PerformClickIsTheUsersClick) {
    const auto checkbox = counted(Button::checkbox("Launch at login"));
    checkbox->performClick();
    EXPECT_EQ(checkbox->state(), ControlState::on);
    EXPECT_EQ(actions, 1);
}

// A controller's views may outlive it (a window still closing, a popover on screen): an action
// bound to the controller calls it with the control while it lives, and nothing once it is gone,
// however the action was bound.
TEST_F(ControlsTest, AnActionBoundToAControllerRunsOnlyWhileItLives) {
    struct Controller : std::enable_shared_from_this<Controller> {
        explicit Controller(std::vector<std::int64_t>& values) : seen(values) {}
        void slid(Slider& sender) { seen.push_back(sender.integerValue()); }
        std::vector<std::int64_t>& seen;
    };
    struct Case {
        std::string what;
        std::function<Slider::Action(const std::shared_ptr<Controller>&)> bind;
    };
    const std::vector<Case> cases{
        {"from inside the controller",
         [](const std::shared_ptr<Controller>& controller) {
             return bindAction(*controller, &Controller::slid);
         }},
        {"through a weak pointer",
         [](const std::shared_ptr<Controller>& controller) {
             return bindAction(std::weak_ptr(controller), &Controller::slid);
         }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        std::vector<std::int64_t> seen;
        auto controller = std::make_shared<Controller>(seen);
        const auto slider = std::make_shared<Slider>(0, 10, 4);
        slider->setNumberOfTickMarks(11);
        slider->setAllowsTickMarkValuesOnly(true);
        slider->setAction(row.bind(controller));
        key(*slider, Qt::Key_Right);
        EXPECT_EQ(seen, std::vector<std::int64_t>{5});

        controller.reset();
        key(*slider, Qt::Key_Right);
        EXPECT_EQ(slider->integerValue(), 6) << "the slider still moves";
        EXPECT_EQ(seen, std::vector<std::int64_t>{5}) << "the gone controller was not called";
    }
}

TEST_F(ControlsTest, PopUpSelectsByTitleAndKeepsIdentifiersAndTips) {
    PopUpButton popUp;
    popUp.addItem({"←↑↓→", "arrows", "Arrow keys"});
    popUp.addItem({"WASD", "wasd", "WASD keys"});
    EXPECT_TRUE(popUp.selectItemWithTitle("WASD"));
    EXPECT_EQ(popUp.selectedItem(), (MenuItem{"WASD", "wasd", "WASD keys"}));
    EXPECT_FALSE(popUp.selectItemWithTitle("HJKL"));
    EXPECT_EQ(popUp.indexOfSelectedItem(), 1) << "an unknown title changes nothing";
    popUp.removeAllItems();
    EXPECT_EQ(popUp.selectedItem(), std::nullopt);
    EXPECT_EQ(popUp.indexOfSelectedItem(), -1);
}

TEST_F(ControlsTest, TheMouseOverAViewIsReported) {
    // A label that underlines itself while the pointer is over it, as a link does.
    class Link final : public TextField {
    public:
        Link() : TextField("Website") { setCursor(Cursor::pointingHand); }
        void mouseEntered(const Event&) override { setUnderlineStyle(1); }
        void mouseExited(const Event&) override { setUnderlineStyle(0); }
    };
    const auto link = std::make_shared<Link>();
    int clicks = 0;
    link->addClickHandler([&] { ++clicks; });
    testing::hover(*link, true);
    EXPECT_EQ(link->underlineStyle(), 1);
    EXPECT_TRUE(qtWidget(*link)->font().underline()) << "drawn underlined";
    EXPECT_EQ(qtWidget(*link)->cursor().shape(), Qt::PointingHandCursor);
    click(*link);
    EXPECT_EQ(clicks, 1);
    testing::hover(*link, false);
    EXPECT_EQ(link->underlineStyle(), 0);
}

// A view that takes the mouse down itself does not get the default behaviour: a button whose
// press opens something else instead of clicking.
TEST_F(ControlsTest, OverridingMouseDownReplacesTheButtonsOwnClick) {
    class Opener final : public Button {
    public:
        Opener() : Button(ButtonKind::push, "–") {}
        void mouseDown(const Event& event) override {
            ++presses;
            lastEvent = event;
        }
        int presses = 0;
        Event lastEvent;
    };
    const auto opener = counted(std::make_shared<Opener>());
    click(*opener);
    EXPECT_EQ(opener->presses, 1);
    EXPECT_EQ(opener->lastEvent.type, desktop_calls::NSEventType::leftMouseDown);
    EXPECT_EQ(actions, 0) << "the button's own click did not run";
}

// Return presses the default button of the window the key reached, whichever control holds the
// focus but one that takes Return itself; Escape the button that has it; Space the focused button.
// While a sheet is up, the window's own buttons take no keys: the sheet's do. A key with a
// modifier, or on a window without such a button, presses nothing.
TEST_F(ControlsTest, ReturnPressesTheDefaultButtonAndSpaceTheFocusedOne) {
    std::vector<std::string> pressed;
    const auto button = [&](const std::string& title, std::string_view key = {}) {
        auto made = Button::pushButton(title);
        made->setKeyEquivalent(std::string(key));
        made->setAction([&pressed, title](Control&) { pressed.push_back(title); });
        return made;
    };
    const auto other = button("Other");
    const auto cancel = button("Cancel", Button::escapeKey);
    const auto ok = button("OK", Button::returnKey);
    const auto box = Button::checkbox("Option");
    auto window = std::make_shared<TitledWindow>(platform::CGSize{400, 200});
    window->setContentView(
        std::make_shared<StackView>(std::vector<std::shared_ptr<View>>{box, other, cancel, ok}));
    window->makeKeyAndOrderFront();
    EXPECT_TRUE(ok->isDefaultButton());
    EXPECT_FALSE(cancel->isDefaultButton());
    const View& content = *window->contentView();

    struct Press {
        const char* what;
        const View* focused;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<std::string> expected;
    };
    const Press presses[] = {
        {"Return on the window", nullptr, Qt::Key_Return, Qt::NoModifier, {"OK"}},
        {"Enter on the keypad", nullptr, Qt::Key_Enter, Qt::KeypadModifier, {"OK"}},
        {"Return with Other focused", other.get(), Qt::Key_Return, Qt::NoModifier, {"OK"}},
        {"Return with the checkbox focused", box.get(), Qt::Key_Return, Qt::NoModifier, {"OK"}},
        {"Escape", nullptr, Qt::Key_Escape, Qt::NoModifier, {"Cancel"}},
        {"Space on the focused Other", other.get(), Qt::Key_Space, Qt::NoModifier, {"Other"}},
        {"Command-Return", nullptr, Qt::Key_Return, Qt::ControlModifier, {}},
        {"another key", nullptr, Qt::Key_A, Qt::NoModifier, {}},
    };
    for (const Press& press : presses) {
        SCOPED_TRACE(press.what);
        pressed.clear();
        window->makeFirstResponder(const_cast<View*>(press.focused));
        if (press.key == Qt::Key_Space) {
            QTest::keyClick(qtWidget(*press.focused), press.key, press.modifiers);
        } else {
            QTest::keyClick(qtWidget(press.focused != nullptr ? *press.focused : content),
                            press.key, press.modifiers);
        }
        EXPECT_EQ(pressed, press.expected);
    }

    // A sheet's default answers for the window; the window's own is off meanwhile.
    pressed.clear();
    window->makeFirstResponder(nullptr);
    auto sheet = std::make_shared<TitledWindow>(platform::CGSize{200, 80});
    sheet->setContentView(button("Request", Button::returnKey));
    window->beginSheet(sheet);
    key(*sheet->contentView(), Qt::Key_Return);
    key(content, Qt::Key_Escape);
    EXPECT_EQ(pressed, std::vector<std::string>{"Request"});
    window->endSheet(*sheet);
    key(content, Qt::Key_Return);
    EXPECT_EQ(pressed, (std::vector<std::string>{"Request", "OK"}));

    // Drawn as the default: the accent colour's face; no key equivalent, a plain one again.
    const Image drawn = ok->render();
    const desktop_calls::RGBColor face = drawn.pixel(6, drawn.height() / 2);
    EXPECT_GT(face.blue, face.red + 0.3);
    ok->setKeyEquivalent("");
    const Image plain = ok->render();
    const desktop_calls::RGBColor plainFace = plain.pixel(6, plain.height() / 2);
    EXPECT_LT(std::abs(plainFace.blue - plainFace.red), 0.1);
    key(content, Qt::Key_Return);
    EXPECT_EQ(pressed.size(), 2u);
}

}  // namespace
}  // namespace zoral::ui
