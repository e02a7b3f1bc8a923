#pragma once
// Painting routines the canvas and its rulers share: the canvas background and a short text placed
// in the rulers' 20-px thickness.
#include <QColor>
#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <optional>

class QPainter;

enum class DrawTextAlign { left, right, center, verticalCenter, horizontalCenter };

namespace CanvasCommonPaint {

// Width and height of the rulers' band.
inline constexpr double kTextBox = 20;

QColor backgroundColor();
// Fills (0, 0, width, height) with the canvas background.
void drawBackground(QPainter& canvas, const QSizeF& size);
// `base` at the rulers' text size.
QFont textFont(const QFont& base, double fontSize);
// Lays the text out on one line and paints it at the place the alignment gives within the 20-px
// box, or at the offset without an alignment. A text wider than the box runs over it: a number is
// never cut or wrapped.
void drawText(QPainter& canvas, const QPointF& offset, double fontSize, const QColor& color, const QString& text,
              std::optional<DrawTextAlign> align = std::nullopt);
// Where drawText puts a laid-out text of that size.
QPointF textOrigin(const QPointF& offset, const QSizeF& laidOut, std::optional<DrawTextAlign> align);

}  // namespace CanvasCommonPaint
