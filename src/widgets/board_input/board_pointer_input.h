#pragma once

#include <QPointF>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "platform/pointer_event.h"

class QEvent;
class QMouseEvent;
class QNativeGestureEvent;
class QScrollBar;
class QTouchEvent;
class QWheelEvent;
class QWidget;

// What a painted board answers to. `onBoardPointerDown` is a first button or a finger going down;
// a further button pressed or let go while one stays down comes as a move with the new buttons.
class BoardInputTarget {
public:
    virtual ~BoardInputTarget() = default;
    virtual void onBoardPointerDown(const PointerEvent& event) = 0;
    virtual void onPointerMove(const PointerEvent& event) = 0;
    virtual void onPointerUp(const PointerEvent& event) = 0;
    virtual void onPointerHover(const PointerEvent& event) = 0;
    // The mouse left the board's widget.
    virtual void onPointerExit() {}
    // A wheel turn, in pixels, positive downwards.
    virtual void onPointerSignal(const PointerEvent& event) = 0;
    virtual void onDoubleTapDown() = 0;
    virtual void onScaleStart(const ScaleStartDetails& details) = 0;
    virtual void onScaleUpdate(const ScaleUpdateDetails& details) = 0;
    virtual void onPointerPanZoomStart(const PointerPanZoomStartEvent& event) = 0;
    virtual void onPointerPanZoomUpdate(const PointerPanZoomUpdateEvent& event) = 0;
};

// Qt's mouse, wheel, touch and native gesture events of one board widget, as the pointer events
// and gestures the board's handlers take.
class BoardPointerInput {
public:
    // The target is a QObject too; nothing reaches it once it is gone.
    template <class Target>
    explicit BoardPointerInput(Target* target) : _guard(target), _target(target) {}

    // Called before a press or a first touch reaches the target (e.g. to give the keys back).
    std::function<void()> beforePress;
    // Called after each mouse event was handled (e.g. to set the hover cursor).
    std::function<void()> afterMouse;

    // Handles the event when it is one of the above and returns true; false for any other.
    bool handle(QEvent* event);

private:
    PointerEvent pointer(PointerPhase phase, QMouseEvent* e, int buttons);
    void press(QMouseEvent* e, bool doubleClick);
    void move(QMouseEvent* e);
    void release(QMouseEvent* e);
    void wheel(QWheelEvent* e);
    void touch(QTouchEvent* e);
    void scale(QTouchEvent* e);
    void nativeGesture(QNativeGestureEvent* e);

    BoardInputTarget* target() const { return _guard ? _target : nullptr; }

    QPointer<QObject> _guard;
    BoardInputTarget* _target;
    QPointF _last;  // on the screen
    std::optional<double> _scaleSpan;
    int _scaleCount = 0;
    double _panZoomScale = 1;
};

// The two scroll bars of a board: `dragging` is set while either is pressed, and their moves are
// reported only then; `jump` puts them where the board's layer bounds say.
class BoardScrollBars {
public:
    using Scrolled = std::function<void(Qt::Orientation axis, int offset)>;
    using Dragging = std::function<void(bool dragging)>;
    // A thin bar with its thumb and track always visible, taking no focus.
    static QScrollBar* make(Qt::Orientation axis, QWidget* parent, const QString& objectName);
    // `context` owns the connections and the press watchers' lifetime.
    static void attach(QObject* context, QScrollBar* horizontal, QScrollBar* vertical, Dragging dragging,
                       Scrolled scrolled);
    // Each bar's range becomes the axis space less its page, its value minus the board's edge.
    static void jump(QScrollBar* horizontal, QScrollBar* vertical, const QRectF& boardBounds, double axisSpace);
};
