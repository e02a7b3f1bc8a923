/*
 * Maps between slider values and pixels and paints the track, thumb and value label by hand.
 * trackRect is the common ground: thumbCenter turns the value into a point on it, valueAt turns a
 * pointer x back into a value, and painting uses both the rect and the point. Mouse handlers set
 * the slider-down state, which also decides whether the label is shown. A shaped theme swaps the
 * track and thumb painters but leaves the value mapping alone.
 */
#include "widgets/slider/custom_slider.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <QPainter>

#include "theme/text_style.h"
#include "theme/theme_data.h"

void CustomRoundSliderThumbShape::paint(QPainter& p, const QPointF& c) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fillColor);
    p.drawEllipse(c, radius, radius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ringColor, ringWidth));
    // The pen straddles the circle, so radius 6 with a ring 2 wide reaches 7 from the centre, one
    // more than preferredSize suggests.
    p.drawEllipse(c, radius, radius);
    p.restore();
}

void CustomSliderThumbShape::paint(QPainter& p, const QPointF& c, std::optional<QColor> thumbColor) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(thumbColor.value_or(QColor::fromRgba(0xFF1ECAD3)));
    const double r = size.width();
    p.drawEllipse(c, r, r);
    p.setBrush(Qt::white);
    // Leaves a coloured ring 4 wide: size 10 gives a disc of radius 10 with a white one of radius
    // 6. The width must exceed 4 for any white to show.
    p.drawEllipse(c, r - 4, r - 4);
    p.restore();
}

QRectF PelCustomTrackShape::preferredRect(const QRectF& s, double offsetX, std::optional<double> trackHeight) {
    const double h = trackHeight.value_or(1);
    return {s.left() + offsetX, s.top() + (s.height() - h) / 2, s.width(), h};
}

void PelCustomTrackShape::paint(QPainter& p, const QRectF& t, double thumbX, const QColor& active,
                                const QColor& inactive) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double r = t.height() / 2;
    // Keeps both parts from getting a negative width when the thumb lies off the track. std::clamp
    // needs left <= right, so the rect's width must not be negative.
    const double x = std::clamp(thumbX, t.left(), t.right());
    p.setBrush(inactive);
    p.drawRoundedRect(QRectF(QPointF(x, t.top()), t.bottomRight()), r, r);
    p.setBrush(active);
    p.drawRoundedRect(QRectF(t.topLeft(), QPointF(x, t.bottom())), r, r);
    p.restore();
}

ShapedSliderTheme ShapedSliderTheme::withThumb(double size) {
    return {CustomSliderThumbShape{QSizeF(size, size)}, 2, kLightThemeData().primaryColor,
            QColor::fromRgba(CustomSlider::kInactiveTrack), std::nullopt};
}

namespace {
// The thumb's room at both ends of the track.
constexpr double kSliderInset = 12;
}  // namespace

CustomSlider::CustomSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setMinimumHeight(48);  // the value indicator's room above the track
    setCursor(Qt::PointingHandCursor);
}

QString CustomSlider::valueLabel() const { return _label ? _label(value()) : QString::number(value()); }

void CustomSlider::setShapedTheme(ShapedSliderTheme theme) {
    _shaped = std::move(theme);
    update();
}

// In a 200 x 48 widget the box is x 12 to 188, y 12 to 48, and the plain track lies at y 29 to 31.
// A widget narrower than the two insets gets a track of width 0, not a negative one.
QRectF CustomSlider::trackRect() const {
    // The slider's own box: the widget less the thumb's room at both ends and the value
    // indicator's room above; the track lies across it, centred 18 above the bottom edge.
    const QRectF box(kSliderInset, height() - 36.0, std::max(0.0, width() - 2 * kSliderInset), 36);
    if (_shaped) return PelCustomTrackShape::preferredRect(box, 0, _shaped->trackHeight);
    return {box.left(), box.center().y() - 1, box.width(), 2};
}

// With range 0 to 100, value 25 and a track from 12 to 188, x is 12 + 0.25 * 176 = 56. An empty
// range puts the thumb at the left end instead of dividing by zero.
QPointF CustomSlider::thumbCenter() const {
    const QRectF t = trackRect();
    const double span = maximum() - minimum();
    const double f = span > 0 ? double(value() - minimum()) / span : 0;
    return {t.left() + f * t.width(), t.center().y()};
}

// The inverse of thumbCenter, rounded to the nearest step: x = 56 gives 25 again. Positions beyond
// the track give the minimum or maximum, so a drag may leave the widget.
int CustomSlider::valueAt(double x) const {
    const QRectF t = trackRect();
    const double f = t.width() > 0 ? std::clamp((x - t.left()) / t.width(), 0.0, 1.0) : 0;
    return minimum() + int(std::lround(f * (maximum() - minimum())));
}

void CustomSlider::mousePressEvent(QMouseEvent* e) {
    if (!isEnabled() || e->button() != Qt::LeftButton) return QSlider::mousePressEvent(e);
    // Down comes before setValue so that the change counts as part of the drag and sliderMoved is
    // emitted too.
    setSliderDown(true);
    setValue(valueAt(e->position().x()));
    e->accept();
}

void CustomSlider::mouseMoveEvent(QMouseEvent* e) {
    if (!isSliderDown()) return QSlider::mouseMoveEvent(e);
    setValue(valueAt(e->position().x()));
    e->accept();
}

void CustomSlider::mouseReleaseEvent(QMouseEvent* e) {
    if (!isSliderDown()) return QSlider::mouseReleaseEvent(e);
    setSliderDown(false);
    // Letting go changes no value, so the repaint that removes the label has to be requested here.
    update();
    e->accept();
}

void CustomSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double opacity = isEnabled() ? 1.0 : 0.5;
    const QRectF t = trackRect();
    const QPointF c = thumbCenter();
    auto faded = [opacity](QColor colour) {
        // Multiplies rather than replaces the alpha, so a translucent colour stays proportionally
        // lighter.
        colour.setAlphaF(colour.alphaF() * opacity);
        return colour;
    };
    if (_shaped) {
        PelCustomTrackShape::paint(p, t, c.x(), faded(_shaped->activeTrackColor), faded(_shaped->inactiveTrackColor));
        std::optional<QColor> thumb = _shaped->thumbColor;
        // An absent colour cannot be faded, so the default is spelled out here; keep it equal to
        // the one in CustomSliderThumbShape::paint.
        if (opacity < 1) thumb = faded(thumb.value_or(QColor::fromRgba(0xFF1ECAD3)));
        _shaped->thumbShape.paint(p, c, thumb);
        paintValueIndicator(p, c);
        return;
    }
    // A rectangular track.
    p.setPen(Qt::NoPen);
    p.fillRect(QRectF(QPointF(c.x(), t.top()), t.bottomRight()), QColor::fromRgba(kInactiveTrack));
    p.fillRect(QRectF(t.topLeft(), QPointF(c.x(), t.bottom())), faded(ThemeDataExtension::primaryTextColor40()));
    CustomRoundSliderThumbShape{6, 2, Qt::white, faded(kLightThemeData().primaryColor)}.paint(p, c);
    paintValueIndicator(p, c);
}

void CustomSlider::paintValueIndicator(QPainter& p, const QPointF& c) {
    if (!isSliderDown()) return;
    const TextStyle style =
        Styles::textDefaultStyle(kLightThemeData().bodyMedium(), QColor::fromRgba(0xFF131A20), std::nullopt, 600);
    p.setFont(style.toFont());
    const QString text = valueLabel();
    const QFontMetrics fm(p.font());
    // Clear of the thumb: the shaped thumb's disc is as wide as its size.
    const double gap = _shaped ? _shaped->thumbShape.size.width() + 2 : 8;
    // The box has 6 of padding on either side of the text and its bottom lies `gap` above the
    // thumb's centre. The plain gap of 8 clears the ring's reach of 7.
    const QRectF box(c.x() - (fm.horizontalAdvance(text) + 12) / 2.0, c.y() - gap - fm.height() - 4,
                     fm.horizontalAdvance(text) + 12, fm.height() + 4);
    p.fillRect(box, QColor::fromRgba(kInactiveTrack));
    p.setPen(style.color);
    p.drawText(box, Qt::AlignCenter, text);
}

void CustomSlider::wheelEvent(QWheelEvent* e) { e->ignore(); }
