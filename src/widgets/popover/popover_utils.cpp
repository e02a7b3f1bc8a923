/*
 * Supplies the geometry behind a popover: clamping sizes to limits, locating the anchor in its
 * window, choosing a side and drawing the outline. The functions keep no state of their own.
 * Measurements are in the application window's coordinates, so rectangles and window sizes can be
 * compared directly.
 */
#include "widgets/popover/popover_utils.h"

#include <QWidget>
#include <algorithm>

#include "widgets/modal_route/modal_route.h"

namespace {
// The lower bound is applied last and wins if the bounds cross: clampTo(5, 10, 3) gives 10, where
// std::clamp would be undefined.
double clampTo(double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); }
}  // namespace

BoxConstraints BoxConstraints::tightenWidth(double w) const {
    BoxConstraints c = *this;
    // With a range of 100 to 300, a width of 400 makes both bounds 300; the height range is
    // untouched.
    c.minWidth = c.maxWidth = clampTo(w, minWidth, maxWidth);
    return c;
}

BoxConstraints BoxConstraints::tightenHeight(double h) const {
    BoxConstraints c = *this;
    c.minHeight = c.maxHeight = clampTo(h, minHeight, maxHeight);
    return c;
}

BoxConstraints BoxConstraints::enforce(const BoxConstraints& o) const {
    return {clampTo(minWidth, o.minWidth, o.maxWidth), clampTo(maxWidth, o.minWidth, o.maxWidth),
            clampTo(minHeight, o.minHeight, o.maxHeight), clampTo(maxHeight, o.minHeight, o.maxHeight)};
}

QSizeF BoxConstraints::constrain(QSizeF s) const {
    return {clampTo(s.width(), minWidth, maxWidth), clampTo(s.height(), minHeight, maxHeight)};
}

QWidget* PopoverUtils::window(const QWidget* anchor) { return ModalRoute::applicationWindowOf(anchor); }

QSizeF PopoverUtils::physicalSize(const QWidget* anchor) {
    const QWidget* w = window(anchor);
    // Without a window the result is a default QSizeF, which is invalid (-1 by -1) rather than
    // zero.
    return w ? QSizeF(w->size()) : QSizeF();
}

// Keeps the preferred side if the panel fits there, otherwise takes the opposite one without
// checking its room. With a window 600 high, an anchor ending at 500 and a panel of 120, 620
// exceeds 600, so bottom becomes top. An exact fit is accepted for top and left, but not for
// bottom and right.
PopoverDirection PopoverUtils::popoverDirection(const QRectF& a, QSizeF s, PopoverDirection preferred, QSizeF win) {
    switch (preferred) {
        case PopoverDirection::bottom:
            return win.height() > a.bottom() + s.height() ? PopoverDirection::bottom : PopoverDirection::top;
        case PopoverDirection::top: return a.top() >= s.height() ? PopoverDirection::top : PopoverDirection::bottom;
        case PopoverDirection::left: return a.left() >= s.width() ? PopoverDirection::left : PopoverDirection::right;
        case PopoverDirection::right:
            return win.width() > a.right() + s.width() ? PopoverDirection::right : PopoverDirection::left;
    }
    return preferred;
}

std::optional<QPointF> PopoverUtils::getWidgetLocalToGlobal(const QWidget* w) {
    if (!w || !w->isVisible()) return std::nullopt;
    const QWidget* win = window(w);
    if (!win) return std::nullopt;
    // Going through global coordinates works however deeply the control is nested in the window.
    return QPointF(win->mapFromGlobal(w->mapToGlobal(QPoint(0, 0))));
}

std::optional<QRectF> PopoverUtils::getWidgetBounds(const QWidget* w) {
    if (!w || !w->isVisible()) return std::nullopt;
    return QRectF(QPointF(0, 0), QSizeF(w->size()));
}

// The direction names the panel's side of the anchor, so a bottom panel has its arrow on the top
// edge. Each case draws the arrow from base to tip to base, then goes round the panel. The arrow's
// base must lie on the panel's edge, or the adjoining sides slant.
QPainterPath PopoverPath::draw(PopoverDirection d, const QRectF& arrow, const QRectF& c, double r) {
    QPainterPath p;
    const double L = c.left(), T = c.top(), R = c.right(), B = c.bottom();
    switch (d) {
        case PopoverDirection::bottom:
            p.moveTo(arrow.left(), arrow.bottom());
            p.lineTo(arrow.center().x(), arrow.top());
            p.lineTo(arrow.right(), arrow.bottom());
            p.lineTo(R - r, T);
            // The control point is the sharp corner: with R = 200, T = 0 and r = 8 the curve runs
            // from (192, 0) to (200, 8).
            p.quadTo(R, T, R, T + r);
            p.lineTo(R, B - r);
            p.quadTo(R, B, R - r, B);
            p.lineTo(L + r, B);
            p.quadTo(L, B, L, B - r);
            p.lineTo(L, T + r);
            p.quadTo(L, T, L + r, T);
            break;
        case PopoverDirection::top:
            p.moveTo(arrow.left(), arrow.top());
            p.lineTo(arrow.center().x(), arrow.bottom());
            p.lineTo(arrow.right(), arrow.top());
            p.lineTo(R - r, B);
            p.quadTo(R, B, R, B - r);
            p.lineTo(R, T + r);
            p.quadTo(R, T, R - r, T);
            p.lineTo(L + r, T);
            p.quadTo(L, T, L, T + r);
            p.lineTo(L, B - r);
            p.quadTo(L, B, L + r, B);
            break;
        case PopoverDirection::left:  // arrow on the right edge
            p.moveTo(arrow.left(), arrow.top());
            p.lineTo(arrow.right(), arrow.center().y());
            p.lineTo(arrow.left(), arrow.bottom());
            p.lineTo(R, B - r);
            p.quadTo(R, B, R - r, B);
            p.lineTo(L + r, B);
            p.quadTo(L, B, L, B - r);
            p.lineTo(L, T + r);
            p.quadTo(L, T, L + r, T);
            p.lineTo(R - r, T);
            p.quadTo(R, T, R, T + r);
            break;
        case PopoverDirection::right:  // arrow on the left edge
            p.moveTo(arrow.right(), arrow.bottom());
            p.lineTo(arrow.left(), arrow.center().y());
            p.lineTo(arrow.right(), arrow.top());
            p.lineTo(L, T + r);
            p.quadTo(L, T, L + r, T);
            p.lineTo(R - r, T);
            p.quadTo(R, T, R, T + r);
            p.lineTo(R, B - r);
            p.quadTo(R, B, R - r, B);
            p.lineTo(L + r, B);
            p.quadTo(L, B, L, B - r);
            break;
    }
    // Draws the last piece of edge, from the final corner back to the arrow's base.
    p.closeSubpath();
    return p;
}
