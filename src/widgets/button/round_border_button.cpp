/*
 * Measures its label to get an outlined box, derives the size hint from that box and paints the
 * border and label inside it. The font set in the constructor serves both measuring and painting,
 * so the two agree.
 */
#include "widgets/button/round_border_button.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

#include "theme/theme_data.h"
#include "widgets/button/pressable.h"

RoundBorderButton::RoundBorderButton(std::function<void()> onPressed, const QString& label, double cornerRadius,
                                     QWidget* parent)
    : QAbstractButton(parent), _radius(cornerRadius) {
    setText(label);
    setFont(ButtonPaint::textFont(12));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [fn = std::move(onPressed)] {
        if (fn) fn();
    });
}

QSize RoundBorderButton::boxSize() const {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 2 * 22, fm.height() + 2 * 6};
}

// A label 20 px wide and 15 px high makes a 64 × 27 box, and the button becomes 64 × 32; boxRect
// then puts the box at y = floor(2.5) = 2.
QSize RoundBorderButton::sizeHint() const { return boxSize().expandedTo(QSize(32, 32)); }

QRectF RoundBorderButton::boxRect() const {
    // Never past the button's own edges: a button set narrower than its label keeps its round ends.
    const QSizeF s = QSizeF(boxSize()).boundedTo(QSizeF(size()));
    // Whole pixels, so the 1-px border stays sharp.
    return {std::floor((width() - s.width()) / 2.0), std::floor((height() - s.height()) / 2.0), s.width(), s.height()};
}

void RoundBorderButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown()) p.setOpacity(ButtonPaint::kPressedOpacity);
    const QColor primary = kLightThemeData().primaryColor;
    // A 1-px pen is centred on its path, so half a pixel inwards the stroke fills whole pixels.
    const QRectF box = boxRect().adjusted(0.5, 0.5, -0.5, -0.5);
    const double r = ButtonPaint::pillRadius(box, _radius);
    p.setPen(QPen(primary, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, r, r);
    p.setFont(font());
    p.drawText(boxRect(), Qt::AlignCenter, text());
}
