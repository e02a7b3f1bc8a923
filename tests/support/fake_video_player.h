#pragma once
// A player for tests: records what it was asked (the record outlives the player), and shows a
// picture of one colour when told.
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <memory>

#include "platform/video_player.h"

struct FakePlayerRecord {
    QString opened;  // the address given to the engine, empty when none was
    bool loop = false;
    int disposed = 0;
    bool destroyed = false;
};

class FakeVideoPlayer : public VideoPlayer {
public:
    explicit FakeVideoPlayer(std::shared_ptr<FakePlayerRecord> r) : record(std::move(r)) {}
    ~FakeVideoPlayer() override { record->destroyed = true; }

    std::shared_ptr<FakePlayerRecord> record;
    QColor colour = Qt::red;

    // As the engine would: a new picture can be rendered.
    void deliverFrame() {
        _hasFrame = true;
        _pending = true;
        reportFrameAvailable();
    }

protected:
    void doOpen(const QString& url) override { record->opened = url; }
    void doSetLoop(bool loop) override { record->loop = loop; }
    void doSetPaused(bool p) override { reportProgress(position(), duration(), p); }
    void doSeek(double s) override { reportProgress(s, duration(), paused()); }
    void doDispose() override { ++record->disposed; }
    Render doRender(QImage& target, bool force) override {
        if (!_pending && !force) return Render::none;
        const bool fresh = _pending;
        _pending = false;
        target.fill(_hasFrame ? colour : QColor(Qt::black));
        return fresh ? Render::newFrame : Render::redrawn;
    }

private:
    bool _hasFrame = false;
    bool _pending = false;
};

// Makes fake players and keeps their records in order of making.
struct FakePlayers {
    QList<std::shared_ptr<FakePlayerRecord>> records;
    QList<QPointer<FakeVideoPlayer>> players;

    VideoPlayerFactory factory() {
        return [this]() -> std::unique_ptr<VideoPlayer> {
            auto r = std::make_shared<FakePlayerRecord>();
            records << r;
            auto p = std::make_unique<FakeVideoPlayer>(r);
            players << p.get();
            return p;
        };
    }
    FakeVideoPlayer* live() const { return players.isEmpty() ? nullptr : players.last().data(); }
};
