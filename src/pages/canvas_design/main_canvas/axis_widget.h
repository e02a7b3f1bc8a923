#pragma once
// The canvas rulers. The horizontal one runs above the canvas with the unit's name in its 20 x 20
// corner, the vertical one along the canvas's left side. They show board coordinates in the display
// unit, zero at the board's top-left corner, and mark the selection's extent. Mark spacing and
// label step come from the board's gesture data; the rulers compute no scale of their own.
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <functional>

#include "core/graphic/common/size_unit.h"

class QPainter;

class AxisPainter {
public:
    static constexpr double kThickness = 20;
    static constexpr int kMediumDivisions = 5;
    static constexpr int kMinorDivisions = 1;
    static constexpr double kMinorTickLength = 4;
    static constexpr double kMajorTickExtraLength = 6;
    static constexpr double kFontSize = 10;
    // Least room along the axis between two numbers.
    static constexpr double kLabelGap = 4;

    Qt::Orientation axis = Qt::Horizontal;
    QColor color;
    // The board's top-left corner in canvas coordinates.
    QPointF origin;
    // Label step in inches from one major mark to the next.
    double numberInterval = 100;
    // Pixels between two major marks.
    double majorMarkSpacing = 100;
    SizeUnit sizeUnit = SizeUnit::inch;
    // In canvas coordinates; the empty rectangle when nothing is selected.
    QRectF selectedLayerBounds;

    void paint(QPainter& canvas, const QSizeF& size) const;

    // The label of a value in inches shown in `unit`; empty where no label is drawn (not a
    // whole number of inches).
    static QString label(double inches, SizeUnit unit);

private:
    // Where a number goes: the top-left corner of its line (for a turned number, the corner that
    // turning a quarter left brings there), and the stretch it takes along the axis.
    struct LabelPlace {
        QPointF topLeft;
        bool turned = false;
        double from = 0, to = 0;
    };
    LabelPlace placeLabel(double markAt, const QSizeF& text) const;
    double shift() const { return axis == Qt::Horizontal ? kThickness : 0; }
    void paintCorner(QPainter& canvas) const;
    void paintAxisLayerTag(QPainter& canvas, const QSizeF& size) const;
    void paintAxisPathBoard(QPainter& canvas, const QSizeF& size) const;
    void paintAxisPath(QPainter& canvas, double length) const;
    void paintAxisLabels(QPainter& canvas, double length) const;
};

// One ruler; each repaint reads the current board's gesture data, the display unit and the
// selection afresh.
class AxisWidget : public QWidget {
    Q_OBJECT
public:
    // Fills the painter's data (origin, steps, unit, selection) for a paint.
    using Source = std::function<void(AxisPainter&)>;

    AxisWidget(Qt::Orientation axis, Source source, QWidget* parent = nullptr);
    // The painter of the next paint.
    AxisPainter painter() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation _axis;
    Source _source;
};
