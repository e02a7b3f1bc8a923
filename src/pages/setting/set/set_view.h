#pragma once
// The settings dialog (640 x 462, "SET_UP"): the interface language among the eleven offered and
// the display unit (inch or mm), each in a pill picker, and DONE, which saves. The close glyph
// closes without saving.
#include "widgets/dialog_content/dialog_common_content_widget.h"

class PopOverCustomButton;
class QLabel;
class RoundFillButton;
class SetController;

class SetView : public DialogCommonContentWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 462;
    static constexpr int kVisibleLanguageRows = 5;

    explicit SetView(QWidget* parent = nullptr);
    ~SetView() override;

    SetController* controller() const { return _controller; }
    PopOverCustomButton* languagePicker() const { return _languagePicker; }
    PopOverCustomButton* unitPicker() const { return _unitPicker; }
    QLabel* languageText() const { return _languageText; }
    QLabel* unitText() const { return _unitText; }
    RoundFillButton* doneButton() const { return _done; }

private:
    void refresh();

    SetController* _controller;
    PopOverCustomButton* _languagePicker = nullptr;
    PopOverCustomButton* _unitPicker = nullptr;
    QLabel* _languageText = nullptr;
    QLabel* _unitText = nullptr;
    RoundFillButton* _done = nullptr;
};
