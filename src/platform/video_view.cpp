/*
 * Paints the controller's latest picture and, with controls, lays a playback bar over it. A resize
 * sets the controller's output size, which renders again, and frameUpdated then schedules a
 * repaint. The button and slider act on the player, whose progressChanged brings the resulting
 * state back through refreshControls. The controller is held by a plain pointer and must be
 * non-null and outlive its use here.
 */
#include "platform/video_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QToolButton>
#include <cmath>

#include "platform/video_player.h"

namespace {
constexpr int kBarHeight = 36;

QString clockText(double s) {
    // Infinite, NaN or negative times show as 0:00, and hours are not split off: 75.9 gives 1:15
    // and 3700 gives 61:40.
    const int total = std::isfinite(s) && s > 0 ? int(s) : 0;
    return QStringLiteral("%1:%2").arg(total / 60).arg(total % 60, 2, 10, QLatin1Char('0'));
}
}  // namespace

VideoView::VideoView(VideoController* controller, bool controls, QWidget* parent)
    : QWidget(parent), _controller(controller) {
    setObjectName(QStringLiteral("videoView"));
    // Qt no longer clears the background, so paintEvent has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(controller, &VideoController::frameUpdated, this, qOverload<>(&QWidget::update));
    if (!controls) return;

    _bar = new QWidget(this);
    _bar->setObjectName(QStringLiteral("videoControls"));
    _bar->setAttribute(Qt::WA_StyledBackground);
    _bar->setStyleSheet(QStringLiteral("#videoControls{background:rgba(0,0,0,140);} QLabel{color:white;}"
                                       "QToolButton{color:white;border:none;font-size:16px;}"));
    auto* row = new QHBoxLayout(_bar);
    row->setContentsMargins(10, 0, 12, 0);
    row->setSpacing(10);
    _playPause = new QToolButton(_bar);
    _playPause->setObjectName(QStringLiteral("videoPlayPause"));
    _playPause->setCursor(Qt::PointingHandCursor);
    _playPause->setFixedSize(28, 28);
    _slider = new QSlider(Qt::Horizontal, _bar);
    _slider->setObjectName(QStringLiteral("videoPosition"));
    _slider->setRange(0, 0);
    _time = new QLabel(_bar);
    _time->setObjectName(QStringLiteral("videoTime"));
    row->addWidget(_playPause);
    row->addWidget(_slider, 1);
    row->addWidget(_time);

    connect(_playPause, &QToolButton::clicked, this, [this] {
        // The player is looked up at each click because it may be destroyed before the view.
        if (VideoPlayer* p = _controller->player()) p->setPaused(!p->paused());
    });
    // While the handle is held, refreshControls leaves the slider alone, and the seek waits for
    // the release.
    connect(_slider, &QSlider::sliderPressed, this, [this] { _dragging = true; });
    connect(_slider, &QSlider::sliderReleased, this, [this] {
        _dragging = false;
        if (VideoPlayer* p = _controller->player()) p->seek(_slider->value() / 1000.0);
    });
    if (VideoPlayer* p = controller->player()) connect(p, &VideoPlayer::progressChanged, this, &VideoView::refreshControls);
    refreshControls();
}

QString VideoView::timeText(double position, double duration) {
    return clockText(position) + QStringLiteral(" / ") + clockText(duration);
}

void VideoView::refreshControls() {
    if (!_bar) return;
    VideoPlayer* p = _controller->player();
    const double pos = p ? p->position() : 0, dur = p ? p->duration() : 0;
    const bool paused = p && p->paused();
    _playPause->setText(paused ? QStringLiteral("\u25B6") : QStringLiteral("\u275A\u275A"));
    _playPause->setToolTip(paused ? QStringLiteral("Play") : QStringLiteral("Pause"));
    if (!_dragging) {
        // In milliseconds, so 12.5 s becomes 12500. The range comes first because QSlider clamps
        // the value into it.
        _slider->setRange(0, std::isfinite(dur) && dur > 0 ? int(dur * 1000) : 0);
        _slider->setValue(std::isfinite(pos) ? int(pos * 1000) : 0);
    }
    _time->setText(timeText(pos, dur));
}

void VideoView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QImage& frame = _controller->frame();
    if (frame.isNull()) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    // The picture is rendered at the view's device size: draw it 1:1.
    p.drawImage(rect(), frame);
}

void VideoView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // In device pixels: a 640 x 360 view at ratio 2 asks for 1280 x 720.
    _controller->setOutputSize(size() * devicePixelRatio());
    // The bar is in no layout, so each resize has to place it.
    if (_bar) _bar->setGeometry(0, height() - kBarHeight, width(), kBarHeight);
}
