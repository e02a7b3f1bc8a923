/*
 * Builds outlines as QPainterPath values and fills them, either on a painter the caller hands over
 * or in a widget's own paint event. The widgets keep just their selection state and colour; at
 * paint time the virtual corners() turns that state into four corner kinds, and roundedCornersPath
 * turns those into an outline. Setters repaint only on a real change.
 */
#include "widgets/round_shape/round_shapes.h"

#include <QPainter>

// Each corner case first draws the edge leading to it, so the order must stay clockwise and
// closeSubpath supplies the left side. Angles are Qt's: 0 at three o'clock, positive
// counter-clockwise. A flare kind at the wrong end, such as flaredBottom on a top corner, falls to
// default and is drawn square.
QPainterPath roundedCornersPath(const QRectF& rc, const Corners& c, double r) {
    const double L = rc.left(), T = rc.top(), R = rc.right(), B = rc.bottom();
    const double d = 2 * r;
    QPainterPath p;
    // Clockwise from the left side's top end.
    switch (c[0]) {
    case CornerKind::rounded:
        p.moveTo(L, T + r);
        p.arcTo(QRectF(L, T, d, d), 180, -90);
        break;
    case CornerKind::flaredTop:
        p.moveTo(L, T + r);
        p.arcTo(QRectF(L - d, T, d, d), 0, 90);  // concave: centre outside, to (L - r, T)
        break;
    default:
        p.moveTo(L, T);
    }
    switch (c[1]) {
    case CornerKind::rounded:
        p.lineTo(R - r, T);
        p.arcTo(QRectF(R - d, T, d, d), 90, -90);
        break;
    case CornerKind::flaredTop:
        p.lineTo(R + r, T);
        p.arcTo(QRectF(R, T, d, d), 90, 90);  // concave, down to (R, T + r)
        break;
    default:
        p.lineTo(R, T);
    }
    switch (c[2]) {
    case CornerKind::rounded:
        p.lineTo(R, B - r);
        p.arcTo(QRectF(R - d, B - d, d, d), 0, -90);
        break;
    case CornerKind::flaredBottom:
        p.lineTo(R, B - r);
        p.arcTo(QRectF(R, B - d, d, d), 180, 90);  // concave, out to (R + r, B)
        break;
    default:
        p.lineTo(R, B);
    }
    switch (c[3]) {
    case CornerKind::rounded:
        p.lineTo(L + r, B);
        p.arcTo(QRectF(L, B - d, d, d), 270, -90);
        break;
    case CornerKind::flaredBottom:
        p.lineTo(L - r, B);
        p.arcTo(QRectF(L - d, B - d, d, d), 270, 90);  // concave, up to (L, B - r)
        break;
    default:
        p.lineTo(L, B);
    }
    p.closeSubpath();
    return p;
}

// For a rect from (0, 0) to (100, 40) the card spans y 4 to 32 and the foot y 32 to 42, x -10 to
// 110 at its base. Both use B - 8 as their shared line; move it in both, or they part.
QPainterPath RenderRoundedBackground::path(const QRectF& rc) {
    const double L = rc.left(), T = rc.top(), R = rc.right(), B = rc.bottom();
    QPainterPath card;
    card.addPath(roundedCornersPath(QRectF(QPointF(L, T + 4), QPointF(R, B - 8)),
                                    {CornerKind::rounded, CornerKind::rounded, CornerKind::square, CornerKind::square},
                                    10));
    QPainterPath foot;
    foot.moveTo(L, B - 8);
    foot.quadTo(L, B + 2, L - 10, B + 2);
    foot.lineTo(R + 10, B + 2);
    foot.quadTo(R, B + 2, R, B - 8);
    foot.closeSubpath();
    return card.united(foot);
}

void RenderRoundedBackground::paint(QPainter& painter, const QRectF& rect) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(path(rect));
    painter.restore();
}

RoundShapeWidget::RoundShapeWidget(QColor color, QWidget* parent) : QWidget(parent), _color(std::move(color)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void RoundShapeWidget::setColor(const QColor& color) {
    if (color == _color) return;
    _color = color;
    update();
}

// A widget 100 wide has its entry from 8 to 92, so flares of radius 8 end exactly at 0 and 100 and
// are not clipped.
QRectF RoundShapeWidget::entryRect() const { return QRectF(rect()).adjusted(kRadius, 0, -kRadius, 0); }

void RoundShapeWidget::paintEvent(QPaintEvent*) {
    ++_paints;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_color);
    p.drawPath(roundedCornersPath(entryRect(), corners(), kRadius));
}

namespace {
constexpr auto kRd = CornerKind::rounded;
constexpr auto kSq = CornerKind::square;
constexpr auto kFlT = CornerKind::flaredTop;
constexpr auto kFlB = CornerKind::flaredBottom;
}  // namespace

ItemRoundShape::ItemRoundShape(QColor color, double, RoundType roundType, bool leftSelected, QWidget* parent)
    : RoundShapeWidget(std::move(color), parent), _roundType(roundType), _leftSelected(leftSelected) {}

void ItemRoundShape::setLeftSelected(bool leftSelected) {
    if (leftSelected == _leftSelected) return;
    _leftSelected = leftSelected;
    update();
}

// Neighbouring corners interlock. With the left entry selected, its rounded top-right leaves a
// notch that the right entry's flaredTop fills, while its flaredBottom runs into the space left by
// the right entry's rounded bottom-left.
Corners ItemRoundShape::cornersFor(RoundType type, bool leftSelected) {
    if (leftSelected) return type == RoundType::left ? Corners{kRd, kRd, kFlB, kSq} : Corners{kFlT, kRd, kSq, kRd};
    return type == RoundType::left ? Corners{kRd, kFlT, kRd, kSq} : Corners{kRd, kRd, kSq, kFlB};
}

// The unnamed radius is ignored; painting uses kRadius.
MoreItemRoundShape::MoreItemRoundShape(QColor color, double, RoundType roundType, int index, QWidget* parent)
    : RoundShapeWidget(std::move(color), parent), _roundType(roundType), _index(index) {}

void MoreItemRoundShape::setIndex(int index) {
    if (index == _index) return;
    _index = index;
    update();
}

// Only index 0 and, for the right entry, index 1 are told apart; any other value gives the same
// corners as 2.
Corners MoreItemRoundShape::cornersFor(RoundType type, int selected) {
    if (selected == 0) return type == RoundType::left ? Corners{kRd, kRd, kFlB, kSq} : Corners{kFlT, kRd, kSq, kRd};
    switch (type) {
    case RoundType::left:
        return {kRd, kFlT, kRd, kSq};
    case RoundType::middle:
        return {kRd, kRd, kFlB, kFlB};
    case RoundType::right:
        return selected == 1 ? Corners{kRd, kRd, kSq, kRd} : Corners{kRd, kRd, kSq, kFlB};
    }
    // Reached only by a value outside the enumerators.
    return {kRd, kRd, kRd, kRd};
}
