// The preferences window, its popovers, its sheet, a pop-up menu and a tooltip in the light and the
// dark appearance, at start and after a change while they are shown, measured in their pixels:
// every surface and every control takes the appearance's side (light or dark), and every text
// stands at least 4.5:1 against what it is drawn on. Named among the screenshots, so that the run
// under a real X server takes it too.

#include <QApplication>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "preferences_world.h"
#include "sim/displays.h"
#include "support/contrast.h"
#include "support/screenshots.h"
#include "ui/widgets/pop_up_button.h"
#include "ui/widgets/qt_image.h"
#include "ui/widgets/qt_view.h"
#include "ui/widgets/segmented_control.h"

namespace zoral::preferences {
namespace {

using ui::testing::Legibility;
using ui::testing::luminance;
using ui::testing::measureLegibility;

struct AppearanceCase {
    const char* name;
    bool darkAtStart;
    // Changed to this while the surface is shown; none keeps the start's.
    std::optional<bool> darkWhileShown;

    bool dark() const { return darkWhileShown.value_or(darkAtStart); }
};

void PrintTo(const AppearanceCase& appearance, std::ostream* out) {
    *out << appearance.name;
}

void setDark(bool dark) {
    sim::setInterfaceStyle(dark ? std::optional<std::string>("Dark") : std::nullopt);
}

// What is drawn on a surface and must be read: labels and the titles of controls.
bool showsText(const ui::View& view) {
    if (const auto* field = dynamic_cast<const ui::TextField*>(&view))
        return !field->stringValue().empty();
    if (const auto* button = dynamic_cast<const ui::Button*>(&view))
        return !button->title().empty();
    return dynamic_cast<const ui::PopUpButton*>(&view) != nullptr;
}

// The views with text that a reader sees: shown, not dimmed (the look of a turned-off part, which
// need not stand out) and not scrolled out of sight.
void collectTextViews(const ui::View& root, std::vector<const ui::View*>& found) {
    const QWidget& widget = *ui::qtWidget(root);
    if (root.isHidden() || !widget.isVisible() || root.alphaValue() < 1)
        return;
    if (showsText(root) && !widget.visibleRegion().isEmpty())
        found.push_back(&root);
    for (const auto& subview : root.subviews())
        collectTextViews(*subview, found);
}

const ui::View* firstWithToolTip(const ui::View& root) {
    if (root.isHidden() || !ui::qtWidget(root)->isVisible())
        return nullptr;
    if (!root.toolTip().empty())
        return &root;
    for (const auto& subview : root.subviews()) {
        if (const ui::View* found = firstWithToolTip(*subview))
            return found;
    }
    return nullptr;
}

const ui::View* firstPopUp(const ui::View& root) {
    if (root.isHidden() || !ui::qtWidget(root)->isVisible())
        return nullptr;
    if (dynamic_cast<const ui::PopUpButton*>(&root) != nullptr)
        return &root;
    for (const auto& subview : root.subviews()) {
        if (const ui::View* found = firstPopUp(*subview))
            return found;
    }
    return nullptr;
}

// The toolkit's window of the class on screen (a tooltip, a pop-up's menu); fails the test when
// there is none.
QWidget* shownTopLevel(const char* className) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->inherits(className))
            return top;
    }
    ADD_FAILURE() << "no " << className << " on screen";
    return nullptr;
}

// On the appearance's side: a dark colour in the dark appearance, a light one in the light.
::testing::AssertionResult onSide(const desktop_calls::RGBColor& colour, bool dark) {
    const double value = luminance(colour);
    if (dark ? value < 0.1 : value > 0.4)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "luminance " << value << " in the " << (dark ? "dark" : "light") << " appearance";
}

class AppearanceTest : public testing::PreferencesWorldTest,
                       public ::testing::WithParamInterface<AppearanceCase> {
protected:
    // A surface as shown: its top-level widget and the views whose text is read.
    struct Shown {
        QWidget* top = nullptr;
        const ui::View* root = nullptr;
    };
    struct Surface {
        std::string name;
        std::function<Shown()> show;
        std::function<void()> hide = [] {};
    };

    Shown windowShown() {
        return {ui::qtWidget(*window().contentView())->window(), &*window().contentView()};
    }

    Shown popoverShown() {
        turn();
        EXPECT_TRUE(popover() && popover()->isShown());
        if (!popover() || !popover()->isShown())
            return {};
        return {popover()->widget(), &*popover()->contentViewController()->view()};
    }

    std::vector<Surface> surfaces() {
        std::vector<Surface> all;
        const char* const tabs[] = {"general", "windows",  "snapping", "apps",
                                    "menubar", "advanced", "about"};
        for (int row = 0; row < 7; ++row) {
            all.push_back({std::string("tab-") + tabs[row], [this, row] {
                               clickRow(row);
                               return windowShown();
                           }});
        }
        // The Welcome popover's steps, one after the other in the same popover.
        for (int step = 1; step <= 8; ++step) {
            all.push_back({"welcome-" + std::to_string(step),
                           [this, step] {
                               if (step == 1)
                                   controller->showWelcome([] {});
                               else
                                   clickButton(*popover()->contentViewController()->view(), "Next");
                               return popoverShown();
                           },
                           [this, step] {
                               if (step == 8 && popover())
                                   popover()->close();
                           }});
        }
        all.push_back({"whats-new",
                       [this] {
                           controller->showWhatsNew([] {});
                           return popoverShown();
                       },
                       [this] {
                           if (popover())
                               popover()->close();
                       }});
        all.push_back({"accessibility-sheet",
                       [this] {
                           world->setTrusted(false);
                           scheduler().advance(desktop::AXAccess::recheckDelay);
                           controller->requireAccessibility([] {});
                           return Shown{ui::qtWidget(*window().contentView())->window(),
                                        &*window().attachedSheet()->contentView()};
                       },
                       [this] {
                           world->setTrusted(true);
                           scheduler().advance(desktop::AXAccess::recheckDelay);
                           if (const auto sheet = window().attachedSheet())
                               window().endSheet(*sheet);
                       }});
        // The menu of the first pop-up button, as a click opens it.
        all.push_back({"pop-up-menu",
                       [this] {
                           clickRow(2);
                           const ui::View* button = firstPopUp(*window().contentView());
                           EXPECT_NE(button, nullptr);
                           if (button == nullptr)
                               return Shown{};
                           QTest::mouseClick(ui::qtWidget(*button), Qt::LeftButton);
                           return Shown{shownTopLevel("QComboBoxPrivateContainer"), nullptr};
                       },
                       [] {
                           if (QWidget* menu = shownTopLevel("QComboBoxPrivateContainer"))
                               QTest::keyClick(menu, Qt::Key_Escape);
                       }});
        // The tooltip of the first view that has one, as the pointer resting on it asks for it.
        all.push_back({"tooltip",
                       [this] {
                           clickRow(1);
                           const ui::View* tipped = firstWithToolTip(*window().contentView());
                           EXPECT_NE(tipped, nullptr);
                           if (tipped == nullptr)
                               return Shown{};
                           QWidget* widget = ui::qtWidget(*tipped);
                           QHelpEvent help(QEvent::ToolTip, QPoint(2, 2),
                                           widget->mapToGlobal(QPoint(2, 2)));
                           QCoreApplication::sendEvent(widget, &help);
                           return Shown{shownTopLevel("QTipLabel"), nullptr};
                       },
                       [] { QToolTip::hideText(); }});
        return all;
    }

    void check(const Shown& shown, const std::string& name) {
        const bool dark = GetParam().dark();
        ui::flushLayout();
        const ui::Image image = ui::fromQImage(shown.top->grab().toImage());
        ui::testing::saveScreenshot(image, "screenshots",
                                    std::string("appearance-") + GetParam().name + "-" + name);
        const QRect all(0, 0, image.width(), image.height());
        EXPECT_TRUE(onSide(ui::testing::commonestColour(image, all), dark))
            << "the surface's background";
        if (shown.root == nullptr) {
            const Legibility whole = measureLegibility(image, all.adjusted(2, 2, -2, -2));
            EXPECT_GE(whole.contrast, 4.5) << whole;
            return;
        }
        std::vector<const ui::View*> texts;
        collectTextViews(*shown.root, texts);
        EXPECT_FALSE(texts.empty());
        for (const ui::View* view : texts) {
            const QWidget& widget = *ui::qtWidget(*view);
            // Inside a push button's bezel: the title on the button's face.
            const bool push = dynamic_cast<const ui::PopUpButton*>(view) != nullptr ||
                              widget.inherits("QPushButton");
            const Legibility measured = measureLegibility(image, widget, push ? 3 : 0);
            const QPoint at = widget.mapTo(widget.window(), QPoint(0, 0));
            std::string what = std::string(widget.metaObject()->className()) + " at " +
                               std::to_string(at.x()) + "," + std::to_string(at.y());
            if (const auto* field = dynamic_cast<const ui::TextField*>(view))
                what += " \"" + field->stringValue() + "\"";
            else if (const auto* button = dynamic_cast<const ui::Button*>(view))
                what += " \"" + button->title() + "\"";
            // A default button's face is the accent colour in either appearance.
            const auto* button = dynamic_cast<const ui::Button*>(view);
            if (button == nullptr || !button->isDefaultButton()) {
                EXPECT_TRUE(onSide(measured.background, dark)) << what << ": " << measured;
            }
            // The toolkit's exception: the text of a control that is turned off.
            if (widget.isEnabled()) {
                EXPECT_GE(measured.contrast, 4.5) << what << ": " << measured;
            }
        }
    }
};

TEST_P(AppearanceTest, EverySurfaceTakesTheAppearanceAndItsTextStandsOut) {
    const AppearanceCase& appearance = GetParam();
    setDark(appearance.darkAtStart);
    open();
    turn();
    for (const Surface& surface : surfaces()) {
        SCOPED_TRACE(surface.name);
        setDark(appearance.darkAtStart);
        turn();
        const Shown shown = surface.show();
        if (shown.top == nullptr) {
            surface.hide();
            continue;
        }
        if (appearance.darkWhileShown) {
            setDark(*appearance.darkWhileShown);
            turn();
        }
        check(shown, surface.name);
        surface.hide();
        turn();
    }
}

INSTANTIATE_TEST_SUITE_P(PreferencesScreenshots, AppearanceTest,
                         ::testing::Values(AppearanceCase{"light", false, std::nullopt},
                                           AppearanceCase{"dark", true, std::nullopt},
                                           AppearanceCase{"to-dark", false, true},
                                           AppearanceCase{"to-light", true, false}),
                         [](const ::testing::TestParamInfo<AppearanceCase>& param) {
                             std::string name = param.param.name;
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
}  // namespace zoral::preferences
