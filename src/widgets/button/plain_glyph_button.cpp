/*
 * Draws one icon-font glyph in the middle of a fixed-size button; the constructor keeps the glyph
 * size in the widget's font, and painting reads it back from there.
 */
#include "widgets/button/plain_glyph_button.h"

#include <QPainter>

#include "theme/icon_font.h"

PlainGlyphButton::PlainGlyphButton(char16_t codePoint, int glyphSize, QColor color, QSize box, QWidget* parent)
    : QAbstractButton(parent), _codePoint(codePoint), _color(std::move(color)),
      _box(box.isEmpty() ? QSize(glyphSize, glyphSize) : box) {
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(_box);
    setFont(IconFont::font(glyphSize));
    setCursor(Qt::PointingHandCursor);
}

void PlainGlyphButton::setGlyph(char16_t codePoint, QColor color) {
    // A repeated call with the same glyph and colour ends here without a repaint.
    if (codePoint == _codePoint && color == _color) return;
    _codePoint = codePoint;
    _color = std::move(color);
    update();
}

void PlainGlyphButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(_color);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, IconFont::glyph(_codePoint));
}
