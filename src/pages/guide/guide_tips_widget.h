#pragma once
// The tour's step card: the looping step video (GuideVideoWidget) over the step's title, text and
// control row (SKIP link, back and next pills). The card exists only while its step is current, so
// its player is made when the step starts and disposed when it is left.
#include <QObject>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/rx.h"
#include "platform/video_player.h"

class NextBtnView;
class PreviousBtnView;
class QAbstractButton;
class QLabel;
class VideoView;

// Holds nothing; writes a line when a card starts and when it closes.
class GuideTipsController : public QObject {
    Q_OBJECT
public:
    explicit GuideTipsController(QObject* parent = nullptr);
    ~GuideTipsController() override;
};

// The card's video area, 400 × 226: the step video, the white cover with the spinner until the
// first picture, the notch picture and the step counter.
class GuideVideoWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 226;

    GuideVideoWidget(int index, const VideoPlayerFactory& players, QWidget* parent = nullptr);
    ~GuideVideoWidget() override;

    VideoPlayer* player() const { return _player.get(); }
    VideoController* controller() const { return _controller; }
    VideoView* videoWidget() const { return _videoWidget; }
    QWidget* cover() const { return _cover; }
    QWidget* counter() const { return _counter; }
    Rx<bool> firstFrameShown{false};
    // "i/7" for step index i-1.
    static QString counterText(int index);

protected:
    void paintEvent(QPaintEvent* e) override;
    // A card that is put away stops its video at once.
    void hideEvent(QHideEvent* e) override;

private:
    int _index;
    std::unique_ptr<VideoPlayer> _player;
    VideoController* _controller = nullptr;
    VideoView* _videoWidget = nullptr;
    QWidget* _cover = nullptr;
    QWidget* _notch = nullptr;
    QWidget* _counter = nullptr;
};

class GuideTipsWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 400;

    struct Options {
        int index = 0;
        std::function<void()> onBack;  // the back pill only when set
        std::function<void()> onNext;
        std::function<void()> onSkip;
        bool showSkip = true;
        QString backText;  // translation keys; "BACK" and "NEXT" when empty
        QString nextText;
    };
    GuideTipsWidget(Options options, const VideoPlayerFactory& players, QWidget* parent = nullptr);

    GuideVideoWidget* video() const { return _video; }
    QLabel* titleLabel() const { return _title; }
    QLabel* contentLabel() const { return _content; }
    QAbstractButton* skipButton() const { return _skip; }
    PreviousBtnView* backButton() const { return _back; }
    NextBtnView* nextButton() const { return _next; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    Options _options;
    GuideTipsController* _controller;
    GuideVideoWidget* _video = nullptr;
    QLabel* _title = nullptr;
    QLabel* _content = nullptr;
    QAbstractButton* _skip = nullptr;
    PreviousBtnView* _back = nullptr;
    NextBtnView* _next = nullptr;
};
