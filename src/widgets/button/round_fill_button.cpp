/*
 * Paints a filled pill with a centred label and runs the given action on each click. Both
 * constructors end in the same state, a font, two colours, a radius and size limits, which
 * sizeHint and paintEvent read. The base class's font is left alone: the label is measured and
 * drawn with `_font`.
 */
#include "widgets/button/round_fill_button.h"

#include <QFontMetrics>
#include <QPainter>

#include "widgets/button/pressable.h"

RoundFillButton::RoundFillButton(std::function<void()> onPressed, const QString& label,
                                 std::optional<TextStyle> textStyle, std::optional<QColor> fill,
                                 std::optional<QSize> maxSize, QWidget* parent)
    : QPushButton(parent) {
    setText(label);
    TextStyle style = textStyle.value_or([] {
        TextStyle s = getCurrentTextStyle();
        s.fontSize = 14;
        s.fontWeight = 400;
        s.color = QColor(0xFF4E5969);
        return s;
    }());
    _font = style.toFont();
    _textColor = style.color;
    _fill = fill.value_or(QColor(0xFFF2F3F5));
    const QSize limit = maxSize.value_or(QSize(QWIDGETSIZE_MAX, 40));
    setMaximumSize(limit);
    // The minimum of 44 gives way to a smaller limit: with the default limit of 40 high the
    // minimum is 44 × 40, so it does not exceed the maximum.
    setMinimumSize(std::min(44, limit.width()), std::min(44, limit.height()));
    setCursor(Qt::PointingHandCursor);
    connectPressed(std::move(onPressed));
}

RoundFillButton::RoundFillButton(std::function<void()> onPressed, const QString& label, const QColor& textColor,
                                 int fontPx, int fontWeight, const QColor& fill, QSize minSize, QSize maxSize,
                                 QWidget* parent)
    : QPushButton(parent), _fill(fill), _textColor(textColor), _sidePadding(16) {
    setText(label);
    _font = ButtonPaint::textFont(fontPx, fontWeight);
    // Half the greatest height, so the ends are full half circles at any height the limits allow.
    _radius = maxSize.height() / 2.0;
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(minSize);
    setMaximumSize(maxSize);
    connectPressed(std::move(onPressed));
}

void RoundFillButton::connectPressed(std::function<void()> onPressed) {
    connect(this, &QAbstractButton::clicked, this, [fn = std::move(onPressed)] {
        if (fn) fn();
    });
}

QSize RoundFillButton::sizeHint() const {
    const QFontMetrics fm(_font);
    const QSize natural(fm.horizontalAdvance(text()) + 2 * _sidePadding, std::max(44, fm.height()));
    // The maximum is applied last and wins: the natural height of at least 44 becomes 40 under the
    // default limit.
    return natural.expandedTo(minimumSize()).boundedTo(maximumSize());
}

QSize RoundFillButton::minimumSizeHint() const { return minimumSize(); }

void RoundFillButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown()) p.setOpacity(ButtonPaint::kPressedOpacity);
    const QRectF box(rect());
    // The default radius of 30 on a box 100 × 40 comes down to 20, half its height.
    const double r = ButtonPaint::pillRadius(box, _radius);
    p.setPen(Qt::NoPen);
    p.setBrush(_fill);
    p.drawRoundedRect(box, r, r);
    p.setFont(_font);
    p.setPen(_textColor);
    p.drawText(rect(), Qt::AlignCenter, text());
}
