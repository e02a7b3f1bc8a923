/*
 * Plays the looping clip in a child view that resizeEvent places by hand; without a player the
 * widget stays a grey box.
 */
#include "pages/device/calibration/my_video.h"

#include <QCoreApplication>
#include <QPainter>

#include "pages/device/calibration/calibration_print.h"
#include "platform/video_view.h"

namespace {
// The clip's proportions (it is made 640 x 360).
constexpr double kCalibrationClipAspect = 16.0 / 9.0;
}

MyVideo::MyVideo(const VideoPlayerFactory& players, const QString& clipPath, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("calibrationVideo"));
    VideoPlayer::ensureInitialized();
    // An empty factory leaves both the player and the view null.
    if (players) _player = players();
    if (_player) {
        _player->setLoopPlaylist(true);
        _player->openFile(clipPath);
        auto* output = new VideoController(_player.get(), this);
        _view = new VideoView(output, false, this);
    }
}

MyVideo::~MyVideo() {
    if (_player) _player->dispose();
}

QString MyVideo::defaultClipPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/calibration.mp4");
}

void MyVideo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xEE, 0xEE, 0xEE));
}

void MyVideo::resizeEvent(QResizeEvent*) {
    // A widget of 618 x 352 gives the clip 618 x 347.6; toAlignedRect rounds outwards to whole
    // pixels, and thin grey strips remain above and below.
    if (_view)
        _view->setGeometry(CalibrationChartPrint::fittedRect(QSizeF(kCalibrationClipAspect, 1), QRectF(rect())).toAlignedRect());
}
