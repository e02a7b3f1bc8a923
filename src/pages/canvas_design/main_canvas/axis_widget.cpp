/*
 * Paints a ruler along one edge of the canvas: background, band for the selected layer, edge line,
 * ticks and numbers. AxisWidget fixes the thickness and, for each paint event, builds a new
 * AxisPainter, lets its source fill in the values and has it paint. Ticks and numbers are worked
 * out separately from the same first mark, which follows from origin, majorMarkSpacing and
 * shift(), so a change to that formula has to be made in both.
 */
#include "pages/canvas_design/main_canvas/axis_widget.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <limits>

#include "core/graphic/common/layer_mixin.h"
#include "foundation/utils/number_text.h"
#include "pages/canvas_design/main_canvas/canvas_common_paint.h"
#include "theme/theme_data.h"

namespace {

// Gives how many of the unit make one inch; px is counted as 100 to the inch. The return after the
// switch covers a value outside the enum.
double unitFactor(SizeUnit unit) {
    switch (unit) {
    case SizeUnit::inch: return 1;
    case SizeUnit::mm: return 25.4;
    case SizeUnit::cm: return 2.54;
    case SizeUnit::px: return 100;
    }
    return 1;
}

// A spacing the marks can step by: a zero, negative or endless one would never reach the end.
bool usableSpacing(double s) { return std::isfinite(s) && s > 0; }

}  // namespace

// Only whole inches get a number, whatever the unit: 3 in px gives "300", while 0.5 gives an empty
// string, which paintAxisLabels() skips. Infinity equals its own floor, so it needs the separate
// finite test.
QString AxisPainter::label(double inches, SizeUnit unit) {
    if (!std::isfinite(inches) || inches != std::floor(inches)) return {};
    return NumberText::fixed(inches * unitFactor(unit), 0);
}

void AxisPainter::paint(QPainter& canvas, const QSizeF& size) const {
    CanvasCommonPaint::drawBackground(canvas, size);
    // Drawn before the clip is set, since the clip shuts out everything left of shift().
    if (axis == Qt::Horizontal) paintCorner(canvas);
    canvas.save();
    canvas.setClipRect(QRectF(shift(), 0, size.width() - shift(), size.height()), Qt::IntersectClip);
    const double length = axis == Qt::Horizontal ? size.width() : size.height();
    // The band goes first so that the edge line, ticks and numbers stay readable on top of it.
    paintAxisLayerTag(canvas, size);
    paintAxisPathBoard(canvas, size);
    if (usableSpacing(majorMarkSpacing)) {
        paintAxisPath(canvas, length);
        paintAxisLabels(canvas, length);
    }
    canvas.restore();
}

void AxisPainter::paintCorner(QPainter& canvas) const {
    canvas.setPen(QPen(color, 1));
    // Half coordinates put a line one pixel wide on the centre of a pixel row or column, so it
    // does not blur over two.
    canvas.drawLine(QPointF(0, 19.5), QPointF(19.5, 19.5));
    canvas.drawLine(QPointF(19.5, 20), QPointF(19.5, 0));
    CanvasCommonPaint::drawText(canvas, {}, kFontSize, color, SizeUnitExt::name(sizeUnit), DrawTextAlign::center);
}

void AxisPainter::paintAxisLayerTag(QPainter& canvas, const QSizeF& size) const {
    // A default rectangle stands for no selection. The bounds are moved by shift() on the
    // horizontal ruler only.
    if (selectedLayerBounds == QRectF()) return;
    const QRectF& b = selectedLayerBounds;
    canvas.setPen(QPen(ThemeDataExtension::primaryBlue(), 1));
    if (axis == Qt::Horizontal) {
        const double a = b.left() + shift(), z = b.right() + shift();
        canvas.fillRect(QRectF(QPointF(a, 0), QPointF(z, size.height())), ThemeDataExtension::primaryBlue20());
        canvas.drawLine(QPointF(a, 0), QPointF(a, size.height()));
        canvas.drawLine(QPointF(z, 0), QPointF(z, size.height()));
    } else {
        canvas.fillRect(QRectF(QPointF(0, b.top()), QPointF(size.width(), b.bottom())),
                        ThemeDataExtension::primaryBlue20());
        canvas.drawLine(QPointF(0, b.top()), QPointF(size.width(), b.top()));
        canvas.drawLine(QPointF(0, b.bottom()), QPointF(size.width(), b.bottom()));
    }
}

void AxisPainter::paintAxisPathBoard(QPainter& canvas, const QSizeF& size) const {
    canvas.setPen(QPen(color, 1));
    if (axis == Qt::Horizontal) {
        canvas.drawLine(QPointF(0, size.height() - 0.5), QPointF(size.width(), size.height() - 0.5));
    } else {
        canvas.drawLine(QPointF(size.width() - 0.5, 0), QPointF(size.width() - 0.5, size.height()));
    }
}

void AxisPainter::paintAxisPath(QPainter& canvas, double length) const {
    const double o = axis == Qt::Horizontal ? origin.x() : origin.y();
    const double s = majorMarkSpacing;
    // Starts at or before the visible range: with origin 130 and spacing 100, the first mark is 30
    // - 100 = -70, plus shift().
    const double first = LayerMixin::mod(o, s) - s + shift();
    const double step = s / kMediumDivisions / kMinorDivisions;
    QPainterPath path;
    for (int i = 0;; ++i) {
        // Multiplied from the index and not summed, so rounding errors do not build up along the
        // ruler. The negated test below also ends the loop if p is not a number.
        const double p = first + i * step;
        if (!(p < length)) break;
        if (i <= 5) continue;
        const double at = std::round(p) + 0.5;
        // Ticks grow inwards from the edge at kThickness, and each fifth one, such as i = 10 or
        // 15, is longer.
        const double from = kThickness - kMinorTickLength - (i % 5 == 0 ? kMajorTickExtraLength : 0);
        if (axis == Qt::Horizontal) {
            path.moveTo(at, from);
            path.lineTo(at, kThickness);
        } else {
            path.moveTo(from, at);
            path.lineTo(kThickness, at);
        }
    }
    canvas.strokePath(path, QPen(color, 1));
}

// Returns the text's top left, whether it is turned, and the stretch it covers along the axis. On
// the horizontal ruler a mark at 100 with text 24 wide covers 102 to 126. Turned text 30 wide at
// the same mark starts at 132 and runs up to 102.
AxisPainter::LabelPlace AxisPainter::placeLabel(double q, const QSizeF& text) const {
    if (axis == Qt::Horizontal) return {QPointF(q + 2, 2), false, q + 2, q + 2 + text.width()};
    if (text.width() <= kThickness) return {QPointF((kThickness - text.width()) / 2, q), false, q, q + text.height()};
    // Too wide to lie across the vertical ruler: it runs up along it, just below its mark.
    return {QPointF((kThickness - text.height()) / 2, q + 2 + text.width()), true, q + 2, q + 2 + text.width()};
}

void AxisPainter::paintAxisLabels(QPainter& canvas, double length) const {
    const double o = axis == Qt::Horizontal ? origin.x() : origin.y();
    const double s = majorMarkSpacing;
    const double first = LayerMixin::mod(o, s) - s + shift();
    // The count of the first mark from the origin: with origin 130 and spacing 100, ceil(-1.3) - 1
    // = -2, and 130 - 2 * 100 = -70 is where that mark lies before shift().
    const double firstCount = std::ceil(-o / s) - 1;
    const QFont font = CanvasCommonPaint::textFont(canvas.font(), kFontSize);
    const QFontMetricsF metrics(font);
    canvas.save();
    canvas.setFont(font);
    canvas.setPen(color);
    // Where along the axis the last number drawn ends; a number that would run into it is left out.
    double taken = -std::numeric_limits<double>::infinity();
    for (int j = 0;; ++j) {
        const double p = first + j * s;
        if (!(p < length)) break;
        const QString text = label((firstCount + j) * numberInterval, sizeUnit);
        if (text.isEmpty()) continue;
        const LabelPlace at = placeLabel(std::round(p), QSizeF(metrics.horizontalAdvance(text), metrics.height()));
        // Only drawn numbers move taken forward, so a number that is left out does not block the
        // one after it.
        if (at.from < taken) continue;
        taken = at.to + kLabelGap;
        if (!at.turned) {
            // drawText() places the baseline at the point, so the ascent is added to get there
            // from the top left.
            canvas.drawText(at.topLeft + QPointF(0, metrics.ascent()), text);
            continue;
        }
        canvas.save();
        // After the quarter turn the painter's x axis points up the screen and its y axis to the
        // right, so the same ascent offset now moves the baseline sideways.
        canvas.translate(at.topLeft);
        canvas.rotate(-90);
        canvas.drawText(QPointF(0, metrics.ascent()), text);
        canvas.restore();
    }
    canvas.restore();
}

// ---- AxisWidget

AxisWidget::AxisWidget(Qt::Orientation axis, Source source, QWidget* parent)
    : QWidget(parent), _axis(axis), _source(std::move(source)) {
    setObjectName(axis == Qt::Horizontal ? QStringLiteral("axisX") : QStringLiteral("axisY"));
    // Qt no longer clears the widget before a paint event, so paint() has to cover all of it,
    // starting with the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (axis == Qt::Horizontal) setFixedHeight(int(AxisPainter::kThickness));
    else setFixedWidth(int(AxisPainter::kThickness));
}

AxisPainter AxisWidget::painter() const {
    AxisPainter p;
    p.axis = _axis;
    p.color = ThemeDataExtension::primaryColor40();
    // Called last and at each paint, so the source can replace the defaults above and the ruler
    // shows the values of that moment.
    if (_source) _source(p);
    return p;
}

void AxisWidget::paintEvent(QPaintEvent*) {
    QPainter canvas(this);
    canvas.setRenderHint(QPainter::TextAntialiasing);
    painter().paint(canvas, QSizeF(size()));
}
