#include "ui/widgets/qt_control_style.h"

#include <QApplication>
#include <QEvent>
#include <QFocusFrame>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QSlider>
#include <QStyleFactory>
#include <QStyleOption>
#include <QStylePainter>
#include <algorithm>
#include <string_view>

#include "ui/widgets/color.h"
#include "ui/widgets/qt_painting.h"

namespace zoral::ui {

namespace {

// The ring's width and the room it leaves to the control's edge.
constexpr int ringWidth = 2;
constexpr int ringGap = 1;
constexpr double ringRadius = 4;

// The appearance a palette shows: dark when its window is.
AppearanceName appearanceOf(const QPalette& palette) {
    return palette.color(QPalette::Window).lightnessF() < 0.5 ? AppearanceName::darkAqua
                                                              : AppearanceName::aqua;
}

QColor shadeOf(std::string_view name, const QPalette& palette) {
    const Color colour = Color::named(name).value_or(Color(SystemColor::label));
    return toQColor(colour.resolved(appearanceOf(palette)));
}

QColor ringColour(const QPalette& palette) {
    const QColor accent = palette.color(QPalette::Active, QPalette::Highlight);
    if (contrastRatio(fromQColor(accent), fromQColor(palette.color(QPalette::Window))) >= 3)
        return accent;
    return shadeOf("KeyboardFocus", palette);
}

QColor edgeColour(const QPalette& palette) {
    return shadeOf("ControlEdge", palette);
}

// A checkbox's box as the toolkit's style draws it (a small square on the field's colour, a
// check mark or a dash in the text's colour), with its edge in the edge colour.
void drawCheckbox(const QStyleOptionButton& option, QPainter& painter) {
    const bool enabled = (option.state & QStyle::State_Enabled) != 0;
    QColor fill = option.palette.color(QPalette::Base);
    if ((option.state & QStyle::State_Sunken) != 0) {
        // Pressed: a fifth of the way to the text's colour.
        const QColor text = option.palette.color(QPalette::Text);
        fill = QColor::fromRgbF((fill.redF() * 4 + text.redF()) / 5,
                                (fill.greenF() * 4 + text.greenF()) / 5,
                                (fill.blueF() * 4 + text.blueF()) / 5);
    }
    const QRectF box = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(edgeColour(option.palette), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 2, 2);
    const QColor mark =
        option.palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Text);
    const double side = box.width();
    painter.setPen(
        QPen(mark, std::clamp(side * 0.14, 1.5, 3.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    if ((option.state & QStyle::State_NoChange) != 0) {
        painter.drawLine(QPointF(box.left() + side * 0.25, box.center().y()),
                         QPointF(box.right() - side * 0.25, box.center().y()));
    } else if ((option.state & QStyle::State_On) != 0) {
        const QPointF check[] = {{box.left() + side * 0.22, box.top() + side * 0.52},
                                 {box.left() + side * 0.42, box.top() + side * 0.72},
                                 {box.left() + side * 0.78, box.top() + side * 0.28}};
        painter.drawPolyline(check, 3);
    }
    painter.restore();
}

// A slider's tick marks: one line at each interval of the value under the middle of the handle
// there, below the groove, above it, or both.
void drawTickMarks(const QStyle& style, const QStyleOptionSlider& option, QPainter& painter,
                   const QWidget* widget) {
    const bool above = (option.tickPosition & QSlider::TicksAbove) != 0;
    const bool below = (option.tickPosition & QSlider::TicksBelow) != 0;
    if ((!above && !below) || option.orientation != Qt::Horizontal)
        return;
    const int handle = style.pixelMetric(QStyle::PM_SliderLength, &option, widget);
    const int length =
        std::max(3, style.pixelMetric(QStyle::PM_SliderTickmarkOffset, &option, widget) - 1);
    const int interval =
        std::max(1, option.tickInterval > 0 ? option.tickInterval : option.pageStep);
    const QRect& rect = option.rect;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(edgeColour(option.palette), 1));
    for (long value = option.minimum; value <= option.maximum + 0L; value += interval) {
        const int x =
            rect.x() + handle / 2 +
            QStyle::sliderPositionFromValue(option.minimum, option.maximum, static_cast<int>(value),
                                            rect.width() - handle, option.upsideDown);
        if (above)
            painter.drawLine(x, rect.top() + 1, x, rect.top() + length);
        if (below)
            painter.drawLine(x, rect.bottom() - length, x, rect.bottom() - 1);
    }
    painter.restore();
}

// A control's edge: a rounded line along its rectangle in the edge colour.
void drawEdge(const QStyleOption& option, QPainter& painter) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(edgeColour(option.palette), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    painter.restore();
}

// The colour a part of the way from one colour to another.
QColor mixed(const QColor& from, const QColor& to, double part) {
    return QColor::fromRgbF(
        static_cast<float>(from.redF() + (to.redF() - from.redF()) * part),
        static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * part),
        static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * part));
}

// A scroll bar's thumb: half way from the groove to the text, or farther where that stands less
// than 3:1 on the groove, so that a person sees where the page stands and what to drag.
QColor thumbColour(const QColor& groove, const QPalette& palette, bool pressed) {
    const QColor text = palette.color(QPalette::WindowText);
    double part = pressed ? 0.7 : 0.55;
    QColor thumb = mixed(groove, text, part);
    while (contrastRatio(fromQColor(thumb), fromQColor(groove)) < 3 && part < 1) {
        part = std::min(1.0, part + 0.05);
        thumb = mixed(groove, text, part);
    }
    return thumb;
}

// A scroll bar: a groove a shade off the window's colour, a rounded thumb that stands out on it,
// and the two arrows in the thumb's colour.
void drawScrollBar(const QStyle& style, const QStyleOptionSlider& option, QPainter& painter,
                   const QWidget* widget) {
    const QColor window = option.palette.color(QPalette::Window);
    const QColor groove = mixed(window, option.palette.color(QPalette::WindowText), 0.04);
    const bool horizontal = option.orientation == Qt::Horizontal;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(option.rect, groove);
    // The line between the page and the groove.
    painter.setPen(QPen(mixed(window, option.palette.color(QPalette::WindowText), 0.12), 1));
    const QRectF whole = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (horizontal)
        painter.drawLine(whole.topLeft(), whole.topRight());
    else
        painter.drawLine(whole.topLeft(), whole.bottomLeft());
    const bool pressed = (option.activeSubControls & QStyle::SC_ScrollBarSlider) != 0 &&
                         (option.state & QStyle::State_Sunken) != 0;
    const QColor thumb = thumbColour(groove, option.palette, pressed);
    painter.setPen(Qt::NoPen);
    painter.setBrush(thumb);
    const QRectF handle = QRectF(
        style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, widget));
    if (!handle.isEmpty() && option.maximum > option.minimum) {
        const QRectF body =
            horizontal ? handle.adjusted(1, 3, -1, -3) : handle.adjusted(3, 1, -3, -1);
        const double radius = std::min(body.width(), body.height()) / 2;
        painter.drawRoundedRect(body, radius, radius);
    }
    // Each arrow a small triangle pointing its way.
    for (const auto control : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine}) {
        const QRectF button =
            QRectF(style.subControlRect(QStyle::CC_ScrollBar, &option, control, widget));
        if (button.isEmpty())
            continue;
        const QPointF c = button.center();
        const double half = std::min(button.width(), button.height()) * 0.2;
        const double sign = control == QStyle::SC_ScrollBarAddLine ? 1 : -1;
        QPolygonF arrow;
        if (horizontal) {
            arrow << QPointF(c.x() + sign * half, c.y())
                  << QPointF(c.x() - sign * half, c.y() - half * 1.2)
                  << QPointF(c.x() - sign * half, c.y() + half * 1.2);
        } else {
            arrow << QPointF(c.x(), c.y() + sign * half)
                  << QPointF(c.x() - half * 1.2, c.y() - sign * half)
                  << QPointF(c.x() + half * 1.2, c.y() - sign * half);
        }
        painter.drawPolygon(arrow);
    }
    painter.restore();
}

// A widget the person reaches with the Tab key, in a window of its own (not an open pop-up's list).
bool wearsRing(const QWidget* widget) {
    return widget != nullptr && !widget->isWindow() &&
           (widget->focusPolicy() & Qt::TabFocus) != 0 &&
           widget->window()->windowType() != Qt::Popup;
}

// The toolkit's focus frame, with two mends.
// - It stands in the nearest scroll view's viewport, and hides itself when the control it is given
//   lies outside the viewport. Tab gives the next control the focus first and scrolls it into
//   sight after, moving the frame along with the page but leaving it hidden: so it shows itself
//   again once a move of the control or of the page around it brings the control in.
// - It leaves out of the ring whatever of the control the control's containers cut off, a side of
//   the ring with it: the ring goes round the part of the control that shows.
class RingFrame final : public QFocusFrame {
public:
    explicit RingFrame(QWidget* parent) : QFocusFrame(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        if (widget() == nullptr)
            return;
        QStylePainter painter(this);
        QStyleOption option;
        initStyleOption(&option);
        const int across = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, this);
        const int down = style()->pixelMetric(QStyle::PM_FocusFrameVMargin, &option, this);
        option.rect = shownPart().adjusted(-across, -down, across, down);
        painter.drawControl(QStyle::CE_FocusFrame, option);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool filtered = QFocusFrame::eventFilter(watched, event);
        const bool moved = event->type() == QEvent::Move || event->type() == QEvent::Resize;
        if (moved && isHidden() && widget() != nullptr && widget()->isVisible() &&
            parentWidget() != nullptr && parentWidget()->rect().intersects(geometry())) {
            raise();
            show();
        }
        return filtered;
    }

private:
    // The part of the control that the views between it and the frame leave in sight, in the
    // frame's coordinates.
    QRect shownPart() const {
        const QWidget* inner = widget();
        QRect part = inner->rect();
        while (inner->parentWidget() != nullptr && inner->parentWidget() != parentWidget()) {
            part.translate(inner->pos());
            inner = inner->parentWidget();
            part &= inner->rect();
        }
        return part.translated(inner->pos() - pos());
    }
};

class ControlStyle final : public QProxyStyle {
public:
    ControlStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {
        QObject::connect(qApp, &QApplication::focusChanged, this,
                         [this](QWidget*, QWidget* now) { ringAround(now); });
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_FrameFocusRect && wearsRing(widget))
            return;
        const auto* box = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (element == PE_IndicatorCheckBox && box != nullptr)
            return drawCheckbox(*box, *painter);
        if (element == PE_PanelButtonCommand) {
            // A push button's or a pop-up's face as the toolkit's style draws it, and its edge
            // in the edge colour; a default button paints its own accent face.
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
            if (button != nullptr && (button->features & QStyleOptionButton::Flat) != 0)
                return;
            return drawEdge(*option, *painter);
        }
        if (element == PE_FrameLineEdit)
            return drawEdge(*option, *painter);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control == CC_ScrollBar && slider != nullptr)
            return drawScrollBar(*this, *slider, *painter, widget);
        if (control == CC_Slider && slider != nullptr &&
            (slider->subControls & SC_SliderTickmarks) != 0) {
            QStyleOptionSlider rest = *slider;
            rest.subControls &= ~SC_SliderTickmarks;
            QProxyStyle::drawComplexControl(control, &rest, painter, widget);
            drawTickMarks(*this, *slider, *painter, widget);
            return;
        }
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_FocusFrame)
            return drawRing(*option, *painter, widget);
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin)
            return ringWidth + ringGap;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        // The ring is drawn over the control's neighbours, unmasked: where it must lie inside the
        // control, it is drawn over the control too.
        if (hint == SH_FocusFrame_AboveWidget)
            return 1;
        if (hint == SH_FocusFrame_Mask)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }

private:
    void ringAround(QWidget* now) {
        if (!wearsRing(now)) {
            if (ring_)
                ring_->setWidget(nullptr);
            return;
        }
        // The ring belongs to the window it stands in (and goes with it).
        if (!ring_)
            ring_ = new RingFrame(now);
        ring_->setWidget(now);
    }

    // The ring around the frame's rectangle; a side that the frame's container cuts off is drawn
    // inside the control's edge instead.
    static void drawRing(const QStyleOption& option, QPainter& painter, const QWidget* frame) {
        QRect room = option.rect;
        if (frame != nullptr && frame->parentWidget() != nullptr) {
            room = room.intersected(
                QRect(frame->mapFromParent(QPoint(0, 0)), frame->parentWidget()->size()));
        }
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ringColour(option.palette), ringWidth));
        painter.setBrush(Qt::NoBrush);
        const double half = ringWidth / 2.0;
        painter.drawRoundedRect(QRectF(room).adjusted(half, half, -half, -half), ringRadius,
                                ringRadius);
        painter.restore();
    }

    QPointer<QFocusFrame> ring_;
};

}  // namespace

QStyle* makeControlStyle() {
    return new ControlStyle();
}

}  // namespace zoral::ui
