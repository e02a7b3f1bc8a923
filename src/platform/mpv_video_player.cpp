/*
 * Plays films through libmpv, resolved at run time, and draws their pictures into images the
 * caller supplies. The constructor sets options, initializes the core, creates the render context
 * and only then registers callbacks and observed properties. Callbacks on libmpv's threads merely
 * queue work to the player's thread, where drainEvents() turns events into progress and failure
 * reports. If start-up fails, _mpv stays null, the other calls do nothing and doOpen() reports the
 * failure. release() undoes the set-up in reverse.
 */
#include "platform/mpv_video_player.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <QLibrary>
#include <QMetaObject>
#include <QtEndian>

namespace {
// Tags that come back as reply_userdata and tell drainEvents() which property changed. They start
// at 1 because the asynchronous commands here pass 0.
enum : uint64_t { kTimePos = 1, kDuration, kPause };

// libmpv and the two hundred libraries it needs are loaded when the first player is made, not at
// every start of the application (or of a test process) that never plays a film.
struct MpvApi {
    // decltype takes each signature from the libmpv headers without evaluating the function, so
    // these members create no link-time dependency on the library.
    decltype(&::mpv_command_async) command_async = nullptr;
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_error_string) error_string = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_observe_property) observe_property = nullptr;
    decltype(&::mpv_render_context_create) render_context_create = nullptr;
    decltype(&::mpv_render_context_free) render_context_free = nullptr;
    decltype(&::mpv_render_context_render) render_context_render = nullptr;
    decltype(&::mpv_render_context_set_update_callback) render_context_set_update_callback = nullptr;
    decltype(&::mpv_render_context_update) render_context_update = nullptr;
    decltype(&::mpv_set_option_string) set_option_string = nullptr;
    decltype(&::mpv_set_property_async) set_property_async = nullptr;
    decltype(&::mpv_set_property_string) set_property_string = nullptr;
    decltype(&::mpv_set_wakeup_callback) set_wakeup_callback = nullptr;
    decltype(&::mpv_terminate_destroy) terminate_destroy = nullptr;
    decltype(&::mpv_wait_event) wait_event = nullptr;
    bool loaded = false;
};

const MpvApi& mpv() {
    // Initialized once, even with several threads calling, and a failed load is remembered rather
    // than tried again. QLibrary's destructor does not unload the library, so the pointers outlive
    // the local object.
    static const MpvApi api = [] {
        MpvApi api;
        QLibrary library(QStringLiteral("mpv"), 2);
        if (!library.load()) return api;
        bool all = true;
        // One missing symbol makes `all` false for good, so `loaded` promises that every pointer
        // in the table can be called.
        const auto resolve = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(library.resolve(name));
            all = all && fn != nullptr;
        };
        resolve(api.command_async, "mpv_command_async");
        resolve(api.create, "mpv_create");
        resolve(api.error_string, "mpv_error_string");
        resolve(api.initialize, "mpv_initialize");
        resolve(api.observe_property, "mpv_observe_property");
        resolve(api.render_context_create, "mpv_render_context_create");
        resolve(api.render_context_free, "mpv_render_context_free");
        resolve(api.render_context_render, "mpv_render_context_render");
        resolve(api.render_context_set_update_callback, "mpv_render_context_set_update_callback");
        resolve(api.render_context_update, "mpv_render_context_update");
        resolve(api.set_option_string, "mpv_set_option_string");
        resolve(api.set_property_async, "mpv_set_property_async");
        resolve(api.set_property_string, "mpv_set_property_string");
        resolve(api.set_wakeup_callback, "mpv_set_wakeup_callback");
        resolve(api.terminate_destroy, "mpv_terminate_destroy");
        resolve(api.wait_event, "mpv_wait_event");
        api.loaded = all;
        return api;
    }();
    return api;
}

void setOption(mpv_handle* handle, const char* name, const char* value) { mpv().set_option_string(handle, name, value); }
}  // namespace

MpvVideoPlayer::MpvVideoPlayer(Options options) {
    ensureInitialized();
    if (!mpv().loaded) return;
    _mpv = mpv().create();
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
    // Sends video to the render API used below; another output could open a window of its own.
    setOption(_mpv, "vo", "libmpv");
    setOption(_mpv, "hwdec", "no");
    // Keeps the core running with nothing to play, so it waits for the loadfile command from
    // doOpen().
    setOption(_mpv, "idle", "yes");
    setOption(_mpv, "keep-open", "yes");  // a film that ends keeps its last picture
    if (!options.audioOutput.isEmpty()) setOption(_mpv, "ao", options.audioOutput.toUtf8().constData());
    // A handle that failed to initialize must still be destroyed; clearing it turns the later
    // calls into no-ops.
    if (mpv().initialize(_mpv) < 0) {
        mpv().terminate_destroy(_mpv);
        _mpv = nullptr;
        return;
    }
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv().render_context_create(&_render, _mpv, params) < 0) {
        _render = nullptr;
        mpv().terminate_destroy(_mpv);
        _mpv = nullptr;
        return;
    }
    // Both callbacks keep a raw `this`, so release() has to unregister them before the object goes
    // away.
    mpv().render_context_set_update_callback(_render, &MpvVideoPlayer::onRenderUpdate, this);
    mpv().set_wakeup_callback(_mpv, &MpvVideoPlayer::onWakeup, this);
    mpv().observe_property(_mpv, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv().observe_property(_mpv, kDuration, "duration", MPV_FORMAT_DOUBLE);
    mpv().observe_property(_mpv, kPause, "pause", MPV_FORMAT_FLAG);
}

// May follow doDispose(): release() clears both pointers, so a second run does nothing.
MpvVideoPlayer::~MpvVideoPlayer() { release(); }

VideoPlayerFactory MpvVideoPlayer::factory(Options options) {
    // The options are captured by copy, so the factory can outlive the caller's object.
    return [options]() -> std::unique_ptr<VideoPlayer> { return std::make_unique<MpvVideoPlayer>(options); };
}

// Runs on a thread of libmpv: queue at most one call at a time.
void MpvVideoPlayer::onWakeup(void* p) {
    auto* self = static_cast<MpvVideoPlayer*>(p);
    // exchange() returns the previous value: of ten wakeups before the queued call runs, only the
    // first posts one.
    if (self->_wakeupQueued.exchange(true)) return;
    QMetaObject::invokeMethod(self, [self] {
        // Cleared before draining, so an event that arrives meanwhile queues a new call. Clearing
        // it afterwards could lose that wakeup.
        self->_wakeupQueued = false;
        self->drainEvents();
    }, Qt::QueuedConnection);
}

void MpvVideoPlayer::onRenderUpdate(void* p) {
    auto* self = static_cast<MpvVideoPlayer*>(p);
    // The same coalescing for pictures. libmpv forbids calling its API from inside this callback,
    // so rendering has to wait for the queued call.
    if (self->_renderQueued.exchange(true)) return;
    QMetaObject::invokeMethod(self, [self] {
        self->_renderQueued = false;
        self->reportFrameAvailable();
    }, Qt::QueuedConnection);
}

void MpvVideoPlayer::drainEvents() {
    // _mpv is tested again after each event, so a report that leads to release() ends the loop
    // instead of using a destroyed handle.
    while (_mpv) {
        // A timeout of 0 returns at once, with MPV_EVENT_NONE when the queue is empty. The event
        // is valid only until the next wait_event call.
        mpv_event* e = mpv().wait_event(_mpv, 0);
        if (e->event_id == MPV_EVENT_NONE) break;
        switch (e->event_id) {
        case MPV_EVENT_PROPERTY_CHANGE: {
            auto* prop = static_cast<mpv_event_property*>(e->data);
            // A property without a value arrives with another format and no data to read. Position
            // and duration then fall to 0, while the pause state keeps its last value.
            if (e->reply_userdata == kTimePos) _position = prop->format == MPV_FORMAT_DOUBLE ? *static_cast<double*>(prop->data) : 0;
            if (e->reply_userdata == kDuration) _duration = prop->format == MPV_FORMAT_DOUBLE ? *static_cast<double*>(prop->data) : 0;
            if (e->reply_userdata == kPause && prop->format == MPV_FORMAT_FLAG) _paused = *static_cast<int*>(prop->data) != 0;
            reportProgress(_position, _duration, _paused);
            break;
        }
        case MPV_EVENT_END_FILE: {
            auto* end = static_cast<mpv_event_end_file*>(e->data);
            // Reaching the end or being replaced by another film also raises this event, but only
            // an error is a failure.
            if (end->reason == MPV_END_FILE_REASON_ERROR)
                reportFailure(QStringLiteral("cannot play %1: %2").arg(url(), QString::fromUtf8(mpv().error_string(end->error))));
            break;
        }
        // Returns because a break would leave only the switch and keep polling a core that is
        // shutting down.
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
    // Held in a local because cmd points into its buffer.
    const QByteArray bytes = u.toUtf8();
    const char* cmd[] = {"loadfile", bytes.constData(), nullptr};
    mpv().command_async(_mpv, 0, cmd);
}

void MpvVideoPlayer::doSetLoop(bool loop) {
    // loadfile replaces the playlist by default, so repeating the playlist repeats the one open
    // film.
    if (_mpv) mpv().set_property_string(_mpv, "loop-playlist", loop ? "inf" : "no");
}

void MpvVideoPlayer::doSetPaused(bool paused) {
    if (!_mpv) return;
    // MPV_FORMAT_FLAG reads an int, so a bool's address would not do. _paused changes only when
    // the property event comes back.
    int flag = paused ? 1 : 0;
    mpv().set_property_async(_mpv, 0, "pause", MPV_FORMAT_FLAG, &flag);
}

void MpvVideoPlayer::doSeek(double seconds) {
    if (!_mpv) return;
    // Milliseconds with a dot whatever the locale: 12.34567 becomes "12.346".
    const QByteArray at = QByteArray::number(seconds, 'f', 3);
    const char* cmd[] = {"seek", at.constData(), "absolute", nullptr};
    mpv().command_async(_mpv, 0, cmd);
}

void MpvVideoPlayer::doDispose() { release(); }

void MpvVideoPlayer::release() {
    // The render context goes first, then no callback can come any more.
    if (_render) {
        mpv().render_context_set_update_callback(_render, nullptr, nullptr);
        mpv().render_context_free(_render);
        _render = nullptr;
    }
    if (_mpv) {
        mpv().set_wakeup_callback(_mpv, nullptr, nullptr);
        mpv().terminate_destroy(_mpv);
        _mpv = nullptr;
    }
}

VideoPlayer::Render MpvVideoPlayer::doRender(QImage& target, bool force) {
    if (!_render) return Render::none;
    // The update call says whether a new picture is due. Without one, only `force` draws, which
    // repeats the current picture.
    const bool fresh = (mpv().render_context_update(_render) & MPV_RENDER_UPDATE_FRAME) != 0;
    if (!fresh && !force) return Render::none;
    int size[2] = {target.width(), target.height()};
    size_t stride = size_t(target.bytesPerLine());
    // "rgb0" writes bytes in the order red, green, blue, unused, so target needs four bytes per
    // pixel with red first.
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                                 {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("rgb0")},
                                 {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                 {MPV_RENDER_PARAM_SW_POINTER, target.bits()},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv().render_context_render(_render, params) < 0) return Render::none;
    // The renderer leaves the fourth byte undefined; the image's format needs it opaque.
    for (int y = 0; y < target.height(); ++y) {
        // The conversion puts FF in the fourth byte in memory on either byte order: 10 20 30 00
        // becomes 10 20 30 FF.
        auto* row = reinterpret_cast<quint32*>(target.scanLine(y));
        for (int x = 0; x < target.width(); ++x) row[x] |= qToLittleEndian(0xFF000000u);
    }
    return fresh ? Render::newFrame : Render::redrawn;
}
