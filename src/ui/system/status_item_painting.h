#pragma once

// The program's status item as the menu bar draws it: a piece of the bar as wide as the item and
// as high as the bar is thick, with the button's image in the middle at the size of menu-bar
// icons. The image is a template: only its shape counts, drawn in the colour of the bar's text for
// the appearance (dark on a light bar, light on a dark one), at half strength while the button
// appears disabled; while the item's menu is open the bar highlights the item behind it.

#include <optional>

#include "desktop_calls/status_bar.h"
#include "ui/toolkit/appearance.h"
#include "ui/widgets/image.h"

namespace zoral::ui {

// The size at which the bar draws an item's image, in points.
inline constexpr double statusItemImageSize = 18;

struct StatusItemLook {
    AppearanceName appearance = AppearanceName::aqua;
    // The bar's thickness, in points.
    double thickness = 24;
    bool highlighted = false;
    // Pixels per point.
    double scale = 2;
    // False for a tray, whose panel has a colour of its own: the piece is then transparent around
    // the image. While the panel's colour is not known, the image carries a thin halo of the bar's
    // colour so that it stands out on a light panel and a dark one alike.
    bool drawsBar = true;
    // The colour of the panel the piece lies on, once known: the image then takes the colour that
    // stands out on it, whatever the appearance, and no halo.
    std::optional<desktop_calls::RGBColor> panel;
};

// The item's piece of the bar; an empty image for an item out of the bar or without a button.
Image renderStatusItem(desktop_calls::StatusItem& item, const StatusItemLook& look);

// The colours of the bar and of its text in the appearance.
desktop_calls::RGBColor menuBarColour(AppearanceName appearance);
desktop_calls::RGBColor menuBarTextColour(AppearanceName appearance);
// The text colour of the two bars' that stands out more on the panel.
desktop_calls::RGBColor textColourOnPanel(const desktop_calls::RGBColor& panel);

}  // namespace zoral::ui
