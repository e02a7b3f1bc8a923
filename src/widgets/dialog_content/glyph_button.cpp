/*
 * Draws one icon-font character as a button: enter and leave set the hover flag and ask for a
 * repaint, and painting combines that flag with the enabled and pressed states to pick the disc
 * behind the glyph.
 */
#include "widgets/dialog_content/glyph_button.h"

#include <QPainter>

#include "theme/icon_font.h"

GlyphButton::GlyphButton(char16_t codePoint, int size, QColor color, QWidget* parent)
    : QAbstractButton(parent), _codePoint(codePoint), _size(size), _color(std::move(color)) {
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(size, size);
    setFont(IconFont::font(size));
    setCursor(Qt::PointingHandCursor);
}

void GlyphButton::enterEvent(QEnterEvent* e) {
    _hovered = true;
    update();
    QAbstractButton::enterEvent(e);
}

void GlyphButton::leaveEvent(QEvent* e) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void GlyphButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isEnabled() && (_hovered || isDown())) {
        p.setPen(Qt::NoPen);
        // Pressed is darker: alpha 31 of 255, against 10 for hover.
        p.setBrush(QColor(0, 0, 0, isDown() ? 0x1F : 0x0A));
        p.drawEllipse(QRectF(rect()));
    }
    p.setPen(_color);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, IconFont::glyph(_codePoint));
}
