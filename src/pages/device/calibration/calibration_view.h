#pragma once
// The machine calibration dialog: the common frame (900 x 580) around the view of the current step
// and the tips bar over its top edge. It creates the calibration controller, registers it for its
// own lifetime and rebuilds from it; every decision is the controller's.
#include <QPointer>
#include <QWidget>

#include "platform/video_player.h"
#include "widgets/dialog_content/dialog_common_content_widget.h"

class CalibrationController;

class CalibrationView : public DialogCommonContentWidget {
    Q_OBJECT
public:
    // `players` makes the instruction video's players (default: libmpv's); `clipPath` is the video
    // (default: beside the program).
    explicit CalibrationView(VideoPlayerFactory players = {}, QString clipPath = {}, QWidget* parent = nullptr);
    ~CalibrationView() override;

    CalibrationController* controller() const;
    // The view of the current step (object name: the step's name) and the tips bar.
    QWidget* stepView() const { return _stepView; }
    QWidget* tipsBar() const { return _tips; }

private:
    void rebuild();
    QWidget* buildStep(QWidget* parent);
    QWidget* buildTips(QWidget* parent);
    void placeTips();
    bool eventFilter(QObject* watched, QEvent* e) override;

    QPointer<CalibrationController> _controller;
    VideoPlayerFactory _players;
    QString _clipPath;
    QWidget* _body = nullptr;
    QPointer<QWidget> _stepView;
    QPointer<QWidget> _tips;
};
