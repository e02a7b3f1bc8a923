#pragma once
// The firmware update dialog: the common frame (900 x 584) around the tips strip, the current
// step's content and the step button. It creates the controller, registers it for its own
// lifetime and rebuilds from it; every decision is the controller's.
#include <QPointer>
#include <QWidget>

#include "widgets/dialog_content/dialog_common_content_widget.h"

class FirmwareUpdateController;
class QVBoxLayout;
class TutorialCarousel;

class FirmwareUpdateWidget : public DialogCommonContentWidget {
    Q_OBJECT
public:
    explicit FirmwareUpdateWidget(QWidget* parent = nullptr);
    ~FirmwareUpdateWidget() override;

    FirmwareUpdateController* controller() const;
    // The current step's content (object name: the step's name).
    QWidget* stepView() const { return _stepView; }
    TutorialCarousel* carousel() const;

private:
    void rebuild();
    QWidget* buildStep(QWidget* parent);
    QWidget* buildTips(QWidget* parent);
    QWidget* buildDownloadStep(QWidget* parent);
    QWidget* buildReadyStep(QWidget* parent);

    QPointer<FirmwareUpdateController> _controller;
    QVBoxLayout* _layout = nullptr;
    QPointer<QWidget> _stepView;
    QPointer<TutorialCarousel> _carousel;
};
