#pragma once
// Painting routines the canvas and its rulers share: the canvas background and a short text laid
// out in the rulers' 20-px thickness.
#include <QColor>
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
// Lays the text out at most 20 px wide (longer texts wrap) and paints it at the place the
// alignment gives within the 20-px box, or at the offset without an alignment.
void drawText(QPainter& canvas, const QPointF& offset, double fontSize, const QColor& color, const QString& text,
              std::optional<DrawTextAlign> align = std::nullopt);
// Where drawText puts a laid-out text of that size.
QPointF textOrigin(const QPointF& offset, const QSizeF& laidOut, std::optional<DrawTextAlign> align);

}  // namespace CanvasCommonPaint
