#pragma once
// The new-device test dialog: the common frame (900 x 580) around the view of the current step and
// the tips bar over its top edge. It creates the controller, registers it for its own lifetime and
// rebuilds from it; every decision is the controller's.
#include <QPointer>
#include <QWidget>

#include "widgets/dialog_content/dialog_common_content_widget.h"

class DeviceTestingController;
class TutorialCarousel;

class DeviceTestingView : public DialogCommonContentWidget {
    Q_OBJECT
public:
    explicit DeviceTestingView(QWidget* parent = nullptr);
    ~DeviceTestingView() override;

    DeviceTestingController* controller() const;
    // The view of the current step (object name: the step's name) and the tips bar.
    QWidget* stepView() const { return _stepView; }
    QWidget* tipsBar() const { return _tips; }
    TutorialCarousel* carousel() const;

private:
    void rebuild();
    QWidget* buildStep(QWidget* parent);
    QWidget* buildTips(QWidget* parent);
    QWidget* buildInformation(QWidget* parent);
    void placeTips();
    bool eventFilter(QObject* watched, QEvent* e) override;

    QPointer<DeviceTestingController> _controller;
    QWidget* _body = nullptr;
    QPointer<QWidget> _stepView;
    QPointer<QWidget> _tips;
    QPointer<TutorialCarousel> _carousel;
};
