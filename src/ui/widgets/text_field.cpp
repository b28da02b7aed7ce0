#include "ui/widgets/text_field.h"

#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "ui/widgets/qt_painting.h"
#include "ui/widgets/qt_view.h"

namespace zoral::ui {

namespace {

QLabel& labelOf(const View& view) {
    return *dynamic_cast<QLabel*>(qtWidget(view));
}

// Lays the text out in lines of the width, broken between words and, where a word alone is wider
// than a line, within the word; draws it at the point when given a painter. Answers its height.
double layOutAnywhere(QString text, const QFont& font, Qt::Alignment alignment, double width,
                      QPainter* painter = nullptr, QPointF at = {}) {
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option(alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition({0, height});
        height += line.height();
    }
    layout.endLayout();
    if (painter != nullptr)
        layout.draw(painter, at);
    return height;
}

// A label whose wrapping text asks for the width of its longest line, and whose height for a width
// is the height at the width it will get there: a layout that aligns it gives it no more than it
// asks for (nor more than its maximum), though it asks for the height at the whole width. So the
// text is never wrapped narrower than the room it has, and never cut short at the bottom.
class LabelWidget final : public ForwardingWidget<QLabel> {
public:
    explicit LabelWidget(View& owner) : ForwardingWidget<QLabel>(owner) {}

    QSize sizeHint() const override {
        if (!wordWrap())
            return QLabel::sizeHint();
        const int width = std::min(lineWidth(), maximumWidth());
        return {width, QLabel::heightForWidth(width)};
    }

    int heightForWidth(int width) const override {
        if (!wordWrap())
            return QLabel::heightForWidth(width);
        const int used = std::min({width, lineWidth(), maximumWidth()});
        const QMargins margins = contentsMargins();
        const int inner = used - margins.left() - margins.right();
        if (!overflows(inner))
            return QLabel::heightForWidth(used);
        return static_cast<int>(std::ceil(layOutAnywhere(text(), font(), alignment(), inner))) +
               margins.top() + margins.bottom();
    }

protected:
    // A word wider than the line (a long path) breaks where the line ends, as the system's
    // wrapping labels break it, instead of running past the label's edge.
    void paintEvent(QPaintEvent* event) override {
        const QRect inside = contentsRect();
        if (!wordWrap() || !overflows(inside.width()))
            return ForwardingWidget<QLabel>::paintEvent(event);
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        layOutAnywhere(text(), font(), alignment(), inside.width(), &painter, inside.topLeft());
    }

private:
    // Whether a word of the text is wider than a line of the width.
    bool overflows(int width) const {
        const QRect laid = fontMetrics().boundingRect(QRect(0, 0, width, QWIDGETSIZE_MAX),
                                                      Qt::AlignLeft | Qt::TextWordWrap, text());
        return laid.width() > width;
    }

    // The text's width on unwrapped lines, with the label's margins.
    int lineWidth() const {
        const QMargins margins = contentsMargins();
        const QRect lines = fontMetrics().boundingRect(
            QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), Qt::AlignLeft | Qt::AlignTop, text());
        return lines.width() + margins.left() + margins.right() + 2 * margin() +
               std::max(indent(), 0);
    }
};

}  // namespace

TextField::TextField(std::string text, bool wraps)
    : Control(std::make_unique<LabelWidget>(*this)), text_(std::move(text)), wraps_(wraps) {
    QLabel& label = labelOf(*this);
    label.setTextFormat(Qt::PlainText);
    label.setWordWrap(wraps_);
    if (wraps_)
        label.setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    applyText();
}

void TextField::setStringValue(std::string text) {
    text_ = std::move(text);
    applyText();
}

void TextField::setTextColor(Color colour) {
    textColor_ = std::move(colour);
    applyText();
}

void TextField::setAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    applyText();
}

void TextField::setSelectable(bool selectable) {
    selectable_ = selectable;
    labelOf(*this).setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse
                                                      : Qt::NoTextInteraction);
}

void TextField::setUnderlineStyle(int style) {
    underline_ = style;
    applyText();
}

void TextField::didChangeFont() {
    applyText();
}

void TextField::viewDidChangeEffectiveAppearance() {
    applyText();
}

void TextField::applyText() {
    QLabel& label = labelOf(*this);
    label.setText(QString::fromStdString(text_));
    QFont font = qtFont(this->font());
    font.setUnderline(underline_ != 0);
    label.setFont(font);
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, toQColor(textColor_.resolved(systemAppearanceName())));
    label.setPalette(palette);
    switch (alignment_) {
        case TextAlignment::right:
            label.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            break;
        case TextAlignment::center:
            label.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            break;
        case TextAlignment::justified:
            label.setAlignment(Qt::AlignJustify | Qt::AlignVCenter);
            break;
        default:
            label.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            break;
    }
    fitToContent();
}

}  // namespace zoral::ui
