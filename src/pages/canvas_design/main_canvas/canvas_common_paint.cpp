/*
 * Paints the flat canvas background and single-line texts, where drawText measures the text, has
 * textOrigin place its top-left corner, and draws with the painter's state saved and restored.
 */
#include "pages/canvas_design/main_canvas/canvas_common_paint.h"

#include <QFontMetricsF>
#include <QPainter>

namespace CanvasCommonPaint {

QColor backgroundColor() { return QColor(211, 230, 235); }

void drawBackground(QPainter& canvas, const QSizeF& size) {
    canvas.fillRect(QRectF(QPointF(0, 0), size), backgroundColor());
}

QFont textFont(const QFont& base, double fontSize) {
    QFont font = base;
    // Rounds to whole pixels and never goes below 1, since Qt rejects a pixel size of zero.
    font.setPixelSize(qMax(1, qRound(fontSize)));
    return font;
}

QPointF textOrigin(const QPointF& offset, const QSizeF& laidOut, std::optional<DrawTextAlign> align) {
    const double w = laidOut.width(), h = laidOut.height();
    if (!align) return offset;
    switch (*align) {
    case DrawTextAlign::left: return {0, offset.y()};
    case DrawTextAlign::right: return {kTextBox - w, offset.y()};
    // Ignores the offset: a 14 by 12 text lands at (3, 4), and a 30-wide one starts at -5,
    // overhanging both sides equally.
    case DrawTextAlign::center: return {(kTextBox - w) / 2, (kTextBox - h) / 2};
    case DrawTextAlign::verticalCenter: return {offset.x(), (kTextBox - h) / 2};
    case DrawTextAlign::horizontalCenter: return {(kTextBox - w) / 2, offset.y()};
    }
    return offset;
}

void drawText(QPainter& canvas, const QPointF& offset, double fontSize, const QColor& color, const QString& text,
              std::optional<DrawTextAlign> align) {
    const QFont font = textFont(canvas.font(), fontSize);
    const QFontMetricsF metrics(font);
    const QPointF at = textOrigin(offset, QSizeF(metrics.horizontalAdvance(text), metrics.height()), align);
    canvas.save();
    canvas.setFont(font);
    canvas.setPen(color);
    // QPainter draws from the baseline, so the ascent is added to the top edge.
    canvas.drawText(at + QPointF(0, metrics.ascent()), text);
    canvas.restore();
}

}  // namespace CanvasCommonPaint
