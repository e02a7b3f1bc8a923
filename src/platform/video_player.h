#pragma once
// The video player facility: a player that opens an address and plays it at once, a video output
// (`VideoController`) that keeps the latest picture at the size its view asks for, and a view
// (`VideoView`, in video_view.h) that paints it with or without our playback controls. The real
// player renders with libmpv's software renderer (mpv_video_player.h); tests inject a fake.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

class VideoPlayer : public QObject {
    Q_OBJECT
public:
    // Prepares the facility once (libmpv accepts only the C numeric locale); later calls do nothing.
    static void ensureInitialized();
    // Whether the player may open `url`: only http and https addresses (the addresses come from a
    // server, and the engine would also open local files and many other protocols).
    static bool isAllowedAddress(const QString& url);

    ~VideoPlayer() override;

    // Opens `url` and starts playing at once; false (and a log line) for an address that is not
    // allowed, which leaves the player without media.
    bool open(const QString& url);
    // Opens a clip that ships with the application: an absolute path to an existing file; false
    // (and a log line) otherwise.
    bool openFile(const QString& path);
    // Plays the playlist again from the start when it ends.
    void setLoopPlaylist(bool loop);
    bool loopPlaylist() const { return _loop; }
    void setPaused(bool paused);
    void seek(double seconds);
    // Stops playback at once and releases the engine; afterwards every call and every late report
    // of the engine does nothing.
    void dispose();
    bool isDisposed() const { return _disposed; }

    const QString& url() const { return _url; }
    bool paused() const { return _paused; }
    double position() const { return _position; }
    double duration() const { return _duration; }

    enum class Render { none, newFrame, redrawn };
    // Renders the current picture into `target` (its size is the output size): `newFrame` when the
    // engine had a new picture, `redrawn` when `force` drew the last one again, `none` when nothing
    // was drawn.
    Render renderFrame(QImage& target, bool force);

signals:
    // A new picture can be rendered (on the main thread).
    void frameAvailable();
    // Position, duration or the pause state changed.
    void progressChanged();
    // The opened address cannot be played.
    void failed(const QString& message);

protected:
    VideoPlayer() = default;
    virtual void doOpen(const QString& url) = 0;
    virtual void doSetLoop(bool loop) = 0;
    virtual void doSetPaused(bool paused) = 0;
    virtual void doSeek(double seconds) = 0;
    virtual void doDispose() = 0;
    virtual Render doRender(QImage& target, bool force) = 0;

    // What an engine reports, on the main thread; ignored once disposed.
    void reportFrameAvailable();
    void reportProgress(double position, double duration, bool paused);
    void reportFailure(const QString& message);

private:
    QString _url;
    bool _loop = false;
    bool _paused = false;
    bool _disposed = false;
    double _position = 0;
    double _duration = 0;
};

// Makes the players of a screen; injected wherever a card or a dialog plays a video.
using VideoPlayerFactory = std::function<std::unique_ptr<VideoPlayer>()>;

// The video output of one player: renders a picture whenever the player has one, at the size the
// view asks for, and tells when the first picture of the player's address is there.
class VideoController : public QObject {
    Q_OBJECT
public:
    explicit VideoController(VideoPlayer* player, QObject* parent = nullptr);

    VideoPlayer* player() const { return _player.data(); }
    // The size of the pictures in device pixels; a change draws the last picture again.
    void setOutputSize(QSize size);
    QSize outputSize() const { return _size; }
    const QImage& frame() const { return _frame; }
    bool hasFirstFrame() const { return _firstFrame; }
    // Renders now when the player has a new picture (or `force`); answers whether a picture was drawn.
    bool renderNow(bool force = false);

signals:
    void frameUpdated();
    // Once per controller: the first new picture was rendered.
    void firstFrame();

private:
    QPointer<VideoPlayer> _player;
    QSize _size;
    QImage _frame;
    std::shared_ptr<void> _buffer;  // 64-byte aligned pixels of `_frame`
    bool _firstFrame = false;
};
