/*
 * Paints a rounded box whose gradient is placed by a phase running from 0 to 1 every 1.2 seconds.
 * The animation stores the phase and asks for a repaint; showing and hiding the widget start and
 * stop it.
 */
#include "widgets/skeleton/skeleton_box.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

SkeletonBox::SkeletonBox(double radius, QWidget* parent) : QWidget(parent), _radius(radius) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _sweep = new QVariantAnimation(this);
    _sweep->setStartValue(0.0);
    _sweep->setEndValue(1.0);
    _sweep->setDuration(1200);
    _sweep->setLoopCount(-1);
    connect(_sweep, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _phase = v.toDouble();
        update();
    });
}

// Only a box on screen animates.
void SkeletonBox::showEvent(QShowEvent* e) {
    _sweep->start();
    QWidget::showEvent(e);
}

void SkeletonBox::hideEvent(QHideEvent* e) {
    _sweep->stop();
    QWidget::hideEvent(e);
}

void SkeletonBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    const double band = std::max(40.0, r.width() * 0.3);
    // The band starts and ends wholly outside the box, so the loop's jump is unseen: at width 200,
    // band is 60 and the centre runs from -60 to 260.
    const double x = -band + _phase * (r.width() + 2 * band);
    QLinearGradient g(QPointF(x - band, 0), QPointF(x + band, 0));
    g.setColorAt(0, QColor::fromRgba(kBase));
    g.setColorAt(0.5, QColor::fromRgba(kShine));
    g.setColorAt(1, QColor::fromRgba(kBase));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, _radius, _radius);
}
