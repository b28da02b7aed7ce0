// Alerts on a screen: a sheet on the program's window (or a window of their own), their buttons
// right to left with the first the default, answered by a click, Return or Escape, in the light
// and the dark appearance.

#include "ui/widgets/alert_window.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/displays.h"
#include "support/screenshots.h"
#include "support/ui_world.h"
#include "support/widget_driver.h"
#include "ui/widgets/event_pump.h"
#include "ui/widgets/text_field.h"

namespace zoral::ui {
namespace {

class AlertWindowsTest : public testing::UiWorldTest {
protected:
    AlertWindowsTest() {
        window->setContentView(TextField::label("The preferences"));
        window->makeKeyAndOrderFront();
        alert.messageText = "Are you sure?";
        alert.informativeText = "Remove all Zoral settings and restart the app.";
        alert.addButtonWithTitle("Confirm");
        alert.addButtonWithTitle("Cancel");
        alert.alertStyle = desktop_calls::AlertStyle::critical;
    }

    // Shows the alert as a sheet on the window; the presses it gets go to `pressed`.
    std::uint64_t presentSheet() {
        return screen.present(alert, window->windowNumber(),
                              [this](std::size_t button) { pressed.push_back(button); });
    }

    void setDark(bool dark) {
        sim::setInterfaceStyle(dark ? std::optional<std::string>("Dark") : std::nullopt);
        scheduler().runUntilIdle();
        processToolkitEvents();
    }

    std::shared_ptr<TitledWindow> window =
        std::make_shared<TitledWindow>(platform::CGSize{640, 420});
    desktop_calls::Alert alert;
    AlertWindows screen;
    std::vector<std::size_t> pressed;
};

// The sheet shows the buttons right to left in the order added, the first drawn as the default;
// a click, Return (or Enter) and Escape (the Cancel button's key) answer it, and the answer takes
// it off the window.
TEST_F(AlertWindowsTest, TheSheetsButtonsAnswerToClicksReturnAndEscape) {
    struct Way {
        const char* what;
        std::optional<Qt::Key> key;
        std::size_t clicked;
        std::size_t answer;
    };
    const Way ways[] = {
        {"Return", Qt::Key_Return, 0, 0},          {"Enter", Qt::Key_Enter, 0, 0},
        {"Escape", Qt::Key_Escape, 0, 1},          {"a click on Confirm", std::nullopt, 0, 0},
        {"a click on Cancel", std::nullopt, 1, 1},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        pressed.clear();
        const std::uint64_t shown = presentSheet();
        const auto panel = screen.panel(shown);
        ASSERT_TRUE(panel);
        ASSERT_EQ(window->attachedSheet(), panel->window);
        ASSERT_EQ(panel->buttons.size(), 2u);
        const auto& confirm = *panel->buttons[0];
        const auto& cancel = *panel->buttons[1];
        EXPECT_TRUE(confirm.isDefaultButton());
        EXPECT_FALSE(cancel.isDefaultButton());
        panel->window->contentView()->layoutSubtreeIfNeeded();
        EXPECT_GT(qtWidget(confirm)->mapTo(qtWidget(confirm)->window(), QPoint()).x(),
                  qtWidget(cancel)->mapTo(qtWidget(cancel)->window(), QPoint()).x())
            << "the first button at the right";

        if (way.key)
            testing::key(*panel->window->contentView(), *way.key);
        else
            testing::click(*panel->buttons[way.clicked]);
        EXPECT_EQ(pressed, std::vector<std::size_t>{way.answer});
        EXPECT_EQ(window->attachedSheet(), nullptr);
        EXPECT_FALSE(screen.panel(shown));
        scheduler().runUntilIdle();
    }
}

// Keys that are no button's, and an alert without a Cancel button, leave the sheet up; an alert
// answered another way leaves the window without a press.
TEST_F(AlertWindowsTest, OtherKeysLeaveTheSheetAndADismissalAnswersNothing) {
    desktop_calls::Alert plain;
    plain.messageText = "The shortcut is used by the system";
    const std::uint64_t shown = screen.present(plain, window->windowNumber(),
                                               [this](std::size_t b) { pressed.push_back(b); });
    const auto panel = screen.panel(shown);
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->buttons.size(), 1u);
    EXPECT_EQ(panel->buttons[0]->title(), "OK");
    for (const auto key : {Qt::Key_Escape, Qt::Key_A, Qt::Key_Tab})
        testing::key(*panel->window->contentView(), key);
    testing::key(*panel->window->contentView(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(pressed.empty());
    EXPECT_EQ(window->attachedSheet(), panel->window);

    screen.dismiss(shown);
    EXPECT_EQ(window->attachedSheet(), nullptr);
    EXPECT_TRUE(pressed.empty());
    screen.dismiss(shown);
}

// Without a window to be a sheet on (none given, or one that is gone), the alert is a window of
// its own in the middle of the display, answered the same way.
TEST_F(AlertWindowsTest, WithoutItsWindowTheAlertIsAWindowOfItsOwn) {
    for (const std::optional<desktop_calls::WindowNumber> on :
         {std::optional<desktop_calls::WindowNumber>{},
          std::optional<desktop_calls::WindowNumber>{424242}}) {
        pressed.clear();
        const std::uint64_t shown =
            screen.present(alert, on, [this](std::size_t b) { pressed.push_back(b); });
        const auto panel = screen.panel(shown);
        ASSERT_TRUE(panel);
        EXPECT_EQ(window->attachedSheet(), nullptr);
        EXPECT_TRUE(panel->window->isVisible());
        const platform::CGRect frame = panel->window->frame();
        EXPECT_NEAR(frame.midX(), 720, 1);
        testing::key(*panel->window->contentView(), Qt::Key_Escape);
        EXPECT_EQ(pressed, std::vector<std::size_t>{1});
        EXPECT_FALSE(panel->window->isVisible());
        scheduler().runUntilIdle();
    }
}

// The sheet in either appearance: the window's background, the texts legible, the default button
// in the accent colour with its title standing out.
TEST_F(AlertWindowsTest, TheSheetTakesTheAppearance) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        setDark(dark);
        const std::uint64_t shown = presentSheet();
        const auto panel = screen.panel(shown);
        ASSERT_TRUE(panel);
        testing::expectNothingClippedOrOverlapping(*panel->window->contentView());
        const Image image = window->render();
        testing::saveScreenshot(image, "screenshots",
                                std::string("alert-sheet-") + (dark ? "dark" : "light"));
        const Image confirm = panel->buttons[0]->render();
        const desktop_calls::RGBColor face = confirm.pixel(6, confirm.height() / 2);
        EXPECT_GT(face.blue, face.red + 0.3) << "the accent colour's face";
        const Image cancel = panel->buttons[1]->render();
        const desktop_calls::RGBColor plain = cancel.pixel(6, cancel.height() / 2);
        EXPECT_LT(std::abs(plain.blue - plain.red), 0.1) << "a plain face";
        screen.dismiss(shown);
        scheduler().runUntilIdle();
    }
    setDark(false);
}

}  // namespace
}  // namespace zoral::ui
