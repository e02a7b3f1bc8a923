#include "pages/canvas_design/main_canvas/canvas_common_paint.h"

#include <QFontMetricsF>
#include <QPainter>

namespace CanvasCommonPaint {

namespace {
constexpr int kWrap = Qt::TextWrapAnywhere;
}

QColor backgroundColor() { return QColor(211, 230, 235); }

void drawBackground(QPainter& canvas, const QSizeF& size) {
    canvas.fillRect(QRectF(QPointF(0, 0), size), backgroundColor());
}

QPointF textOrigin(const QPointF& offset, const QSizeF& laidOut, std::optional<DrawTextAlign> align) {
    const double w = laidOut.width(), h = laidOut.height();
    if (!align) return offset;
    switch (*align) {
    case DrawTextAlign::left: return {0, offset.y()};
    case DrawTextAlign::right: return {kTextBox - w, offset.y()};
    case DrawTextAlign::center: return {(kTextBox - w) / 2, (kTextBox - h) / 2};
    case DrawTextAlign::verticalCenter: return {offset.x(), (kTextBox - h) / 2};
    case DrawTextAlign::horizontalCenter: return {(kTextBox - w) / 2, offset.y()};
    }
    return offset;
}

void drawText(QPainter& canvas, const QPointF& offset, double fontSize, const QColor& color, const QString& text,
              std::optional<DrawTextAlign> align) {
    QFont font = canvas.font();
    font.setPixelSize(qMax(1, qRound(fontSize)));
    const QFontMetricsF metrics(font);
    const QRectF laid = metrics.boundingRect(QRectF(0, 0, kTextBox, 1e4), kWrap, text);
    const QSizeF size(qMin(laid.width(), kTextBox), laid.height());
    const QPointF at = textOrigin(offset, size, align);
    canvas.save();
    canvas.setFont(font);
    canvas.setPen(color);
    canvas.drawText(QRectF(at, QSizeF(kTextBox, size.height())), kWrap, text);
    canvas.restore();
}

}  // namespace CanvasCommonPaint
