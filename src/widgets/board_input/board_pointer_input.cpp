/*
 * Translates Qt's input events into calls on a BoardInputTarget, and ties a pair of scroll bars to
 * a board. handle() sorts the events by type; mouse events pass through pointer(), which remembers
 * the last screen position to work out each movement. Touch events are reported finger by finger
 * and then once more as a scale gesture, while native touchpad gestures keep a running zoom of
 * their own. The scroll bar functions hold no state: attach() wires the bars up, and jump()
 * positions them from the board's bounds.
 */
#include "widgets/board_input/board_pointer_input.h"

#include <QEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QRectF>
#include <QScrollBar>
#include <QTouchEvent>
#include <QWheelEvent>
#include <cmath>

namespace {

// A wheel notch as the boards' wheel commands count it: three lines of 20.
constexpr double kWheelNotchDelta = 60;

// Several held buttons combine into one mask; Qt buttons not listed here are dropped, so holding
// only such a button gives 0.
int buttonsOf(Qt::MouseButtons b) {
    int out = 0;
    if (b & Qt::LeftButton) out |= PointerEvent::kPrimaryButton;
    if (b & Qt::RightButton) out |= PointerEvent::kSecondaryButton;
    if (b & Qt::MiddleButton) out |= PointerEvent::kMiddleButton;
    if (b & Qt::BackButton) out |= PointerEvent::kBackButton;
    if (b & Qt::ForwardButton) out |= PointerEvent::kForwardButton;
    return out;
}

// A missing device and types not listed count as a mouse.
PointerDeviceKind kindOf(const QPointingDevice* device) {
    if (!device) return PointerDeviceKind::mouse;
    switch (device->type()) {
    case QInputDevice::DeviceType::TouchScreen: return PointerDeviceKind::touch;
    case QInputDevice::DeviceType::TouchPad: return PointerDeviceKind::trackpad;
    case QInputDevice::DeviceType::Stylus:
    case QInputDevice::DeviceType::Airbrush:
    case QInputDevice::DeviceType::Puck: return PointerDeviceKind::stylus;
    default: return PointerDeviceKind::mouse;
    }
}

// Reports presses and releases on a scroll bar through the callback. Qt sends the second press of
// a quick pair as a double click instead of a press, so both must count, or dragging after a
// double click would go unnoticed.
class ScrollBarPressWatcher : public QObject {
public:
    ScrollBarPressWatcher(BoardScrollBars::Dragging dragging, QObject* parent)
        : QObject(parent), _dragging(std::move(dragging)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            _dragging(true);
        else if (event->type() == QEvent::MouseButtonRelease)
            _dragging(false);
        // Not consumed: the bar itself still needs the event to move its thumb.
        return false;
    }

private:
    BoardScrollBars::Dragging _dragging;
};

}  // namespace

bool BoardPointerInput::handle(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: press(static_cast<QMouseEvent*>(event), false); break;
    case QEvent::MouseButtonDblClick: press(static_cast<QMouseEvent*>(event), true); break;
    case QEvent::MouseMove: move(static_cast<QMouseEvent*>(event)); break;
    case QEvent::MouseButtonRelease: release(static_cast<QMouseEvent*>(event)); break;
    case QEvent::Wheel: wheel(static_cast<QWheelEvent*>(event)); break;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: touch(static_cast<QTouchEvent*>(event)); break;
    case QEvent::NativeGesture: nativeGesture(static_cast<QNativeGestureEvent*>(event)); break;
    case QEvent::Leave:
        // The widget takes it in as well.
        if (BoardInputTarget* const t = target()) t->onPointerExit();
        return false;
    default: return false;
    }
    // Qt sends the updates and the end of a touch only to a widget that accepted its begin, so
    // this must be reached for TouchBegin too.
    event->accept();
    return true;
}

// Builds the event for a press, move, hover or release and stores its screen position for the next
// one. Call it exactly once per mouse event: going from (100, 50) to (103, 48) gives a delta of
// (3, -2), and a second call for the same event would give zero.
PointerEvent BoardPointerInput::pointer(PointerPhase phase, QMouseEvent* e, int buttons) {
    PointerEvent p;
    p.phase = phase;
    p.kind = kindOf(e->pointingDevice());
    p.buttons = buttons;
    p.localPosition = e->position();
    // Measured on the screen: the board widget itself moves when a bar above it comes or goes.
    p.delta = phase == PointerPhase::down ? QPointF() : e->globalPosition() - _last;
    _last = e->globalPosition();
    return p;
}

void BoardPointerInput::press(QMouseEvent* e, bool doubleClick) {
    // Runs before the target is looked up, so a callback that destroys the target leads to the
    // early return below.
    if (beforePress) beforePress();
    BoardInputTarget* const t = target();
    if (!t) return;
    // buttons() already contains the button just pressed, so that one is taken out first. Pressing
    // right while left is held leaves left over, and the press is sent as a move.
    const bool firstButton = (e->buttons() & ~e->button()) == Qt::NoButton;
    // A second button pressed while one is down changes the buttons of that pointer.
    if (firstButton) t->onBoardPointerDown(pointer(PointerPhase::down, e, buttonsOf(e->buttons())));
    else t->onPointerMove(pointer(PointerPhase::move, e, buttonsOf(e->buttons())));
    // The target is looked up again because the down handler may have destroyed it, which would
    // leave t dangling. The double tap comes after the down of the same press.
    if (doubleClick && firstButton && e->button() == Qt::LeftButton && target()) t->onDoubleTapDown();
    if (afterMouse) afterMouse();
}

void BoardPointerInput::move(QMouseEvent* e) {
    BoardInputTarget* const t = target();
    if (!t) return;
    // Movement with no button held is a hover; with one held it is a move of the pressed pointer.
    if (e->buttons() == Qt::NoButton) t->onPointerHover(pointer(PointerPhase::hover, e, 0));
    else t->onPointerMove(pointer(PointerPhase::move, e, buttonsOf(e->buttons())));
    if (afterMouse) afterMouse();
}

// On a release buttons() no longer holds the button let go, so the up is sent only when the last
// one is released.
void BoardPointerInput::release(QMouseEvent* e) {
    BoardInputTarget* const t = target();
    if (!t) return;
    // A button let go while another stays down changes the buttons of a pointer still down.
    if (e->buttons() != Qt::NoButton) t->onPointerMove(pointer(PointerPhase::move, e, buttonsOf(e->buttons())));
    else t->onPointerUp(pointer(PointerPhase::up, e, 0));
    if (afterMouse) afterMouse();
}

void BoardPointerInput::wheel(QWheelEvent* e) {
    BoardInputTarget* const t = target();
    if (!t) return;
    PointerEvent p;
    p.phase = PointerPhase::hover;
    p.kind = kindOf(e->pointingDevice());
    p.buttons = buttonsOf(e->buttons());
    p.localPosition = e->position();
    const QPointF pixels(e->pixelDelta());
    // angleDelta counts 120 per notch. One notch towards the user is -120, which becomes -60 here
    // and +60 after the sign change below. These notches are used only when the device gives no
    // pixel distance.
    const QPointF notches = QPointF(e->angleDelta()) / 120.0 * kWheelNotchDelta;
    // Turning towards the user scrolls down: positive, where Qt counts it negative.
    p.scrollDelta = -(pixels.isNull() ? notches : pixels);
    t->onPointerSignal(p);
}

// Each finger is a pointer of its own; two or more also make a scale gesture.
void BoardPointerInput::touch(QTouchEvent* e) {
    if (e->type() == QEvent::TouchBegin && beforePress) beforePress();
    BoardInputTarget* const t = target();
    if (!t) return;
    for (const QEventPoint& point : e->points()) {
        PointerEvent p;
        p.kind = PointerDeviceKind::touch;
        // Shifted by one, so a finger with id 0 becomes pointer 1.
        p.pointer = point.id() + 1;
        p.localPosition = point.position();
        // Taken from screen positions for the same reason as in pointer(), but Qt keeps the
        // previous position of each finger, so _last is not involved.
        p.delta = point.globalPosition() - point.globalLastPosition();
        switch (point.state()) {
        case QEventPoint::State::Pressed:
            p.phase = PointerPhase::down;
            p.buttons = PointerEvent::kPrimaryButton;
            p.delta = {};
            t->onBoardPointerDown(p);
            break;
        case QEventPoint::State::Updated:
            p.phase = PointerPhase::move;
            p.buttons = PointerEvent::kPrimaryButton;
            t->onPointerMove(p);
            break;
        case QEventPoint::State::Released:
            p.phase = PointerPhase::up;
            t->onPointerUp(p);
            break;
        // A finger that did not move in this event sends nothing, though scale() still counts it.
        default: break;
        }
    }
    // Comes after the loop, so the target has seen each new finger go down before a scale starts.
    scale(e);
}

// Follows the fingers still down. Their span is the mean distance from their common centre, and
// the scale is the present span over the one at the start: two fingers 100 apart have a span of
// 50, and at 150 apart a span of 75, giving 1.5. The centre is passed on as the focal point.
void BoardPointerInput::scale(QTouchEvent* e) {
    BoardInputTarget* const t = target();
    if (!t) return;
    QList<const QEventPoint*> down;
    for (const QEventPoint& point : e->points())
        if (point.state() != QEventPoint::State::Released) down.push_back(&point);
    // With fewer than two fingers left the gesture is forgotten without telling the target; the
    // next pair begins with a new onScaleStart. This also keeps the divisions below from dividing
    // by zero.
    if (down.size() < 2 || e->type() == QEvent::TouchCancel) {
        _scaleSpan.reset();
        return;
    }
    QPointF global, local;
    for (const QEventPoint* p : down) {
        global += p->globalPosition();
        local += p->position();
    }
    global /= down.size();
    local /= down.size();
    double span = 0;
    for (const QEventPoint* p : down) span += QLineF(p->globalPosition(), global).length();
    span /= down.size();
    // A finger added or lifted changes the span by itself, so the gesture starts afresh with the
    // new count instead of letting the scale jump.
    if (!_scaleSpan || _scaleCount != down.size()) {
        _scaleSpan = span;
        _scaleCount = int(down.size());
        t->onScaleStart(ScaleStartDetails{global});
        return;
    }
    ScaleUpdateDetails d;
    d.focalPoint = global;
    d.localFocalPoint = local;
    // Fingers that started on the same spot have a span of 0; the scale then stays 1.
    d.scale = *_scaleSpan > 0 ? span / *_scaleSpan : 1;
    d.pointerCount = int(down.size());
    t->onScaleUpdate(d);
}

void BoardPointerInput::nativeGesture(QNativeGestureEvent* e) {
    BoardInputTarget* const t = target();
    if (!t) return;
    switch (e->gestureType()) {
    case Qt::BeginNativeGesture:
        _panZoomScale = 1;
        t->onPointerPanZoomStart(PointerPanZoomStartEvent{e->position()});
        break;
    case Qt::ZoomNativeGesture:
        // Each zoom event carries only its own change, so the factors are multiplied up: two
        // events of 0.1 give 1.1 and then 1.21.
        _panZoomScale *= 1 + e->value();
        t->onPointerPanZoomUpdate(PointerPanZoomUpdateEvent{e->position(), {}, _panZoomScale});
        break;
    case Qt::PanNativeGesture:
        // Passes the zoom reached so far, so that panning does not set the board back to a scale
        // of 1.
        t->onPointerPanZoomUpdate(PointerPanZoomUpdateEvent{e->position(), e->delta(), _panZoomScale});
        break;
    default: break;
    }
}

QScrollBar* BoardScrollBars::make(Qt::Orientation axis, QWidget* parent, const QString& objectName) {
    auto* bar = new QScrollBar(axis, parent);
    bar->setObjectName(objectName);
    // Clicking the bar must not take the keyboard focus from the widget that has it.
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setStyleSheet(QStringLiteral(
        "QScrollBar { background: rgba(0, 0, 0, 18); border: none; margin: 0; }"
        "QScrollBar::handle { background: rgba(0, 0, 0, 70); border-radius: 3px; margin: 3px; }"
        "QScrollBar::handle:horizontal { min-width: 24px; } QScrollBar::handle:vertical { min-height: 24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"));
    return bar;
}

// Both bars must exist here, unlike in jump(). `scrolled` is called for each change of value,
// including those jump() causes, so a receiver that wants only the user's drags has to check the
// flag set through `dragging`.
void BoardScrollBars::attach(QObject* context, QScrollBar* horizontal, QScrollBar* vertical, Dragging dragging,
                             Scrolled scrolled) {
    for (QScrollBar* bar : {horizontal, vertical}) {
        // The watcher lives with the bar; the flag it sets belongs to `context`.
        QPointer<QObject> owner(context);
        // An event filter is not a connection and does not end with `context`, hence the guarded
        // pointer; the valueChanged connection below ends with it by itself.
        bar->installEventFilter(new ScrollBarPressWatcher(
            [owner, dragging](bool on) {
                if (owner) dragging(on);
            },
            bar));
        const Qt::Orientation axis = bar->orientation();
        QObject::connect(bar, &QScrollBar::valueChanged, context,
                         [scrolled, axis](int value) { scrolled(axis, value); });
    }
}

// Each bar's page step must be set beforehand, since the range is worked out from it. With an axis
// space of 3000 and a page of 800 the range is 0 to 2200, and a board whose top is at -500 puts
// the vertical bar at 500. A null bar is skipped.
void BoardScrollBars::jump(QScrollBar* horizontal, QScrollBar* vertical, const QRectF& boardBounds, double axisSpace) {
    auto place = [axisSpace](QScrollBar* bar, double position) {
        if (!bar) return;
        const int view = bar->pageStep();
        // Set before the value, because setValue() clamps to the range in force. A page larger
        // than the axis space gives the range 0 to 0.
        bar->setRange(0, qMax(0, int(std::lround(axisSpace)) - view));
        bar->setValue(int(std::lround(position)));
    };
    place(vertical, -boardBounds.top());
    place(horizontal, -boardBounds.left());
}
