#pragma once
// The calibration's instruction video: the clip that ships beside the application, looping, fitted
// and centred on light grey. A new player per showing; it is disposed when the widget goes.
#include <QPointer>
#include <QWidget>
#include <memory>

#include "platform/video_player.h"

class VideoView;

class MyVideo : public QWidget {
    Q_OBJECT
public:
    MyVideo(const VideoPlayerFactory& players, const QString& clipPath, QWidget* parent = nullptr);
    ~MyVideo() override;

    VideoPlayer* player() const { return _player.get(); }
    VideoView* view() const { return _view; }
    // "calibration.mp4" in the folder of the running program.
    static QString defaultClipPath();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    std::unique_ptr<VideoPlayer> _player;
    VideoView* _view = nullptr;
};
