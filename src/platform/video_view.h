#pragma once
// The view of a video output: paints the latest picture (fitted and centred on black by the
// renderer) and asks its output for pictures of its own size. With controls it shows our playback
// bar over the bottom: play/pause, the position slider and the time.
#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;
class VideoController;

class VideoView : public QWidget {
    Q_OBJECT
public:
    VideoView(VideoController* controller, bool controls, QWidget* parent = nullptr);

    VideoController* controller() const { return _controller; }
    QWidget* controlsBar() const { return _bar; }
    QToolButton* playPauseButton() const { return _playPause; }
    QSlider* positionSlider() const { return _slider; }
    QLabel* timeLabel() const { return _time; }
    // "m:ss / m:ss".
    static QString timeText(double position, double duration);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void refreshControls();

    VideoController* _controller;
    QWidget* _bar = nullptr;
    QToolButton* _playPause = nullptr;
    QSlider* _slider = nullptr;
    QLabel* _time = nullptr;
    bool _dragging = false;
};
