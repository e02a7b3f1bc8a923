#pragma once
// Shared pieces of the popover: its direction and transition, layout limits, the window size and
// anchor measurement, and the outline.
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <limits>
#include <optional>

class QWidget;

enum class PopoverDirection { top, bottom, left, right };
enum class PopoverTransition { scale, other };

// Minimum and maximum width and height; the maxima may be infinite.
struct BoxConstraints {
    static constexpr double kInfinity = std::numeric_limits<double>::infinity();
    double minWidth = 0, maxWidth = kInfinity, minHeight = 0, maxHeight = kInfinity;

    static BoxConstraints tight(QSizeF s) { return {s.width(), s.width(), s.height(), s.height()}; }
    // The value clamped into the width (height) range becomes both bounds.
    BoxConstraints tightenWidth(double w) const;
    BoxConstraints tightenHeight(double h) const;
    // Each bound clamped into `outer`'s range.
    BoxConstraints enforce(const BoxConstraints& outer) const;
    QSizeF constrain(QSizeF s) const;
    bool operator==(const BoxConstraints&) const = default;
};

namespace PopoverUtils {
// The application window that `anchor` belongs to (the modal routes' main window without anchor).
QWidget* window(const QWidget* anchor = nullptr);
// The window's logical size, read afresh at each call.
QSizeF physicalSize(const QWidget* anchor = nullptr);
PopoverDirection popoverDirection(const QRectF& attachRect, QSizeF size, PopoverDirection preferred,
                                  QSizeF windowSize);
// The control's top-left corner in its application window's coordinates; none when it is not laid
// out (hidden or gone).
std::optional<QPointF> getWidgetLocalToGlobal(const QWidget* w);
// (0, 0) and the control's size; none likewise.
std::optional<QRectF> getWidgetBounds(const QWidget* w);
}  // namespace PopoverUtils

namespace PopoverPath {
// The outline of the panel with its arrow on the edge facing the anchor; every corner a conic of
// weight 1 (a quadratic) of radius `radius`.
QPainterPath draw(PopoverDirection direction, const QRectF& arrowRect, const QRectF& contentRect, double radius = 8);
}  // namespace PopoverPath
