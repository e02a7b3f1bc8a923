#include "platform/mpv_video_player.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <QMetaObject>
#include <QtEndian>

namespace {
enum : uint64_t { kTimePos = 1, kDuration, kPause };

void setOption(mpv_handle* mpv, const char* name, const char* value) { mpv_set_option_string(mpv, name, value); }
}  // namespace

MpvVideoPlayer::MpvVideoPlayer(Options options) {
    ensureInitialized();
    _mpv = mpv_create();
    if (!_mpv) return;
    // Nothing of the user's mpv set-up and nothing of mpv's own user interface.
    setOption(_mpv, "config", "no");
    setOption(_mpv, "load-scripts", "no");
    setOption(_mpv, "osc", "no");
    setOption(_mpv, "input-default-bindings", "no");
    setOption(_mpv, "input-vo-keyboard", "no");
    setOption(_mpv, "input-terminal", "no");
    setOption(_mpv, "terminal", "no");
    setOption(_mpv, "ytdl", "no");
    setOption(_mpv, "vo", "libmpv");
    setOption(_mpv, "hwdec", "no");
    setOption(_mpv, "idle", "yes");
    setOption(_mpv, "keep-open", "yes");  // a film that ends keeps its last picture
    if (!options.audioOutput.isEmpty()) setOption(_mpv, "ao", options.audioOutput.toUtf8().constData());
    if (mpv_initialize(_mpv) < 0) {
        mpv_terminate_destroy(_mpv);
        _mpv = nullptr;
        return;
    }
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv_render_context_create(&_render, _mpv, params) < 0) {
        _render = nullptr;
        mpv_terminate_destroy(_mpv);
        _mpv = nullptr;
        return;
    }
    mpv_render_context_set_update_callback(_render, &MpvVideoPlayer::onRenderUpdate, this);
    mpv_set_wakeup_callback(_mpv, &MpvVideoPlayer::onWakeup, this);
    mpv_observe_property(_mpv, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(_mpv, kDuration, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(_mpv, kPause, "pause", MPV_FORMAT_FLAG);
}

MpvVideoPlayer::~MpvVideoPlayer() { release(); }

VideoPlayerFactory MpvVideoPlayer::factory(Options options) {
    return [options]() -> std::unique_ptr<VideoPlayer> { return std::make_unique<MpvVideoPlayer>(options); };
}

// Runs on a thread of libmpv: queue at most one call at a time.
void MpvVideoPlayer::onWakeup(void* p) {
    auto* self = static_cast<MpvVideoPlayer*>(p);
    if (self->_wakeupQueued.exchange(true)) return;
    QMetaObject::invokeMethod(self, [self] {
        self->_wakeupQueued = false;
        self->drainEvents();
    }, Qt::QueuedConnection);
}

void MpvVideoPlayer::onRenderUpdate(void* p) {
    auto* self = static_cast<MpvVideoPlayer*>(p);
    if (self->_renderQueued.exchange(true)) return;
    QMetaObject::invokeMethod(self, [self] {
        self->_renderQueued = false;
        self->reportFrameAvailable();
    }, Qt::QueuedConnection);
}

void MpvVideoPlayer::drainEvents() {
    while (_mpv) {
        mpv_event* e = mpv_wait_event(_mpv, 0);
        if (e->event_id == MPV_EVENT_NONE) break;
        switch (e->event_id) {
        case MPV_EVENT_PROPERTY_CHANGE: {
            auto* prop = static_cast<mpv_event_property*>(e->data);
            if (e->reply_userdata == kTimePos) _position = prop->format == MPV_FORMAT_DOUBLE ? *static_cast<double*>(prop->data) : 0;
            if (e->reply_userdata == kDuration) _duration = prop->format == MPV_FORMAT_DOUBLE ? *static_cast<double*>(prop->data) : 0;
            if (e->reply_userdata == kPause && prop->format == MPV_FORMAT_FLAG) _paused = *static_cast<int*>(prop->data) != 0;
            reportProgress(_position, _duration, _paused);
            break;
        }
        case MPV_EVENT_END_FILE: {
            auto* end = static_cast<mpv_event_end_file*>(e->data);
            if (end->reason == MPV_END_FILE_REASON_ERROR)
                reportFailure(QStringLiteral("cannot play %1: %2").arg(url(), QString::fromUtf8(mpv_error_string(end->error))));
            break;
        }
        case MPV_EVENT_SHUTDOWN: return;
        default: break;
        }
    }
}

void MpvVideoPlayer::doOpen(const QString& u) {
    if (!_mpv) {
        reportFailure(QStringLiteral("the video engine could not start"));
        return;
    }
    const QByteArray bytes = u.toUtf8();
    const char* cmd[] = {"loadfile", bytes.constData(), nullptr};
    mpv_command_async(_mpv, 0, cmd);
}

void MpvVideoPlayer::doSetLoop(bool loop) {
    if (_mpv) mpv_set_property_string(_mpv, "loop-playlist", loop ? "inf" : "no");
}

void MpvVideoPlayer::doSetPaused(bool paused) {
    if (!_mpv) return;
    int flag = paused ? 1 : 0;
    mpv_set_property_async(_mpv, 0, "pause", MPV_FORMAT_FLAG, &flag);
}

void MpvVideoPlayer::doSeek(double seconds) {
    if (!_mpv) return;
    const QByteArray at = QByteArray::number(seconds, 'f', 3);
    const char* cmd[] = {"seek", at.constData(), "absolute", nullptr};
    mpv_command_async(_mpv, 0, cmd);
}

void MpvVideoPlayer::doDispose() { release(); }

void MpvVideoPlayer::release() {
    // The render context goes first, then no callback can come any more.
    if (_render) {
        mpv_render_context_set_update_callback(_render, nullptr, nullptr);
        mpv_render_context_free(_render);
        _render = nullptr;
    }
    if (_mpv) {
        mpv_set_wakeup_callback(_mpv, nullptr, nullptr);
        mpv_terminate_destroy(_mpv);
        _mpv = nullptr;
    }
}

VideoPlayer::Render MpvVideoPlayer::doRender(QImage& target, bool force) {
    if (!_render) return Render::none;
    const bool fresh = (mpv_render_context_update(_render) & MPV_RENDER_UPDATE_FRAME) != 0;
    if (!fresh && !force) return Render::none;
    int size[2] = {target.width(), target.height()};
    size_t stride = size_t(target.bytesPerLine());
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                                 {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("rgb0")},
                                 {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                 {MPV_RENDER_PARAM_SW_POINTER, target.bits()},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv_render_context_render(_render, params) < 0) return Render::none;
    // The renderer leaves the fourth byte undefined; the image's format needs it opaque.
    for (int y = 0; y < target.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(target.scanLine(y));
        for (int x = 0; x < target.width(); ++x) row[x] |= qToLittleEndian(0xFF000000u);
    }
    return fresh ? Render::newFrame : Render::redrawn;
}
