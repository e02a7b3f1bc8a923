#pragma once
// The tab looks: the main window's tab outline and the entries of the two- and three-entry
// switches, whose selected entry flares into the surface below and whose neighbours fit round it.
#include <QColor>
#include <QPainterPath>
#include <QWidget>
#include <array>

// How one corner of an entry is drawn. A flared corner runs its top (or bottom) edge on by the
// radius beyond the side and meets the side in a concave arc, reaching round the neighbour.
enum class CornerKind { rounded, square, flaredTop, flaredBottom };

// Corners in the order top-left, top-right, bottom-right, bottom-left.
using Corners = std::array<CornerKind, 4>;

// The outline of a rectangle with the given corners and radius (flares reach outside it).
QPainterPath roundedCornersPath(const QRectF& rect, const Corners& corners, double radius);

// The main window's tab outline: a card with a rounded top from y + 4 to the bottom - 8 and a foot
// flaring 10 out on both sides down to the bottom + 2. It clips nothing.
class RenderRoundedBackground {
public:
    explicit RenderRoundedBackground(QColor color = Qt::white) : color(std::move(color)) {}
    static QPainterPath path(const QRectF& rect);
    void paint(QPainter& painter, const QRectF& rect) const;
    // The outer path is empty.
    QPainterPath outerPath(const QRectF&) const { return {}; }
    // Scaling gives the same outline in white.
    RenderRoundedBackground scale(double) const { return RenderRoundedBackground(Qt::white); }

    QColor color;
};

// The base of the switch entries: fills its entry with the chosen corners. The entry is the widget
// less the radius on the left and right, the room its flares paint into; rows of entries overlap
// by twice the radius. An equal value set again repaints nothing.
class RoundShapeWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr double kRadius = 8;

    void setColor(const QColor& color);
    QColor color() const { return _color; }
    QRectF entryRect() const;
    virtual Corners corners() const = 0;
    // Times the widget painted (tests of the repaint rule).
    int paintCount() const { return _paints; }

protected:
    RoundShapeWidget(QColor color, QWidget* parent);
    void paintEvent(QPaintEvent* e) override;

private:
    QColor _color;
    int _paints = 0;
};

// One entry of a two-entry switch.
class ItemRoundShape : public RoundShapeWidget {
    Q_OBJECT
public:
    enum class RoundType { left, right };
    // The radius is always 8, whatever is passed.
    ItemRoundShape(QColor color, double radius, RoundType roundType, bool leftSelected, QWidget* parent = nullptr);

    void setLeftSelected(bool leftSelected);
    bool leftSelected() const { return _leftSelected; }
    Corners corners() const override { return cornersFor(_roundType, _leftSelected); }
    static Corners cornersFor(RoundType type, bool leftSelected);

private:
    RoundType _roundType;
    bool _leftSelected;
};

// One entry of a three-entry switch.
class MoreItemRoundShape : public RoundShapeWidget {
    Q_OBJECT
public:
    enum class RoundType { left, middle, right };
    MoreItemRoundShape(QColor color, double radius, RoundType roundType, int index, QWidget* parent = nullptr);

    void setIndex(int index);
    int index() const { return _index; }
    Corners corners() const override { return cornersFor(_roundType, _index); }
    static Corners cornersFor(RoundType type, int selectedIndex);

private:
    RoundType _roundType;
    int _index;
};
