#pragma once
// The feedback dialog (640 x 540, "FEEDBACK"): the reply e-mail, the machine model and the program
// function dropdowns, the description (at most 1000 characters, counted in its lower right corner)
// and SUBMIT.
#include <QPlainTextEdit>

#include "widgets/dialog_content/dialog_common_content_widget.h"
#include "widgets/dropdown/custom_dropdown_menu.h"

class FeedbackController;
class QLabel;
class QLineEdit;
class RoundFillButton;

// The description input: plain text that never holds more than `maxLength` characters, with the
// "n/1000" counter drawn inside its lower right corner.
class FeedbackContentEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    FeedbackContentEdit(int maxLength, QWidget* parent = nullptr);
    QLabel* counter() const { return _counter; }
    void setError(bool error);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void enforceLength();
    void refreshCounter();
    int _maxLength;
    QLabel* _counter;
    bool _enforcing = false;
};

class FeedbackView : public DialogCommonContentWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 540;
    static constexpr int kBodyWidth = 440;

    explicit FeedbackView(QWidget* parent = nullptr);
    ~FeedbackView() override;

    FeedbackController* controller() const { return _controller; }
    QLineEdit* emailField() const { return _email; }
    QLabel* emailError() const { return _emailError; }
    GenericDropdownMenu<QString>* deviceMenu() const { return _device; }
    GenericDropdownMenu<QString>* functionMenu() const { return _function; }
    FeedbackContentEdit* contentField() const { return _content; }
    QLabel* contentError() const { return _contentError; }
    RoundFillButton* submitButton() const { return _submit; }
    // The counter as the user reads it ("12/1000").
    QString counterText() const;

private:
    void refresh();

    FeedbackController* _controller;
    QLineEdit* _email = nullptr;
    QLabel* _emailError = nullptr;
    QWidget* _deviceHolder = nullptr;
    QWidget* _functionHolder = nullptr;
    GenericDropdownMenu<QString>* _device = nullptr;
    GenericDropdownMenu<QString>* _function = nullptr;
    FeedbackContentEdit* _content = nullptr;
    QLabel* _contentError = nullptr;
    RoundFillButton* _submit = nullptr;
};
