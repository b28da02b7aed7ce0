#include "ui/system/status_item_painting.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/widgets/application.h"
#include "ui/widgets/color.h"
#include "ui/widgets/image_assets.h"
#include "ui/widgets/qt_image.h"
#include "ui/widgets/qt_painting.h"

namespace zoral::ui {

desktop_calls::RGBColor menuBarColour(AppearanceName appearance) {
    return isDark(appearance) ? desktop_calls::RGBColor{0.16, 0.16, 0.17, 1}
                              : desktop_calls::RGBColor{0.93, 0.93, 0.94, 1};
}

desktop_calls::RGBColor menuBarTextColour(AppearanceName appearance) {
    return isDark(appearance) ? desktop_calls::RGBColor{1, 1, 1, 0.88}
                              : desktop_calls::RGBColor{0, 0, 0, 0.85};
}

desktop_calls::RGBColor textColourOnPanel(const desktop_calls::RGBColor& panel) {
    // Each as it shows there, its alpha blended over the panel.
    const auto over = [&panel](const desktop_calls::RGBColor& text) {
        const auto mix = [&](double top, double bottom) {
            return top * text.alpha + bottom * (1 - text.alpha);
        };
        return desktop_calls::RGBColor{mix(text.red, panel.red), mix(text.green, panel.green),
                                       mix(text.blue, panel.blue), 1};
    };
    const desktop_calls::RGBColor dark = menuBarTextColour(AppearanceName::aqua);
    const desktop_calls::RGBColor light = menuBarTextColour(AppearanceName::darkAqua);
    return contrastRatio(over(dark), panel) >= contrastRatio(over(light), panel) ? dark : light;
}

namespace {

// The shape once in the colour, shifted by a pixel in each direction around its place.
void drawHalo(QPainter& painter, const QImage& shape, QPointF corner,
              desktop_calls::RGBColor colour, double scale) {
    QImage halo = shape;
    QPainter tint(&halo);
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(halo.rect(), toQColor(colour));
    tint.end();
    const double step = std::max(1.0, std::round(scale * 0.5));
    for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
        painter.drawImage(corner + QPointF(dx * step, dy * step), halo);
}

}  // namespace

Image renderStatusItem(desktop_calls::StatusItem& item, const StatusItemLook& look) {
    desktop_calls::StatusBarButton* button = item.button();
    if (button == nullptr || !item.isVisible() || look.thickness <= 0 || look.scale <= 0)
        return {};
    ensureApplication();
    const double width = item.length() >= 0 ? item.length() : look.thickness;
    const int pixelWidth = static_cast<int>(std::lround(width * look.scale));
    const int pixelHeight = static_cast<int>(std::lround(look.thickness * look.scale));
    if (pixelWidth <= 0 || pixelHeight <= 0)
        return {};
    QImage piece(pixelWidth, pixelHeight, QImage::Format_ARGB32_Premultiplied);
    piece.fill(look.drawsBar ? toQColor(menuBarColour(look.appearance)) : QColor(Qt::transparent));
    QPainter painter(&piece);
    painter.setRenderHint(QPainter::Antialiasing);
    if (look.highlighted) {
        const desktop_calls::RGBColor highlight = isDark(look.appearance)
                                                      ? desktop_calls::RGBColor{1, 1, 1, 0.2}
                                                      : desktop_calls::RGBColor{0, 0, 0, 0.1};
        const double inset = 2 * look.scale;
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(highlight));
        painter.drawRoundedRect(QRectF(0, inset, pixelWidth, pixelHeight - 2 * inset),
                                4 * look.scale, 4 * look.scale);
    }
    if (const auto name = button->image()) {
        const int side = static_cast<int>(std::lround(statusItemImageSize * look.scale));
        QImage shape = toQImage(renderImageAsset(*name, side, side));
        if (!shape.isNull()) {
            // A template: its alpha is the shape, the bar gives the colour.
            QPainter tint(&shape);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(shape.rect(), toQColor(look.panel ? textColourOnPanel(*look.panel)
                                                            : menuBarTextColour(look.appearance)));
            tint.end();
            painter.setOpacity(button->appearsDisabled() ? 0.5 : 1.0);
            const QPointF corner((pixelWidth - side) / 2.0, (pixelHeight - side) / 2.0);
            if (!look.drawsBar && !look.panel)
                drawHalo(painter, shape, corner, menuBarColour(look.appearance), look.scale);
            painter.drawImage(corner, shape);
        }
    }
    painter.end();
    return fromQImage(piece);
}

}  // namespace zoral::ui
