#pragma once
// The on-canvas text editor's place in the canvas stack, over the painted board and under the
// scroll bars. It stays hidden until text editing on the canvas is built on it.
#include <QWidget>

class CustomTextFieldWidget : public QWidget {
    Q_OBJECT
public:
    explicit CustomTextFieldWidget(QWidget* parent = nullptr);
};
