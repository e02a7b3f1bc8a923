/*
 * Draws the palette area, hue slider and swatch, and turns presses and drags into HSV colours. The
 * painters draw in a box starting at (0, 0); the widgets clip or translate first and pass in their
 * `_color`. A gesture does not alter a widget's own `_color`: `report` derives a new colour from
 * it and hands that to the callback, and the marker moves only once `setColor` is called. The area
 * replaces saturation and value, the slider replaces hue, and the other components carry over.
 */
#include "widgets/color_picker/palette.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>

namespace {
// A mouse drag becomes a pan once it has moved this far (the slider's ordinary pan recogniser).
constexpr double kPanSlop = 2.0;
// Shared by the track, `thumbOffset` and `hueAt`; they must use the same inset or the thumb and
// the pointer drift apart.
constexpr double kSliderInset = 15.0;

QColor pureHue(double hue) { return QColor::fromRgba(HSVColor::fromAHSV(1, hue, 1, 1).toColor()); }
}  // namespace

// Multiplying the two gradients yields the HSV plane: the grey at a height is the value, and the
// tint at a column runs from white to the pure hue by saturation. For red at saturation 0.5 and
// value 0.5, grey 0.5 times (1, 0.5, 0.5) gives (0.5, 0.25, 0.25), as `toColor` does before
// rounding.
void HSVWithHueColorPainter::paint(QPainter& p, const QSizeF& size) const {
    const QRectF box(QPointF(0, 0), size);
    QLinearGradient down(box.topLeft(), box.bottomLeft());
    down.setColorAt(0, Qt::white);
    down.setColorAt(1, Qt::black);
    p.fillRect(box, down);
    QLinearGradient across(box.topLeft(), box.topRight());
    across.setColorAt(0, Qt::white);
    across.setColorAt(1, pureHue(color.hue));
    // The multiply mode must end before the ring is drawn, or a white ring would vanish into the
    // colours beneath it.
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    p.fillRect(box, across);
    p.restore();

    // The inverse of `colorAt`: value 1 is the top edge, value 0 the bottom.
    const QPointF centre(size.width() * color.saturation, size.height() * (1 - color.value));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(useWhiteForeground(color.toColor()) ? Qt::white : Qt::black, 1.5));
    p.setBrush(Qt::NoBrush);
    const double r = size.height() * 0.04;
    p.drawEllipse(centre, r, r);
    p.restore();
}

void TrackPainter::paint(QPainter& p, const QSizeF& size) const {
    const QRectF box(QPointF(0, 0), size);
    QLinearGradient g(box.topLeft(), box.topRight());
    // Stops lie 60° apart because only one channel changes between neighbours, linearly, so plain
    // RGB blending gives the hues between. The first and last stops are both red.
    for (int i = 0; i <= 6; ++i) g.setColorAt(i / 6.0, pureHue(60.0 * i));
    p.fillRect(box, g);
}

void ThumbPainter::paint(QPainter& p, const QSizeF& size) const {
    const double tw = size.width(), th = size.height();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // A soft shadow of elevation 3 under a circle of radius 1.8 × tw at (0.5, 2).
    const QPointF shadowCentre(0.5, 2);
    const double shadowRadius = 1.8 * tw;
    const double blur = 3.0;
    QRadialGradient shadow(shadowCentre, shadowRadius + blur);
    // Where the circle's rim falls within the enlarged gradient. For a width of 5 the radius is 9
    // and the gradient reaches 12, so the rim is at 0.75 and the fade starts at 0.6.
    const double edge = shadowRadius / (shadowRadius + blur);
    shadow.setColorAt(0, QColor(0, 0, 0, 60));
    shadow.setColorAt(edge * 0.8, QColor(0, 0, 0, 50));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.setBrush(shadow);
    p.drawEllipse(shadowCentre, shadowRadius + blur, shadowRadius + blur);
    p.setBrush(Qt::white);
    // The slider passes a quarter of its height as `th` and puts the origin at 0.4 of it, so this
    // centre is at 0.4 + 0.1 = 0.5 of the height, the middle of the track.
    p.drawEllipse(QPointF(0, 0.4 * th), th, th);
    p.restore();
}

void IndicatorPainter::paint(QPainter& p, const QSizeF& size) const {
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), size), 4, 4);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(clip, QColor::fromRgba(color));
    p.restore();
}

// ---------------------------------------------------------------------------------------------

ColorPickerArea::ColorPickerArea(const HSVColor& color, HSVColorCallback onColorChanged, PaletteType paletteType,
                                 QWidget* parent)
    : QWidget(parent), _color(color), _onColorChanged(std::move(onColorChanged)), _paletteType(paletteType) {
    setObjectName(QStringLiteral("colorPickerArea"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ColorPickerArea::setColor(const HSVColor& color) {
    // An unchanged colour costs no repaint.
    if (color == _color) return;
    _color = color;
    update();
}

void ColorPickerArea::setBorderRadius(double radius) {
    _borderRadius = radius;
    update();
}

// Clamping keeps a drag that leaves the area on its edge: in a 200 × 100 area, (250, 25) gives
// saturation 1 and value 0.75. The size must not be zero, which `report` checks before calling.
HSVColor ColorPickerArea::colorAt(const HSVColor& current, QPointF local, QSizeF size) {
    const double x = std::clamp(local.x(), 0.0, size.width());
    const double y = std::clamp(local.y(), 0.0, size.height());
    return current.withSaturationAndValue(x / size.width(), 1.0 - y / size.height());
}

void ColorPickerArea::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (_borderRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), _borderRadius, _borderRadius);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipPath(clip);
    }
    HSVWithHueColorPainter{_color}.paint(p, size());
}

void ColorPickerArea::report(QPointF local) {
    if (width() <= 0 || height() <= 0) return;
    if (_onColorChanged) _onColorChanged(colorAt(_color, local, size()));
}

void ColorPickerArea::mousePressEvent(QMouseEvent* e) {
    // Every press is ours: the drag that starts here stays here, whatever encloses the area.
    e->accept();
    // Other buttons are swallowed but start no drag.
    if (e->button() != Qt::LeftButton) return;
    _dragging = true;
    report(e->position());
}

void ColorPickerArea::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    if (_dragging) report(e->position());
}

void ColorPickerArea::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() == Qt::LeftButton) _dragging = false;
}

// ---------------------------------------------------------------------------------------------

ColorPickerSlider::ColorPickerSlider(TrackType trackType, const HSVColor& color, HSVColorCallback onColorChanged,
                                     QWidget* parent)
    : QWidget(parent), _trackType(trackType), _color(color), _onColorChanged(std::move(onColorChanged)) {
    setObjectName(QStringLiteral("colorPickerSlider"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ColorPickerSlider::setColor(const HSVColor& color) {
    if (color == _color) return;
    _color = color;
    update();
}

double ColorPickerSlider::thumbOffset(double width, double hue) {
    return kSliderInset + (width - 2 * kSliderInset) * hue / 360.0;
}

// The scale ends at 359, so the right end does not reach 360. At width 330 the span is 300, and x
// = 165 gives 150 / 300 × 359 = 179.5. A slider no wider than the two insets gives 0 instead of
// dividing by zero.
double ColorPickerSlider::hueAt(double x, double width) {
    const double span = width - 2 * kSliderInset;
    if (span <= 0) return 0;
    return std::clamp(x - kSliderInset, 0.0, span) / span * 359.0;
}

void ColorPickerSlider::paintEvent(QPaintEvent*) {
    const double w = width(), h = height();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The track, with round ends.
    const QRectF track(kSliderInset, 0.4 * h, w - 2 * kSliderInset, h / 5);
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(track, std::min(50.0, track.height() / 2), std::min(50.0, track.height() / 2));
    p.setClipPath(clip);
    // The clip is set in widget coordinates first; the origin then moves to the track's corner,
    // where `TrackPainter` expects it.
    p.translate(track.topLeft());
    TrackPainter{_trackType, _color}.paint(p, track.size());
    p.restore();
    // The thumb box.
    p.save();
    p.translate(thumbOffset(w, _color.hue), 0.4 * h);
    ThumbPainter{}.paint(p, QSizeF(5, h / 4));
    p.restore();
}

void ColorPickerSlider::report(QPointF local) {
    if (width() <= 0 || height() <= 0) return;
    if (_onColorChanged) _onColorChanged(_color.withHue(hueAt(local.x(), width())));
}

void ColorPickerSlider::mousePressEvent(QMouseEvent* e) {
    // Unlike the area, the slider leaves other buttons to the default handling, which lets the
    // event go on to the parent.
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    e->accept();
    _down = true;
    _panning = false;
    _downAt = e->position();
    report(e->position());
}

void ColorPickerSlider::mouseMoveEvent(QMouseEvent* e) {
    if (!_down) return QWidget::mouseMoveEvent(e);
    e->accept();
    // The press has already reported its hue, so a tremble such as (1, 0.5), length 1.5, changes
    // nothing. Once the slop is passed, every move reports, even back near the start.
    if (!_panning && (e->position() - _downAt).manhattanLength() < kPanSlop) return;
    _panning = true;
    report(e->position());
}

void ColorPickerSlider::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    _down = false;
    _panning = false;
}

// ---------------------------------------------------------------------------------------------

ColorIndicator::ColorIndicator(const HSVColor& color, int width, int height, QWidget* parent)
    : QWidget(parent), _color(color) {
    setObjectName(QStringLiteral("colorIndicator"));
    setFixedSize(width, height);
}

void ColorIndicator::setColor(const HSVColor& color) {
    if (color == _color) return;
    _color = color;
    update();
}

void ColorIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    IndicatorPainter{_color.toColor()}.paint(p, size());
}
