/*
 * Paints a minus button, a value and a plus button as one widget and does its own hit testing.
 * partAt turns a point into one of the three parts, and hover, press and release all rely on it. A
 * click counts when the left button goes down and up on the same part; it then calls the owner
 * through _p. The zoom itself is not changed here: the owner passes new values in with setParams.
 */
#include "widgets/zoom_action_button.h"

#include <QMouseEvent>
#include <QPainter>

#include "theme/icon_font.h"
#include "widgets/button/pressable.h"

namespace {
constexpr int kPadding = 4;
constexpr int kButton = 30;
constexpr int kValueWidth = 42;
constexpr int kValuePadding = 5;
}  // namespace

ZoomActionButton::ZoomActionButton(Params params, QWidget* parent) : QWidget(parent), _p(std::move(params)) {
    setObjectName(QStringLiteral("ZoomActionButton"));
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setFixedSize(sizeHint());
}

void ZoomActionButton::setParams(Params params) {
    // The hover flags stay as they are until the next mouse event works them out again.
    _p = std::move(params);
    update();
}

QSize ZoomActionButton::sizeHint() const {
    // Comes to 8 + 60 + 42 + 10 = 120 wide and 8 + 30 = 38 high.
    return {2 * kPadding + 2 * kButton + kValueWidth + 2 * kValuePadding, 2 * kPadding + kButton};
}

QRect ZoomActionButton::minusRect() const { return {kPadding, kPadding, kButton, kButton}; }
// The parts touch without a gap: minus starts at x = 4, the value at 34, plus at 86, and plus ends
// 4 short of the width of 120.
QRect ZoomActionButton::valueRect() const { return {kPadding + kButton, kPadding, kValueWidth + 2 * kValuePadding, kButton}; }
QRect ZoomActionButton::plusRect() const {
    return {kPadding + kButton + kValueWidth + 2 * kValuePadding, kPadding, kButton, kButton};
}

QColor ZoomActionButton::minusIconColor() const {
    return QColor::fromRgba(_minusHovered && _p.zoomInEnable ? kBlue : kGrey);
}
// The plus icon follows its hover flag alone: it stays blue when disabled under the pointer.
QColor ZoomActionButton::plusIconColor() const { return QColor::fromRgba(_plusHovered ? kBlue : kGrey); }

ZoomActionButton::Part ZoomActionButton::partAt(const QPoint& p) const {
    if (minusRect().contains(p)) return Part::minus;
    if (valueRect().contains(p)) return Part::value;
    if (plusRect().contains(p)) return Part::plus;
    return Part::none;
}

void ZoomActionButton::trackHover(const QPoint& p) {
    const Part part = partAt(p);
    // A hover begins only while the part is enabled, but then lasts until the pointer leaves the
    // part, even if it is disabled meanwhile.
    const bool minus = part == Part::minus ? (_minusHovered || _p.zoomInEnable) : false;
    const bool plus = part == Part::plus ? (_plusHovered || _p.zoomOutEnable) : false;
    setCursor(part == Part::none ? Qt::ArrowCursor : Qt::PointingHandCursor);
    if (minus == _minusHovered && plus == _plusHovered) return;
    _minusHovered = minus;
    _plusHovered = plus;
    update();
}

void ZoomActionButton::mouseMoveEvent(QMouseEvent* e) { trackHover(e->position().toPoint()); }

void ZoomActionButton::leaveEvent(QEvent*) {
    if (!_minusHovered && !_plusHovered) return;
    _minusHovered = _plusHovered = false;
    update();
}

void ZoomActionButton::mousePressEvent(QMouseEvent* e) {
    // Another button pressed during a left press resets the part, which cancels that click.
    _pressed = e->button() == Qt::LeftButton ? partAt(e->position().toPoint()) : Part::none;
    trackHover(e->position().toPoint());
}

void ZoomActionButton::mouseReleaseEvent(QMouseEvent* e) {
    const Part pressed = _pressed;
    _pressed = Part::none;
    if (e->button() != Qt::LeftButton || partAt(e->position().toPoint()) != pressed) return;
    switch (pressed) {
    case Part::minus:
        // The minus part goes with zoomInEnable and reports zoomIn; the plus part goes with
        // zoomOutEnable and zoomOut.
        if (_p.zoomInEnable && _p.onPressed) _p.onPressed(ZoomAction::zoomIn);
        break;
    case Part::plus:
        if (_p.zoomOutEnable && _p.onPressed) _p.onPressed(ZoomAction::zoomOut);
        break;
    case Part::value:
        if (_p.onReset) _p.onReset();
        break;
    case Part::none: break;
    }
}

void ZoomActionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(kBackground));
    const QRectF all(rect());
    p.drawRoundedRect(all, ButtonPaint::pillRadius(all, 40), ButtonPaint::pillRadius(all, 40));
    auto button = [&p](const QRect& r, bool enabled, const QColor& icon, char16_t glyph) {
        // The previous call leaves the icon's pen set, which would outline the next circle.
        p.setPen(Qt::NoPen);
        p.setBrush(enabled ? QColor(Qt::white) : QColor::fromRgba(kDisabledFill));
        p.drawRoundedRect(QRectF(r), 15, 15);
        p.setPen(icon);
        p.setFont(IconFont::font(18));
        p.drawText(r, Qt::AlignCenter, IconFont::glyph(glyph));
    };
    button(minusRect(), _p.zoomInEnable, minusIconColor(), IconFont::minimise);
    button(plusRect(), _p.zoomOutEnable, plusIconColor(), IconFont::plus);
    p.setPen(QColor::fromRgba(kValueColor));
    p.setFont(ButtonPaint::textFont(12));
    p.drawText(valueRect(), Qt::AlignCenter, valueText());
}
