#pragma once
// The real player: libmpv with its software renderer, so pictures come out as images that plain
// widgets paint (offscreen and under Xvfb alike, no OpenGL). libmpv calls back on its own threads;
// every report is queued to the main thread with the player as context.
#include <QString>
#include <atomic>

#include "platform/video_player.h"

struct mpv_handle;
struct mpv_render_context;

class MpvVideoPlayer : public VideoPlayer {
    Q_OBJECT
public:
    struct Options {
        QString audioOutput;  // libmpv's "ao"; empty: its default
    };
    explicit MpvVideoPlayer(Options options = {});
    ~MpvVideoPlayer() override;

    // Players made with `options`.
    static VideoPlayerFactory factory(Options options = {});

protected:
    void doOpen(const QString& url) override;
    void doSetLoop(bool loop) override;
    void doSetPaused(bool paused) override;
    void doSeek(double seconds) override;
    void doDispose() override;
    Render doRender(QImage& target, bool force) override;

private:
    static void onWakeup(void* self);
    static void onRenderUpdate(void* self);
    void drainEvents();
    void release();

    mpv_handle* _mpv = nullptr;
    mpv_render_context* _render = nullptr;
    std::atomic<bool> _wakeupQueued{false};
    std::atomic<bool> _renderQueued{false};
    double _position = 0, _duration = 0;
    bool _paused = false;
};
