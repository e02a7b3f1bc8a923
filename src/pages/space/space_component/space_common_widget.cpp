#include "pages/space/space_component/space_common_widget.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "localization/follow_language.h"
#include "localization/string_ext.h"

namespace {
constexpr QRgb kSpaceArcColor = 0xFF1ECAD3;
constexpr QRgb kSpaceTrackColor = 0xFFE5E6EB;
}  // namespace

QWidget* SpaceCommonWidget::emptyList(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("emptyList"));
    auto* col = new QVBoxLayout(box);
    col->addStretch();
    auto* picture = new QLabel(box);
    picture->setObjectName(QStringLiteral("noDataPicture"));
    picture->setFixedSize(204, 208);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(QPixmap(QStringLiteral(":/assets/images/material/no-data.png"))
                           .scaled(204, 208, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    col->addWidget(picture, 0, Qt::AlignHCenter);
    auto* text = new QLabel(box);
    text->setObjectName(QStringLiteral("noDataText"));
    // The lists keep their empty box through language changes.
    followText(text, QStringLiteral("NO_DATA"));
    text->setStyleSheet(QStringLiteral("color:#92979E;font-size:14px;"));
    col->addWidget(text, 0, Qt::AlignHCenter);
    col->addStretch();
    return box;
}

QWidget* SpaceCommonWidget::loadingAnimation(QWidget* parent) { return new SpaceLoadingAnimation(parent); }

SpaceLoadingAnimation::SpaceLoadingAnimation(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("loadingAnimation"));
    _timer = new QTimer(this);
    _timer->setInterval(33);
    connect(_timer, &QTimer::timeout, this, [this] {
        // 12 degrees every 33 ms makes 30 ticks for a full turn, so about one second. The modulo
        // keeps the angle within 0 to 359.
        _angle = (_angle + 12) % 360;
        update();
    });
}

bool SpaceLoadingAnimation::isRunning() const { return _timer->isActive(); }

void SpaceLoadingAnimation::showEvent(QShowEvent* e) {
    _timer->start();
    QWidget::showEvent(e);
}

void SpaceLoadingAnimation::hideEvent(QHideEvent* e) {
    _timer->stop();
    QWidget::hideEvent(e);
}

QRectF SpaceLoadingAnimation::arcRect() const {
    const double d = height() * 0.3;
    return QRectF(width() / 2.0 - d / 2, height() / 2.0 - d / 2, d, d);
}

void SpaceLoadingAnimation::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = arcRect();
    // A height of 400 gives a diameter of 120 and a pen of 10; small areas keep a pen of at least
    // 2.
    const double pen = std::max(2.0, r.width() / 12);
    // A stroke is centred on its path, so half a pen is taken off each side to keep the ring
    // inside arcRect().
    const QRectF arc = r.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    p.setPen(QPen(QColor::fromRgba(kSpaceTrackColor), pen));
    p.drawEllipse(arc);
    p.setPen(QPen(QColor::fromRgba(kSpaceArcColor), pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise; the negated start makes the arc
    // turn clockwise.
    p.drawArc(arc, -_angle * 16, 100 * 16);
}
