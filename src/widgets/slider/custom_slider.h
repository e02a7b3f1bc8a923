#pragma once
// The application's slider look and the thumb and track painters that owners' own sliders use.
#include <QColor>
#include <QRectF>
#include <QSlider>
#include <functional>
#include <optional>

class QPainter;

// A white disc with a ring: radius 6, ring width 2.
struct CustomRoundSliderThumbShape {
    double radius = 6;
    double ringWidth = 2;
    QColor fillColor = Qt::white;
    QColor ringColor;

    QSizeF preferredSize() const { return {2 * radius, 2 * radius}; }
    void paint(QPainter& painter, const QPointF& center) const;
};

// A disc of the thumb colour whose radius is the size's width, with a white disc of width - 4 in it.
struct CustomSliderThumbShape {
    QSizeF size;

    QSizeF preferredSize() const { return size; }
    // `thumbColor` absent: 0xFF1ECAD3.
    void paint(QPainter& painter, const QPointF& center, std::optional<QColor> thumbColor = std::nullopt) const;
};

// A rounded track across the slider's full width, centred vertically.
struct PelCustomTrackShape {
    // `trackHeight` absent: 1.
    static QRectF preferredRect(const QRectF& sliderRect, double offsetX = 0,
                                std::optional<double> trackHeight = std::nullopt);
    // The active part from the left end to `thumbX`, the inactive part after it; no extra height
    // for the active part.
    static void paint(QPainter& painter, const QRectF& trackRect, double thumbX, const QColor& active,
                      const QColor& inactive);
};

// The slider theme an owner sets on its own slider: the thumb `CustomSliderThumbShape` on the
// rounded track `PelCustomTrackShape`.
struct ShapedSliderTheme {
    CustomSliderThumbShape thumbShape;
    std::optional<double> trackHeight;  // absent: 1
    QColor activeTrackColor;
    QColor inactiveTrackColor;
    std::optional<QColor> thumbColor;  // absent: 0xFF1ECAD3

    // The screens' usual theme around a thumb of `size` x `size`: a 2-high track, its active part in
    // the theme's primary colour.
    static ShapedSliderTheme withThumb(double size);
};

// A horizontal slider painted in the application's slider theme: a 2-high track (active part in the
// secondary text colour), the round thumb ringed in the primary colour, both at half opacity when
// disabled, and a rectangular value label above the thumb while it is dragged. An owner's shaped
// theme replaces the track and the thumb.
class CustomSlider : public QSlider {
    Q_OBJECT
public:
    explicit CustomSlider(QWidget* parent = nullptr);

    // The label of the value indicator (default: the value as a number).
    void setValueLabel(std::function<QString(int)> label) { _label = std::move(label); }
    QString valueLabel() const;

    void setShapedTheme(ShapedSliderTheme theme);
    const std::optional<ShapedSliderTheme>& shapedTheme() const { return _shaped; }

    // The thumb centre for the current value.
    QPointF thumbCenter() const;
    QRectF trackRect() const;

    static constexpr QRgb kInactiveTrack = 0xE5E6EBE5;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    // Left to the parent: a panel scrolled past a slider must not change its value.
    void wheelEvent(QWheelEvent* e) override;

private:
    int valueAt(double x) const;
    // While dragged: a rectangle with the value label above the thumb.
    void paintValueIndicator(QPainter& p, const QPointF& thumb);
    std::function<QString(int)> _label;
    std::optional<ShapedSliderTheme> _shaped;
};
