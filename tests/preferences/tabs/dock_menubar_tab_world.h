#pragma once

// A tab of gesture rows in a window of its own, on a desktop of the test's own; the user's hands
// on its modifier controls (the popover's key segments) and a reading of its rows.

#include <QPoint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/enum_table.h"
#include "preferences/widgets/gesture_view.h"
#include "preferences/widgets/mod_key_control.h"
#include "preferences/widgets/small_widgets.h"
#include "settings/action_user_type.h"
#include "settings/defaults.h"
#include "settings/modifier_flags.h"
#include "support/ui_world.h"
#include "support/widget_driver.h"
#include "tab_window.h"
#include "ui/widgets/image_assets.h"
#include "ui/widgets/stack_view.h"
#include "ui/widgets/titled_window.h"

namespace zoral::preferences::testing {

template <class Tab>
class GestureTabWorldTest : public ui::testing::UiWorldTest {
protected:
    ~GestureTabWorldTest() override {
        if (window)
            window->close();
    }

    // Shows the window with the tab (made the first time, which loads the tab's view), which
    // makes the tab appear.
    void show() { showTab(window, tab); }
    void hide() { window->orderOut(); }

    // Opens the control's popover with a click and clicks the segments whose keys differ from
    // the target combination: first those to let go, then those to select; each click proposes
    // the selected keys to the control. Closes the popover again and answers the control's last
    // message ("" when it accepted the last combination).
    static std::string choose(ModKeyControl& picker, settings::ModifierFlags target) {
        ui::testing::click(picker, QPoint(4, 4));
        EXPECT_TRUE(picker.popover()->isShown());
        auto& segments = *picker.popoverController()->segmentedControl();
        const auto& keys = modifierKeys();
        for (const bool selecting : {false, true}) {
            for (std::size_t i = 0; i < keys.size(); ++i) {
                const bool wanted = target.contains(keys[i].flags);
                if (wanted == selecting && segments.isSelected(i) != wanted)
                    ui::testing::click(segments, QPoint(static_cast<int>(42 * i + 20), 10));
            }
        }
        std::string answer = message(picker);
        picker.popover()->close();
        return answer;
    }
    // The control's answer to the last combination proposed in its popover: "" when accepted.
    static std::string message(const ModKeyControl& picker) {
        const auto& field = *picker.popoverController()->textField();
        return field.isHidden() ? "" : field.stringValue();
    }
    // The segments the control's popover offers, by key: whether each is enabled.
    static std::vector<bool> enabledSegments(ModKeyControl& picker) {
        ui::testing::click(picker, QPoint(4, 4));
        const auto& segments = *picker.popoverController()->segmentedControl();
        std::vector<bool> enabled;
        for (std::size_t i = 0; i < segments.segmentCount(); ++i)
            enabled.push_back(segments.isEnabled(i));
        picker.popover()->close();
        return enabled;
    }

    // One choice in a modifier control: the message it answers and what the setting holds then.
    struct Choice {
        const char* what;
        settings::ModifierFlags chosen;
        const char* message;  // "" when accepted
        settings::ModifierFlags stored;
    };
    // Each choice starts from the setting's value as the test left it, shown anew as the tab
    // appears again.
    void expectChoices(ModKeyControl& picker,
                       const settings::Defaults::Key<settings::ModifierFlags>& key,
                       const std::vector<Choice>& choices) {
        const settings::ModifierFlags start = settings::Defaults::readValue(key);
        for (const Choice& choice : choices) {
            SCOPED_TRACE(choice.what);
            settings::Defaults::writeValue(key, start);
            hide();
            show();
            EXPECT_EQ(choose(picker, choice.chosen), choice.message);
            EXPECT_EQ(settings::Defaults::readValue(key), choice.stored);
            EXPECT_EQ(picker.flags, choice.stored);
        }
    }

    static std::vector<std::shared_ptr<GestureView>> rows(const ui::StackView& stack) {
        std::vector<std::shared_ptr<GestureView>> found;
        for (const auto& view : stack.arrangedSubviews()) {
            if (auto row = std::dynamic_pointer_cast<GestureView>(view))
                found.push_back(std::move(row));
        }
        return found;
    }

    std::shared_ptr<Tab> tab = std::make_shared<Tab>();
    std::shared_ptr<ui::TitledWindow> window;
};

// The tint of a kind's rows: quitting and closing red, minimising and unminimising yellow, full
// screen green, the rest the program's own colour.
inline const ui::Color& tintOf(settings::ActionUserType kind) {
    using enum settings::ActionUserType;
    switch (kind) {
        case windowQuit:
        case windowClose:
        case appQuit:
            return GestureTint::close();
        case windowMinimize:
        case appMinimize:
        case appUnminimize:
        case menubarMinimize:
        case menubarUnminimize:
            return GestureTint::minimize();
        case windowFullscreen:
        case screensFullscreen:
            return GestureTint::fullscreen();
        default:
            return GestureTint::zoral();
    }
}

// The tool tips of the images in a strip, left to right.
inline std::vector<std::string> imageTips(const ui::StackView& strip) {
    std::vector<std::string> tips;
    for (const auto& image : strip.arrangedSubviews())
        tips.push_back(image->toolTip());
    return tips;
}

// The row is whole: its kind's tint, a title (or the centring pop-up), one of the program's icons,
// a description with a tool tip, and its gestures as one full strip or as a primary and a
// secondary strip, none of them empty.
inline void expectWholeRow(const GestureView& row) {
    EXPECT_EQ(row.tint(), tintOf(row.action()));
    if (row.titleView())
        EXPECT_FALSE(row.titleView()->stringValue().empty());
    else
        EXPECT_NE(row.popUpButton(), nullptr);
    EXPECT_TRUE(ui::hasImageAsset(row.imageView()->imageName())) << row.imageView()->imageName();
    EXPECT_FALSE(row.infoView()->stringValue().empty());
    EXPECT_FALSE(row.infoView()->toolTip().empty());
    if (!row.gestureFullView()->isHidden()) {
        EXPECT_TRUE(row.gesturePrimaryView()->isHidden());
        EXPECT_TRUE(row.gestureSecondaryView()->isHidden());
        EXPECT_FALSE(imageTips(*row.gestureFullView()).empty());
    } else {
        EXPECT_FALSE(row.gesturePrimaryView()->isHidden());
        EXPECT_FALSE(row.gestureSecondaryView()->isHidden());
        EXPECT_FALSE(imageTips(*row.gesturePrimaryView()).empty());
        EXPECT_FALSE(imageTips(*row.gestureSecondaryView()).empty());
    }
}

// The rows are of these kinds, in this order, and each is whole.
inline void expectRows(const std::vector<std::shared_ptr<GestureView>>& rows,
                       const std::vector<settings::ActionUserType>& kinds) {
    ASSERT_EQ(rows.size(), kinds.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(platform::caseName(kinds[i]));
        EXPECT_EQ(rows[i]->action(), kinds[i]);
        expectWholeRow(*rows[i]);
    }
}

// A click on each row's header (where the user clicks it, in the tab's layout) switches the row's
// kind in "actions", and the row fades or comes back; a second click undoes it.
inline void expectHeadersToggleTheirKinds(const std::vector<std::shared_ptr<GestureView>>& rows) {
    for (const auto& row : rows) {
        SCOPED_TRACE(row->titleView()->stringValue());
        const auto enabled = [&] {
            return settings::Defaults::readValue(settings::Defaults::Keys::actions())
                .contains(row->action());
        };
        const bool before = enabled();
        for (const bool expected : {!before, before}) {
            ui::testing::click(*row->headerView(), QPoint(8, 8));
            EXPECT_EQ(enabled(), expected);
            EXPECT_EQ(row->alphaValue(), expected ? 1.0 : 0.4);
            EXPECT_EQ(row->headerView()->toolTip(), expected ? "Enabled" : "Disabled");
        }
    }
}

}  // namespace zoral::preferences::testing
