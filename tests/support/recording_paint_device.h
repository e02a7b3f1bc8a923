/*
 * Records painting as data that a test can read back, without producing pixels. QPainter reports
 * its state changes to the engine, which keeps the current pen, brush and transform and applies
 * them to each shape as it arrives. Records are therefore in device coordinates and carry the
 * colour in force at that moment. They pile up over the device's whole life, as nothing here
 * clears them.
 */
#pragma once
// A paint device that keeps what a painter draws on it: stroked line segments with their pen
// colour, filled rectangles with their colour, and texts with the top-left corner of their line and
// the box their line takes on the device (turned with the painter).
#include <QFontMetricsF>
#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QRectF>
#include <QTextItem>
#include <vector>

namespace recording {

struct Stroke {
    QLineF line;
    QColor color;
};
struct Fill {
    QRectF rect;
    QColor color;
};
struct Text {
    QString text;
    QPointF topLeft;
    QRectF box;
    QColor color;
    double pixelSize = 0;
};

// Everything drawn, in drawing order per kind.
struct Records {
    std::vector<Stroke> strokes;
    std::vector<Fill> fills;
    std::vector<Text> texts;
};

class Engine : public QPaintEngine, public Records {
public:
    Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    // Only the parts flagged as dirty are read; the others keep their earlier values for the draw
    // calls that follow.
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & DirtyPen) _pen = state.pen();
        if (state.state() & DirtyBrush) _brush = state.brush();
        if (state.state() & DirtyTransform) _transform = state.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawLines(const QLineF* lines, int count) override {
        for (int i = 0; i < count; ++i) stroke(lines[i]);
    }
    // Only the filling is kept, as the bounding box of the mapped rectangle when the painter is
    // turned.
    void drawRects(const QRectF* rects, int count) override {
        for (int i = 0; i < count; ++i) {
            if (_brush.style() != Qt::NoBrush) fills.push_back({_transform.mapRect(rects[i]), _brush.color()});
        }
    }
    // Without a pen the path becomes one fill covering its bounding box; with a pen its straight
    // segments become strokes.
    void drawPath(const QPainterPath& path) override {
        if (_pen.style() == Qt::NoPen) {
            if (_brush.style() != Qt::NoBrush) fills.push_back({_transform.map(path).boundingRect(), _brush.color()});
            return;
        }
        QPointF last;
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (e.isLineTo()) stroke(QLineF(last, QPointF(e.x, e.y)));
            // Moves and curve points advance last too, so a line after a curve starts at the
            // curve's end.
            last = QPointF(e.x, e.y);
        }
    }
    void drawTextItem(const QPointF& baseline, const QTextItem& item) override {
        const QFontMetricsF m(item.font());
        // The ascent is taken off after mapping, so topLeft is always straight above the mapped
        // baseline point, while box turns with the painter. With no transform, a baseline at (10,
        // 50) and an ascent of 12 give topLeft (10, 38).
        const QPointF at = _transform.map(baseline);
        const QRectF line(baseline.x(), baseline.y() - m.ascent(), m.horizontalAdvance(item.text()), m.height());
        texts.push_back({item.text(), QPointF(at.x(), at.y() - m.ascent()), _transform.mapRect(line), _pen.color(),
                         double(item.font().pixelSize())});
    }
    // Joins consecutive points only: four points give three strokes.
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override {
        for (int i = 1; i < count; ++i) stroke(QLineF(points[i - 1], points[i]));
    }

private:
    void stroke(const QLineF& l) {
        if (_pen.style() != Qt::NoPen) strokes.push_back({_transform.map(l), _pen.color()});
    }
    QPen _pen;
    QBrush _brush;
    QTransform _transform;
};

class Device : public QPaintDevice {
public:
    explicit Device(QSize size) : _size(size) {}
    QPaintEngine* paintEngine() const override { return &engine; }
    // Mutable because paintEngine() is const yet must hand out a pointer that can be changed.
    // Tests read the records from here.
    mutable Engine engine;

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return _size.width();
        case PdmHeight: return _size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        // A fixed resolution keeps fonts sized in points independent of the screen: 12 pt is 16
        // pixels at 96 dpi.
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        // Qt divides this value by the same scale, which gives a ratio of 1.
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        case PdmNumColors: return INT_MAX;
        default: return 0;
        }
    }

private:
    QSize _size;
};

}  // namespace recording
