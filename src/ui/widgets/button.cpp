#include "ui/widgets/button.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>
#include <string_view>

#include "platform/process_state.h"
#include "ui/toolkit/appearance.h"
#include "ui/widgets/application.h"
#include "ui/widgets/color.h"
#include "ui/widgets/qt_painting.h"
#include "ui/widgets/qt_view.h"

namespace zoral::ui {

namespace {

Qt::CheckState qtState(ControlState state) {
    switch (state) {
        case ControlState::on:
            return Qt::Checked;
        case ControlState::mixed:
            return Qt::PartiallyChecked;
        case ControlState::off:
            return Qt::Unchecked;
    }
    return Qt::Unchecked;
}

ControlState ourState(Qt::CheckState state) {
    switch (state) {
        case Qt::Checked:
            return ControlState::on;
        case Qt::PartiallyChecked:
            return ControlState::mixed;
        case Qt::Unchecked:
            return ControlState::off;
    }
    return ControlState::off;
}

// A checkbox whose next state is the button's.
class CheckboxWidget final : public ForwardingWidget<QCheckBox> {
public:
    explicit CheckboxWidget(View& owner) : ForwardingWidget<QCheckBox>(owner) {}

protected:
    void nextCheckState() override {
        auto& button = dynamic_cast<Button&>(owner());
        setCheckState(qtState(button.nextState()));
    }
};

// The round help badge: a question mark in a circle.
class HelpWidget final : public ForwardingWidget<QPushButton> {
public:
    explicit HelpWidget(View& owner) : ForwardingWidget<QPushButton>(owner) {
        setFixedSize(sizeHint());
    }
    QSize sizeHint() const override { return {21, 21}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double side = std::min(width(), height()) - 2;
        const QRectF circle((width() - side) / 2, (height() - side) / 2, side, side);
        const QColor face = palette().color(QPalette::Button);
        painter.setPen(QPen(palette().color(QPalette::Mid), 1));
        painter.setBrush(isDown() ? face.darker(115) : face);
        painter.drawEllipse(circle);
        QFont font = this->font();
        font.setBold(true);
        font.setPixelSize(static_cast<int>(side * 0.62));
        painter.setFont(font);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                       QPalette::ButtonText));
        painter.drawText(circle, Qt::AlignCenter, QStringLiteral("?"));
    }
};

// The default button's face: the accent colour, darkened where the white title would not stand
// out enough on it (a contrast of 4.5:1).
QColor defaultFace(const QPalette& palette) {
    const desktop_calls::RGBColor white{1, 1, 1, 1};
    QColor face = palette.color(QPalette::Highlight);
    for (int step = 0; step < 20; ++step) {
        if (contrastRatio(fromQColor(face), white) >= 4.5)
            break;
        face = face.darker(106);
    }
    return face;
}

// A push button, drawn as its window's default when it is one.
class PushWidget final : public ForwardingWidget<QPushButton> {
public:
    explicit PushWidget(View& owner) : ForwardingWidget<QPushButton>(owner) {}

    // The filled face needs more room around the title than a bezel does.
    QSize sizeHint() const override {
        QSize size = QPushButton::sizeHint();
        if (isDefault())
            size.rwidth() += 12;
        return size;
    }
    QSize minimumSizeHint() const override {
        QSize size = QPushButton::minimumSizeHint();
        if (isDefault())
            size.rwidth() += 12;
        return size;
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!isDefault() || !isEnabled()) {
            QPushButton::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor face = defaultFace(palette());
        if (isDown())
            face = face.darker(115);
        const QRectF outline = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        painter.setPen(QPen(face.darker(120), 1));
        painter.setBrush(face);
        painter.drawRoundedRect(outline, 4, 4);
        painter.setPen(palette().color(QPalette::HighlightedText));
        painter.setFont(font());
        painter.drawText(outline, Qt::AlignCenter, text());
    }
};

// Presses the button whose key equivalent is a key that reached its window untaken: the key went
// to the window itself, or its focused control left it (Return is no key of a checkbox's).
class KeyEquivalentFilter final : public QObject {
protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !receiver->isWidgetType())
            return false;
        const auto* window = static_cast<QWidget*>(receiver);
        if (!window->isWindow())
            return false;
        const auto* press = static_cast<QKeyEvent*>(event);
        if ((press->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        std::string_view key;
        switch (press->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                key = Button::returnKey;
                break;
            case Qt::Key_Escape:
                key = Button::escapeKey;
                break;
            default:
                return false;
        }
        // A disabled control takes no key: the window's own while a sheet is up.
        for (QPushButton* widget : window->findChildren<QPushButton*>()) {
            auto* button = dynamic_cast<Button*>(viewOfWidget(widget));
            if (button != nullptr && button->keyEquivalent() == key && widget->isVisible() &&
                widget->isEnabled()) {
                const auto keep = button->shared_from_this();
                button->performClick();
                return true;
            }
        }
        return false;
    }
};

// The one filter of the process's toolkit application, made with the first key equivalent.
struct KeyEquivalents {
    KeyEquivalents() {
        ensureApplication();
        QCoreApplication::instance()->installEventFilter(&filter);
    }
    KeyEquivalentFilter filter;
};

std::unique_ptr<QWidget> makeWidget(View& owner, ButtonKind kind) {
    switch (kind) {
        case ButtonKind::checkbox:
            return std::make_unique<CheckboxWidget>(owner);
        case ButtonKind::help:
            return std::make_unique<HelpWidget>(owner);
        case ButtonKind::push:
            break;
    }
    return std::make_unique<PushWidget>(owner);
}

}  // namespace

Button::Button(ButtonKind kind, std::string title)
    : Control(makeWidget(*this, kind)), kind_(kind), title_(std::move(title)) {
    auto* widget = dynamic_cast<QAbstractButton*>(qtWidget(*this));
    widget->setText(QString::fromStdString(title_));
    widget->setFocusPolicy(Qt::TabFocus);
    fitToContent();
    QObject::connect(widget, &QAbstractButton::clicked, [this] { sendAction(); });
    if (kind == ButtonKind::help)
        bezel_ = BezelStyle::helpButton;
    applyLook();
}

void Button::setTitle(std::string title) {
    title_ = std::move(title);
    dynamic_cast<QAbstractButton*>(qtWidget(*this))->setText(QString::fromStdString(title_));
    fitToContent();
}

void Button::setBezelStyle(BezelStyle style) {
    bezel_ = style;
    applyLook();
}

void Button::setBordered(bool bordered) {
    bordered_ = bordered;
    applyLook();
}

void Button::applyLook() {
    auto* push = dynamic_cast<QPushButton*>(qtWidget(*this));
    if (push == nullptr || kind_ != ButtonKind::push)
        return;
    if (!bordered_) {
        push->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 2px 4px; }"));
        return;
    }
    switch (bezel_) {
        case BezelStyle::regularSquare:
        case BezelStyle::recessed: {
            // The edge stands out against the window in either appearance (3:1), so it is
            // taken again when the appearance changes.
            const QColor edge = toQColor(Color::named("ControlEdge")
                                             .value_or(Color(SystemColor::secondaryLabel))
                                             .resolved(systemAppearanceName()));
            push->setStyleSheet(
                QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 4px;"
                               " background: rgba(0,0,0,12); padding: 2px 8px; }"
                               "QPushButton:pressed { background: rgba(0,0,0,40); }")
                    .arg(edge.name()));
            break;
        }
        default:
            push->setStyleSheet(QString());
            break;
    }
}

ControlState Button::state() const {
    if (const auto* box = dynamic_cast<const QCheckBox*>(qtWidget(*this)))
        return ourState(box->checkState());
    return ControlState::off;
}

void Button::setState(ControlState state) {
    auto* box = dynamic_cast<QCheckBox*>(qtWidget(*this));
    if (box == nullptr)
        return;
    const QSignalBlocker quiet(box);
    if (state == ControlState::mixed)
        box->setTristate(true);
    box->setCheckState(qtState(state));
}

ControlState Button::nextState() const {
    const ControlState current = state();
    if (allowsMixed_) {
        switch (current) {
            case ControlState::on:
                return ControlState::off;
            case ControlState::off:
                return ControlState::mixed;
            case ControlState::mixed:
                return ControlState::on;
        }
    }
    return current == ControlState::on ? ControlState::off : ControlState::on;
}

void Button::performClick() {
    dynamic_cast<QAbstractButton*>(qtWidget(*this))->click();
}

void Button::viewDidChangeEffectiveAppearance() {
    applyLook();
}

void Button::setKeyEquivalent(std::string key) {
    auto* push = dynamic_cast<QPushButton*>(qtWidget(*this));
    if (push == nullptr || kind_ != ButtonKind::push)
        return;
    keyEquivalent_ = std::move(key);
    push->setDefault(isDefaultButton());
    if (!keyEquivalent_.empty())
        (void)platform::processPart<KeyEquivalents>();
    push->updateGeometry();
    fitToContent();
    push->update();
}

}  // namespace zoral::ui
