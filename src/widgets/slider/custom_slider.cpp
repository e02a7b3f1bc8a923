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
    const double x = std::clamp(thumbX, t.left(), t.right());
    p.setBrush(inactive);
    p.drawRoundedRect(QRectF(QPointF(x, t.top()), t.bottomRight()), r, r);
    p.setBrush(active);
    p.drawRoundedRect(QRectF(t.topLeft(), QPointF(x, t.bottom())), r, r);
    p.restore();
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

QRectF CustomSlider::trackRect() const {
    return {kSliderInset, height() - 18 - 1.0, std::max(0.0, width() - 2 * kSliderInset), 2};
}

QPointF CustomSlider::thumbCenter() const {
    const QRectF t = trackRect();
    const double span = maximum() - minimum();
    const double f = span > 0 ? double(value() - minimum()) / span : 0;
    return {t.left() + f * t.width(), t.center().y()};
}

int CustomSlider::valueAt(double x) const {
    const QRectF t = trackRect();
    const double f = t.width() > 0 ? std::clamp((x - t.left()) / t.width(), 0.0, 1.0) : 0;
    return minimum() + int(std::lround(f * (maximum() - minimum())));
}

void CustomSlider::mousePressEvent(QMouseEvent* e) {
    if (!isEnabled() || e->button() != Qt::LeftButton) return QSlider::mousePressEvent(e);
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
    update();
    e->accept();
}

void CustomSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double opacity = isEnabled() ? 1.0 : 0.5;
    QColor active = ThemeDataExtension::primaryTextColor40();
    active.setAlphaF(active.alphaF() * opacity);
    const QRectF t = trackRect();
    const QPointF c = thumbCenter();
    // A rectangular track.
    p.setPen(Qt::NoPen);
    p.fillRect(QRectF(QPointF(c.x(), t.top()), t.bottomRight()), QColor::fromRgba(kInactiveTrack));
    p.fillRect(QRectF(t.topLeft(), QPointF(c.x(), t.bottom())), active);
    QColor ring = kLightThemeData().primaryColor;
    ring.setAlphaF(ring.alphaF() * opacity);
    CustomRoundSliderThumbShape{6, 2, Qt::white, ring}.paint(p, c);

    if (isSliderDown()) {
        // The value indicator: a rectangle above the thumb.
        const TextStyle style =
            Styles::textDefaultStyle(kLightThemeData().bodyMedium(), QColor::fromRgba(0xFF131A20), std::nullopt, 600);
        p.setFont(style.toFont());
        const QString text = valueLabel();
        const QFontMetrics fm(p.font());
        const QRectF box(c.x() - (fm.horizontalAdvance(text) + 12) / 2.0, c.y() - 8 - fm.height() - 4,
                         fm.horizontalAdvance(text) + 12, fm.height() + 4);
        p.fillRect(box, QColor::fromRgba(kInactiveTrack));
        p.setPen(style.color);
        p.drawText(box, Qt::AlignCenter, text);
    }
}

void CustomSlider::wheelEvent(QWheelEvent* e) { e->ignore(); }
