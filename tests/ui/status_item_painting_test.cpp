// The status item as the menu bar draws it: its template image in the bar's text colour for the
// appearance, dimmed while it appears disabled, nothing while it is out of the bar; screenshots of
// both icons on light and dark bars; and the tray adapter's clicks, which pass the program's local
// monitors first as the status bar's presses do.

#include "ui/system/status_item_painting.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop_calls/local_events.h"
#include "desktop_calls/status_bar.h"
#include "support/ui_world.h"
#include "ui/system/system_tray.h"
#include "ui/widgets/color.h"
#include "ui/widgets/image_assets.h"

namespace zoral::ui {
namespace {

using desktop_calls::NSEvent;
using desktop_calls::NSEventType;

class StatusItemPaintingTest : public testing::UiWorldTest {
protected:
    std::shared_ptr<desktop_calls::StatusItem> item =
        desktop_calls::StatusBar::system().statusItemWithLength(
            desktop_calls::squareStatusItemLength);
};

// The darkest and the lightest opaque-enough pixel of the image, by their red channel.
std::pair<double, double> extremes(const Image& image) {
    double darkest = 1;
    double lightest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const auto colour = image.pixel(x, y);
            darkest = std::min(darkest, colour.red);
            lightest = std::max(lightest, colour.red);
        }
    }
    return {darkest, lightest};
}

TEST_F(StatusItemPaintingTest, TheIconTakesTheBarsTextColourAndDimsWhenItAppearsDisabled) {
    ASSERT_TRUE(hasImageAsset("MenuBarIcon"));
    ASSERT_TRUE(hasImageAsset("MenuBarIconError"));
    item->button()->setImage("MenuBarIcon");
    const StatusItemLook light{.appearance = AppearanceName::aqua, .thickness = 24, .scale = 2};
    const StatusItemLook dark{.appearance = AppearanceName::darkAqua, .thickness = 24, .scale = 2};

    const Image onLight = renderStatusItem(*item, light);
    ASSERT_EQ(onLight.width(), 48);
    ASSERT_EQ(onLight.height(), 48);
    EXPECT_TRUE(testing::sameColour(onLight.pixel(0, 0), menuBarColour(AppearanceName::aqua)));
    EXPECT_LT(extremes(onLight).first, 0.3) << "dark strokes on a light bar";
    const Image onDark = renderStatusItem(*item, dark);
    EXPECT_TRUE(testing::sameColour(onDark.pixel(0, 0), menuBarColour(AppearanceName::darkAqua)));
    EXPECT_GT(extremes(onDark).second, 0.8) << "light strokes on a dark bar";

    item->button()->setAppearsDisabled(true);
    EXPECT_GT(extremes(renderStatusItem(*item, light)).first, 0.35);
    item->button()->setAppearsDisabled(false);

    item->button()->setImage("MenuBarIconError");
    const Image error = renderStatusItem(*item, light);
    EXPECT_NE(error.data(), onLight.data());

    item->setVisible(false);
    EXPECT_TRUE(renderStatusItem(*item, light).isEmpty());
}

// A tray's panel has a colour of its own: the tray's icon is transparent around its image, and the
// image stands out on a light panel and a dark one in either appearance.
TEST_F(StatusItemPaintingTest, ATraysIconCarriesNoPieceOfTheBar) {
    item->button()->setImage("MenuBarIcon");
    for (const auto appearance : {AppearanceName::aqua, AppearanceName::darkAqua}) {
        const Image icon = renderStatusItem(
            *item, {.appearance = appearance, .thickness = 24, .scale = 2, .drawsBar = false});
        ASSERT_EQ(icon.width(), 48);
        EXPECT_EQ(icon.pixel(0, 0).alpha, 0.0) << "no square around the image";
        EXPECT_EQ(icon.pixel(47, 47).alpha, 0.0);
        double darkest = 1;
        double lightest = 0;
        for (int y = 0; y < icon.height(); ++y) {
            for (int x = 0; x < icon.width(); ++x) {
                const auto colour = icon.pixel(x, y);
                if (colour.alpha < 0.9)
                    continue;
                darkest = std::min(darkest, colour.red);
                lightest = std::max(lightest, colour.red);
            }
        }
        EXPECT_LT(darkest, 0.3) << "dark strokes for a light panel";
        EXPECT_GT(lightest, 0.8) << "light strokes for a dark panel";
    }
}

// Once the tray's panel is known, the icon takes the colour that stands out on it, in either
// appearance of the system: the panel is the tray's, not the menu bar's.
TEST_F(StatusItemPaintingTest, ATraysIconStandsOutOnItsPanelWhateverTheAppearance) {
    item->button()->setImage("MenuBarIcon");
    // White, a light panel, grey, the dark bar's colour and black.
    const desktop_calls::RGBColor panels[] = {{1, 1, 1, 1},
                                              {0.86, 0.86, 0.86, 1},
                                              {0.47, 0.47, 0.47, 1},
                                              {0.16, 0.16, 0.17, 1},
                                              {0, 0, 0, 1}};
    for (const auto appearance : {AppearanceName::aqua, AppearanceName::darkAqua}) {
        for (const desktop_calls::RGBColor& panel : panels) {
            SCOPED_TRACE(std::string(isDark(appearance) ? "dark" : "light") + " on " +
                         std::to_string(panel.red));
            const Image icon = renderStatusItem(*item, {.appearance = appearance,
                                                        .thickness = 24,
                                                        .scale = 2,
                                                        .drawsBar = false,
                                                        .panel = panel});
            EXPECT_EQ(icon.pixel(0, 0).alpha, 0.0) << "the panel shows around the image";
            // The image as the panel shows it: its most distinct pixel.
            double best = 0;
            for (int y = 0; y < icon.height(); ++y) {
                for (int x = 0; x < icon.width(); ++x) {
                    const desktop_calls::RGBColor colour = icon.pixel(x, y);
                    const auto over = [&](double top, double bottom) {
                        return top * colour.alpha + bottom * (1 - colour.alpha);
                    };
                    best = std::max(best, contrastRatio({over(colour.red, panel.red),
                                                         over(colour.green, panel.green),
                                                         over(colour.blue, panel.blue), 1},
                                                        panel));
                }
            }
            EXPECT_GE(best, 3);
        }
    }
}

TEST_F(StatusItemPaintingTest, ScreenshotsOfBothIconsOnLightAndDarkBars) {
    int column = 0;
    for (const auto appearance : {AppearanceName::aqua, AppearanceName::darkAqua}) {
        for (const char* icon : {"MenuBarIcon", "MenuBarIconError"}) {
            item->button()->setImage(icon);
            for (const bool highlighted : {false, true}) {
                const Image shot = renderStatusItem(
                    *item, {.appearance = appearance, .highlighted = highlighted, .scale = 4});
                ASSERT_FALSE(shot.isEmpty());
                const std::string file = std::string("status_item_") + icon + "_" +
                                         (isDark(appearance) ? "dark" : "light") +
                                         (highlighted ? "_open" : "") + ".png";
                ASSERT_TRUE(shot.savePng(file)) << file;
                ++column;
            }
        }
    }
    EXPECT_EQ(column, 8);
}

// Offscreen there is no tray; the adapter's clicks still go the status bar's way.
TEST_F(StatusItemPaintingTest, TheTraysClicksPassTheMonitorsBeforeTheMenuOpens) {
    EXPECT_FALSE(SystemTray::isAvailable());
    struct Delegate : desktop_calls::MenuDelegate {
        void menuWillOpen(desktop_calls::Menu&) override { ++told; }
        int told = 0;
    };
    const auto delegate = std::make_shared<Delegate>();
    auto menu = std::make_shared<desktop_calls::Menu>(
        "Zoral", std::vector{desktop_calls::MenuItem::make("Quit Zoral", "q")});
    menu->delegate = delegate;
    item->setMenu(menu);
    std::vector<NSEvent> seen;
    const auto monitor = desktop_calls::addLocalMonitorForEvents(
        desktop_calls::eventMaskFromType(NSEventType::leftMouseUp) |
            desktop_calls::eventMaskFromType(NSEventType::rightMouseDown),
        [&](const NSEvent& event) -> std::optional<NSEvent> {
            seen.push_back(event);
            if (event.type == NSEventType::rightMouseDown)
                return std::nullopt;
            return event;
        });

    SystemTray tray(item);
    EXPECT_FALSE(tray.click(desktop_calls::CGMouseButton::right));
    EXPECT_EQ(delegate->told, 0);
    EXPECT_FALSE(tray.isMenuOpen());
    EXPECT_TRUE(tray.click(desktop_calls::CGMouseButton::left));
    EXPECT_EQ(delegate->told, 1);
    EXPECT_TRUE(tray.isMenuOpen());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].type, NSEventType::rightMouseDown);
    EXPECT_EQ(seen[1].type, NSEventType::leftMouseUp);
    EXPECT_EQ(seen[1].window, item->button()->window());
}

}  // namespace
}  // namespace zoral::ui
