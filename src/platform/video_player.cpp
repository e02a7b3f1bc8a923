/*
 * Puts an engine behind calls such as open and seek, which check the disposed flag and then hand
 * over to the engine's own methods; its reports come back through the same check and become
 * signals. VideoController answers frameAvailable by rendering into its own pixel buffer and emits
 * frameUpdated. Nothing is drawn until setOutputSize has been given a non-empty size, because that
 * creates the buffer.
 */
#include "platform/video_player.h"

#include <QDebug>
#include <QFileInfo>
#include <QUrl>
#include <clocale>
#include <cstdlib>
#include <mutex>

void VideoPlayer::ensureInitialized() {
    static std::once_flag once;
    // On Unix, creating QApplication sets the locale from the environment, so this must run after
    // it; the once flag keeps a later call from setting it again.
    std::call_once(once, [] { std::setlocale(LC_NUMERIC, "C"); });
}

bool VideoPlayer::isAllowedAddress(const QString& url) {
    const QUrl u(url, QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    return u.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !u.host().isEmpty();
}

VideoPlayer::~VideoPlayer() = default;

bool VideoPlayer::open(const QString& url) {
    if (_disposed) return false;
    _url = url;
    if (!isAllowedAddress(url)) {
        qWarning().noquote() << "video player: not an http or https address, not opened:" << url;
        return false;
    }
    doOpen(url);
    return true;
}

bool VideoPlayer::openFile(const QString& path) {
    if (_disposed) return false;
    _url = path;
    const QFileInfo info(path);
    if (!info.isAbsolute() || !info.isFile()) {
        qWarning().noquote() << "video player: no such clip, not opened:" << path;
        return false;
    }
    doOpen(info.absoluteFilePath());
    return true;
}

void VideoPlayer::setLoopPlaylist(bool loop) {
    if (_disposed) return;
    _loop = loop;
    doSetLoop(loop);
}

// paused() does not change here but when the engine reports back through reportProgress.
void VideoPlayer::setPaused(bool paused) {
    if (_disposed) return;
    doSetPaused(paused);
}

void VideoPlayer::seek(double seconds) {
    if (_disposed) return;
    doSeek(seconds);
}

void VideoPlayer::dispose() {
    if (_disposed) return;
    // Set first, so that reports the engine makes while shutting down are dropped.
    _disposed = true;
    doDispose();
}

VideoPlayer::Render VideoPlayer::renderFrame(QImage& target, bool force) {
    if (_disposed || target.isNull()) return Render::none;
    return doRender(target, force);
}

void VideoPlayer::reportFrameAvailable() {
    if (!_disposed) emit frameAvailable();
}

void VideoPlayer::reportProgress(double position, double duration, bool paused) {
    if (_disposed) return;
    _position = position;
    _duration = duration;
    _paused = paused;
    emit progressChanged();
}

void VideoPlayer::reportFailure(const QString& message) {
    if (_disposed) return;
    qWarning().noquote() << "video player:" << message;
    emit failed(message);
}

// ---- VideoController

VideoController::VideoController(VideoPlayer* player, QObject* parent) : QObject(parent), _player(player) {
    if (player) connect(player, &VideoPlayer::frameAvailable, this, [this] { renderNow(); });
}

void VideoController::setOutputSize(QSize size) {
    size = size.expandedTo(QSize(0, 0));
    if (size == _size) return;
    _size = size;
    if (size.isEmpty()) {
        _frame = QImage();
        _buffer.reset();
        return;
    }
    // mpv's software renderer is fastest with rows and pixels aligned to 64 bytes.
    const qsizetype stride = (qsizetype(size.width()) * 4 + 63) / 64 * 64;
    // A width of 100 needs 400 bytes a row, rounded up to 448. The total is then a multiple of 64,
    // as aligned_alloc requires.
    void* pixels = std::aligned_alloc(64, size_t(stride) * size_t(size.height()));
    if (!pixels) {
        _frame = QImage();
        return;
    }
    // QImage does not own external pixels, so _buffer must live as long as _frame uses them.
    _buffer.reset(pixels, [](void* p) { std::free(p); });
    _frame = QImage(static_cast<uchar*>(pixels), size.width(), size.height(), stride, QImage::Format_RGBX8888);
    _frame.fill(Qt::black);
    renderNow(true);
}

bool VideoController::renderNow(bool force) {
    if (!_player || _frame.isNull()) return false;
    const VideoPlayer::Render r = _player->renderFrame(_frame, force);
    if (r == VideoPlayer::Render::none) return false;
    emit frameUpdated();
    // A forced redraw does not count as the first picture; the flag is set before the signal so
    // that a nested render cannot emit it twice.
    if (r == VideoPlayer::Render::newFrame && !_firstFrame) {
        _firstFrame = true;
        emit firstFrame();
    }
    return true;
}
