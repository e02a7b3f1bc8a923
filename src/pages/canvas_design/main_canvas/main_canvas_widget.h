#pragma once
// The canvas view: board tabs, rulers, the painted design board and its scroll bars. It hands
// every pointer event to the current session's tool handler.
#include <QWidget>

class MainCanvasWidget : public QWidget {
    Q_OBJECT
public:
    explicit MainCanvasWidget(QWidget* parent = nullptr);
};
