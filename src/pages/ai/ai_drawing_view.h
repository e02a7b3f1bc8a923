#pragma once
// The AI drawing dialog: the kit's 1050 x 830 frame "AI_GRAPHIC_ASSISTANT" over a modal barrier
// that a press outside does not close. The mode switch, the form column, the generate button and
// the result panel, rebuilt from its controller under "Ai_view", "Ai_form_view", "Ai_image_view".
#include <QPointer>

#include "widgets/dialog_content/dialog_common_content_widget.h"

class AiDrawingController;
class ModalRoute;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class CustomSlider;
class ToolInputButton;

class AiDrawingView : public DialogCommonContentWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 1050;
    static constexpr int kHeight = 830;
    static constexpr int kContentWidth = 896;

    // Opens the dialog over `context`'s window; answers its route (nullptr when nothing opened).
    static ModalRoute* open(QWidget* context);

    explicit AiDrawingView(QWidget* parent = nullptr);
    ~AiDrawingView() override;

    AiDrawingController* controller() const { return _controller; }
    // The transparent cover that takes every pointer press while the input is blocked.
    QWidget* blocker() const { return _blocker; }
    QWidget* form() const { return _form; }
    QWidget* imagePanel() const { return _imagePanel; }
    QPushButton* generateButton() const { return _generate; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void refreshView();
    void rebuildForm();
    void rebuildImagePanel();
    void syncNumbers();
    QWidget* buildNumber(int type, const QString& titleKey, QWidget* parent);

    AiDrawingController* _controller;
    QWidget* _body = nullptr;
    QScrollArea* _hscroll = nullptr;
    QWidget* _modeSwitch = nullptr;
    QVBoxLayout* _formHost = nullptr;
    QPointer<QWidget> _form;
    QPointer<QScrollArea> _formScroll;
    QVBoxLayout* _imageHost = nullptr;
    QPointer<QWidget> _imagePanel;
    QPushButton* _generate = nullptr;
    QWidget* _blocker = nullptr;
    bool _readySent = false;
};
