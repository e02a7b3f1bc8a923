#pragma once
// The controls the colour picker is made of: the saturation-value area, the hue slider and the
// current-colour swatch, with their painters. They own no colour: the owner passes the current
// one in with setColor(), each control reports a new colour through its callback, and what it
// shows changes only when the owner passes the reported colour back.
#include <QPainter>
#include <QWidget>
#include <functional>

#include "widgets/color_picker/hsv_color.h"

using HSVColorCallback = std::function<void(const HSVColor&)>;

// The HSV-with-hue palette: white to black downwards, multiplied by white to the pure hue
// rightwards, and the ring on the current colour.
struct HSVWithHueColorPainter {
    HSVColor color;
    void paint(QPainter& p, const QSizeF& size) const;
};

// The hue track: one gradient through hue 0, 60 … 360; the current colour plays no part.
struct TrackPainter {
    TrackType trackType = TrackType::hue;
    HSVColor color;
    void paint(QPainter& p, const QSizeF& size) const;
};

// The thumb in its own box (5 × h/4): a soft shadow and a white disc of radius h/4.
struct ThumbPainter {
    void paint(QPainter& p, const QSizeF& size) const;
};

// The swatch: a rounded box filled with the colour, alpha kept (nothing under a translucent one).
struct IndicatorPainter {
    QRgb color = 0;
    void paint(QPainter& p, const QSizeF& size) const;
};

class ColorPickerArea : public QWidget {
    Q_OBJECT
public:
    ColorPickerArea(const HSVColor& color, HSVColorCallback onColorChanged,
                    PaletteType paletteType = PaletteType::hsvWithHue, QWidget* parent = nullptr);

    void setColor(const HSVColor& color);
    HSVColor color() const { return _color; }
    // The area is clipped to this corner radius.
    void setBorderRadius(double radius);

    // The colour a pointer at `local` gives on a box of `size`: clamped into the box, saturation
    // x / w and value 1 − y / h, hue and alpha from `current`.
    static HSVColor colorAt(const HSVColor& current, QPointF local, QSizeF size);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void report(QPointF local);

    HSVColor _color;
    HSVColorCallback _onColorChanged;
    PaletteType _paletteType;
    double _borderRadius = 0;
    bool _dragging = false;
};

class ColorPickerSlider : public QWidget {
    Q_OBJECT
public:
    ColorPickerSlider(TrackType trackType, const HSVColor& color, HSVColorCallback onColorChanged,
                      QWidget* parent = nullptr);

    void setColor(const HSVColor& color);
    HSVColor color() const { return _color; }

    // Left edge of the thumb box on a slider `width` wide (the thumb maps over 360, not 359).
    static double thumbOffset(double width, double hue);
    // The hue a pointer at `x` gives on a slider `width` wide.
    static double hueAt(double x, double width);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void report(QPointF local);

    TrackType _trackType;
    HSVColor _color;
    HSVColorCallback _onColorChanged;
    bool _down = false;
    bool _panning = false;
    QPointF _downAt;
};

class ColorIndicator : public QWidget {
    Q_OBJECT
public:
    ColorIndicator(const HSVColor& color, int width = 28, int height = 28, QWidget* parent = nullptr);
    void setColor(const HSVColor& color);
    HSVColor color() const { return _color; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    HSVColor _color;
};
