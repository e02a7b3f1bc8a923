#pragma once
// The canvas view: board tabs, rulers, the painted design board and its scroll bars. It hands
// every pointer event to the current session's tool handler.
#include <QPointF>
#include <QWidget>

class AxisWidget;
class CanvasNavigationBarWidget;
class ContextMenuOverlayState;
class CustomTextFieldWidget;
class MainCanvasController;
class QScrollBar;

class MainCanvasWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kScrollBarThickness = 12;

    explicit MainCanvasWidget(QWidget* parent = nullptr);
    ~MainCanvasWidget() override;

    MainCanvasController* controller() const { return _controller; }
    // The painted board, the widget that takes the pointer.
    QWidget* canvas() const { return _canvas; }
    ContextMenuOverlayState* contextMenu() const { return _overlay; }
    CanvasNavigationBarWidget* navigationBar() const { return _navigationBar; }
    AxisWidget* axisX() const { return _axisX; }
    AxisWidget* axisY() const { return _axisY; }
    QScrollBar* horizontalScrollBar() const { return _horizontal; }
    QScrollBar* verticalScrollBar() const { return _vertical; }
    CustomTextFieldWidget* textField() const { return _textField; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Places the stack's layers and gives each scroll bar its view length and content length.
    void layoutStack();
    void syncScrollBar(QScrollBar* bar);

    MainCanvasController* _controller;
    CanvasNavigationBarWidget* _navigationBar = nullptr;
    AxisWidget* _axisX = nullptr;
    AxisWidget* _axisY = nullptr;
    QWidget* _stack = nullptr;
    ContextMenuOverlayState* _overlay = nullptr;
    QWidget* _canvas = nullptr;
    CustomTextFieldWidget* _textField = nullptr;
    QScrollBar* _horizontal = nullptr;
    QScrollBar* _vertical = nullptr;
};
