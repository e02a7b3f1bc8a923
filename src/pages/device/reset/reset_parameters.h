#pragma once
// The machine parameter reset dialog: the common frame (900 x 584) around the tips strip, the step
// header, the current step's content and the step button. It creates the controller, registers it
// for its own lifetime and rebuilds from it.
#include <QPointer>
#include <QWidget>
#include <optional>

#include "widgets/dialog_content/dialog_common_content_widget.h"

class QVBoxLayout;
class ResetParametersController;

class ResetParameters : public DialogCommonContentWidget {
    Q_OBJECT
public:
    explicit ResetParameters(QWidget* parent = nullptr);
    ~ResetParameters() override;

    ResetParametersController* controller() const;
    // The current step's content (object name: the step's name).
    QWidget* stepView() const { return _stepView; }

private:
    void rebuild();
    QWidget* buildStep(QWidget* parent);

    QPointer<ResetParametersController> _controller;
    QVBoxLayout* _layout = nullptr;
    QPointer<QWidget> _stepView;
    std::optional<int> _builtStep;
};
