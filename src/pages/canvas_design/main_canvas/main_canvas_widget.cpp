#include "pages/canvas_design/main_canvas/main_canvas_widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTouchEvent>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "core/painting_board/design_board.h"
#include "core/provider/gesture_provider.h"
#include "pages/canvas_design/main_canvas/axis_widget.h"
#include "pages/canvas_design/main_canvas/canvas_common_paint.h"
#include "pages/canvas_design/main_canvas/canvas_navigation_bar_widget.h"
#include "pages/canvas_design/main_canvas/main_canvas_controller.h"
#include "pages/canvas_design/text_field/custom_text_field_widget.h"
#include "pages/canvas_design/widgets/mouse_click_menu/mouse_click_menu_widget.h"
#include "pages/main_window/main_window_controller.h"
#include "platform/pointer_event.h"
#include "widgets/context_menu/context_menu_overlay.h"

namespace {

// A wheel notch as the canvas's wheel commands count it: three lines of 20.
constexpr double kWheelNotchDelta = 60;

int buttonsOf(Qt::MouseButtons b) {
    int out = 0;
    if (b & Qt::LeftButton) out |= PointerEvent::kPrimaryButton;
    if (b & Qt::RightButton) out |= PointerEvent::kSecondaryButton;
    if (b & Qt::MiddleButton) out |= PointerEvent::kMiddleButton;
    if (b & Qt::BackButton) out |= PointerEvent::kBackButton;
    if (b & Qt::ForwardButton) out |= PointerEvent::kForwardButton;
    return out;
}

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

// The main window's focus target takes the keys back, so they reach the shortcut table.
void returnFocusToWindow() {
    auto* window = ControllerRegistry::instance().find<MainWindowController>();
    if (window && window->focusNode) window->focusNode->setFocus(Qt::MouseFocusReason);
}

// The painted canvas: the background, the design board, and the pointer listener around it.
class MainPainterWidget : public QWidget {
public:
    MainPainterWidget(MainCanvasController* controller, QWidget* parent) : QWidget(parent), _controller(controller) {
        setObjectName(QStringLiteral("mainPainter"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_AcceptTouchEvents);
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
    }

    // The cursor the current session and hover mode ask for; the one beneath when none.
    void refreshCursor() {
        if (const std::optional<QCursor> c = _controller->getMouseHoverCursor()) setCursor(*c);
        else unsetCursor();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter canvas(this);
        const QSizeF size(this->size());
        // Qt clips a widget's painting to its own rectangle already; a clip set here would keep the
        // board from drawing its design from the kept picture.
        canvas.save();
        CanvasCommonPaint::drawBackground(canvas, size);
        _controller->paint(canvas, size);
        canvas.restore();
    }

    void mousePressEvent(QMouseEvent* e) override {
        e->accept();
        returnFocusToWindow();
        press(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        e->accept();
        returnFocusToWindow();
        const bool firstButton = (e->buttons() & ~e->button()) == Qt::NoButton;
        press(e);
        if (firstButton && e->button() == Qt::LeftButton) _controller->onDoubleTapDown();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        e->accept();
        if (e->buttons() == Qt::NoButton) {
            _controller->onPointerHover(pointer(PointerPhase::hover, e, 0));
        } else {
            _controller->onPointerMove(pointer(PointerPhase::move, e, buttonsOf(e->buttons())));
        }
        refreshCursor();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        e->accept();
        // A button let go while another stays down changes the buttons of a pointer still down.
        if (e->buttons() != Qt::NoButton) {
            _controller->onPointerMove(pointer(PointerPhase::move, e, buttonsOf(e->buttons())));
        } else {
            _controller->onPointerUp(pointer(PointerPhase::up, e, 0));
        }
        refreshCursor();
    }
    void wheelEvent(QWheelEvent* e) override {
        e->accept();
        PointerEvent p;
        p.phase = PointerPhase::hover;
        p.kind = kindOf(e->pointingDevice());
        p.buttons = buttonsOf(e->buttons());
        p.localPosition = e->position();
        const QPointF pixels(e->pixelDelta());
        const QPointF notches = QPointF(e->angleDelta()) / 120.0 * kWheelNotchDelta;
        // Turning towards the user scrolls down: positive, where Qt counts it negative.
        p.scrollDelta = -(pixels.isNull() ? notches : pixels);
        _controller->onPointerSignal(p);
    }
    bool event(QEvent* e) override {
        switch (e->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel: touch(static_cast<QTouchEvent*>(e)); return true;
        case QEvent::NativeGesture: nativeGesture(static_cast<QNativeGestureEvent*>(e)); return true;
        default: return QWidget::event(e);
        }
    }

private:
    PointerEvent pointer(PointerPhase phase, QMouseEvent* e, int buttons) {
        PointerEvent p;
        p.phase = phase;
        p.kind = kindOf(e->pointingDevice());
        p.buttons = buttons;
        p.localPosition = e->position();
        p.delta = phase == PointerPhase::down ? QPointF() : e->position() - _last;
        _last = e->position();
        return p;
    }
    void press(QMouseEvent* e) {
        // A second button pressed while one is down changes the buttons of that pointer.
        if ((e->buttons() & ~e->button()) != Qt::NoButton) {
            _controller->onPointerMove(pointer(PointerPhase::move, e, buttonsOf(e->buttons())));
        } else {
            _controller->onCanvasPointerDown(pointer(PointerPhase::down, e, buttonsOf(e->buttons())));
        }
        refreshCursor();
    }

    // Each finger is a pointer of its own; two or more also make a scale gesture.
    void touch(QTouchEvent* e) {
        if (e->type() == QEvent::TouchBegin) returnFocusToWindow();
        for (const QEventPoint& point : e->points()) {
            PointerEvent p;
            p.kind = PointerDeviceKind::touch;
            p.pointer = point.id() + 1;
            p.localPosition = point.position();
            p.delta = point.position() - point.lastPosition();
            switch (point.state()) {
            case QEventPoint::State::Pressed:
                p.phase = PointerPhase::down;
                p.buttons = PointerEvent::kPrimaryButton;
                p.delta = {};
                _controller->onCanvasPointerDown(p);
                break;
            case QEventPoint::State::Updated:
                p.phase = PointerPhase::move;
                p.buttons = PointerEvent::kPrimaryButton;
                _controller->onPointerMove(p);
                break;
            case QEventPoint::State::Released:
                p.phase = PointerPhase::up;
                _controller->onPointerUp(p);
                break;
            default: break;
            }
        }
        scale(e);
    }
    void scale(QTouchEvent* e) {
        QList<const QEventPoint*> down;
        for (const QEventPoint& point : e->points())
            if (point.state() != QEventPoint::State::Released) down.push_back(&point);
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
        if (!_scaleSpan || _scaleCount != down.size()) {
            _scaleSpan = span;
            _scaleCount = int(down.size());
            _controller->onScaleStart(ScaleStartDetails{global});
            return;
        }
        ScaleUpdateDetails d;
        d.focalPoint = global;
        d.localFocalPoint = local;
        d.scale = *_scaleSpan > 0 ? span / *_scaleSpan : 1;
        d.pointerCount = int(down.size());
        _controller->onScaleUpdate(d);
    }

    void nativeGesture(QNativeGestureEvent* e) {
        e->accept();
        switch (e->gestureType()) {
        case Qt::BeginNativeGesture:
            _panZoomScale = 1;
            _controller->onPointerPanZoomStart(PointerPanZoomStartEvent{e->position()});
            break;
        case Qt::ZoomNativeGesture:
            _panZoomScale *= 1 + e->value();
            _controller->onPointerPanZoomUpdate(PointerPanZoomUpdateEvent{e->position(), {}, _panZoomScale});
            break;
        case Qt::PanNativeGesture:
            _controller->onPointerPanZoomUpdate(PointerPanZoomUpdateEvent{e->position(), e->delta(), _panZoomScale});
            break;
        default: break;
        }
    }

    MainCanvasController* _controller;
    QPointF _last;
    std::optional<double> _scaleSpan;
    int _scaleCount = 0;
    double _panZoomScale = 1;
};

QScrollBar* makeScrollBar(Qt::Orientation axis, QWidget* parent) {
    auto* bar = new QScrollBar(axis, parent);
    bar->setObjectName(axis == Qt::Horizontal ? QStringLiteral("axisHorizontal") : QStringLiteral("axisVertical"));
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setStyleSheet(QStringLiteral(
        "QScrollBar { background: rgba(0, 0, 0, 18); border: none; margin: 0; }"
        "QScrollBar::handle { background: rgba(0, 0, 0, 70); border-radius: 3px; margin: 3px; }"
        "QScrollBar::handle:horizontal { min-width: 24px; } QScrollBar::handle:vertical { min-height: 24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"));
    return bar;
}

}  // namespace

MainCanvasWidget::MainCanvasWidget(QWidget* parent) : QWidget(parent), _controller(new MainCanvasController(this)) {
    setObjectName(QStringLiteral("mainCanvas"));
    setFocusPolicy(Qt::NoFocus);
    ControllerRegistry::instance().put<MainCanvasController>(_controller);
    _controller->onInit();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _navigationBar = new CanvasNavigationBarWidget(this);
    column->addWidget(_navigationBar);

    MainCanvasController* c = _controller;
    auto source = [c](AxisPainter& p) {
        DesignBoard* board = MainCanvasController::designBoard();
        if (!board) return;
        const GestureData& g = *board->gestureProvider->gestureData;
        p.origin = g.rulerOrigin;
        p.numberInterval = g.rulerStep;
        p.majorMarkSpacing = g.rulerScreenStep;
        p.sizeUnit = board->sizeUnit();
        p.selectedLayerBounds = c->getBoundsBySelectedLayers();
    };
    _axisX = new AxisWidget(Qt::Horizontal, source, this);
    column->addWidget(_axisX);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addLayout(row, 1);
    _axisY = new AxisWidget(Qt::Vertical, source, this);
    row->addWidget(_axisY);

    _stack = new QWidget(this);
    _stack->setObjectName(QStringLiteral("mainCanvasStack"));
    _stack->installEventFilter(this);
    row->addWidget(_stack, 1);

    auto* painter = new MainPainterWidget(_controller, nullptr);
    _canvas = painter;
    _overlay = new ContextMenuOverlayState(painter, [] { return new MouseClickMenuWidget; }, _stack);
    _controller->contextMenuKey = _overlay;
    _textField = new CustomTextFieldWidget(_stack);
    _horizontal = makeScrollBar(Qt::Horizontal, _stack);
    _vertical = makeScrollBar(Qt::Vertical, _stack);
    _controller->attachScrollBars(_horizontal, _vertical);

    _controller->registerRefresh(MainCanvasController::kMainCanvasController, this, [this, painter] {
        _navigationBar->refresh();
        _axisX->update();
        _axisY->update();
        syncScrollBar(_horizontal);
        syncScrollBar(_vertical);
        painter->refreshCursor();
        painter->update();
    });
    _controller->registerRefresh(MainCanvasController::kMainPainter, painter, [painter] {
        painter->refreshCursor();
        painter->update();
    });
    _controller->registerRefresh(MainCanvasController::kAxisX, _axisX, [this] { _axisX->update(); });
    _controller->registerRefresh(MainCanvasController::kAxisY, _axisY, [this] { _axisY->update(); });
    _controller->registerRefresh(MainCanvasController::kAxisHorizontal, _horizontal,
                                 [this] { syncScrollBar(_horizontal); });
    _controller->registerRefresh(MainCanvasController::kAxisVertical, _vertical, [this] { syncScrollBar(_vertical); });
    _controller->onReady();
}

MainCanvasWidget::~MainCanvasWidget() {
    auto& registry = ControllerRegistry::instance();
    if (registry.find<MainCanvasController>() == _controller) registry.remove<MainCanvasController>();
    else _controller->onClose();
}

bool MainCanvasWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _stack && event->type() == QEvent::Resize) layoutStack();
    return QWidget::eventFilter(watched, event);
}

void MainCanvasWidget::layoutStack() {
    const int w = _stack->width(), h = _stack->height(), t = kScrollBarThickness;
    _overlay->setGeometry(0, 0, w, h);
    _textField->setGeometry(0, 0, w, h);
    _horizontal->setGeometry(0, h - t, qMax(0, w - t), t);
    _vertical->setGeometry(w - t, 0, t, qMax(0, h - t));
    _horizontal->raise();
    _vertical->raise();
    syncScrollBar(_horizontal);
    syncScrollBar(_vertical);
}

void MainCanvasWidget::syncScrollBar(QScrollBar* bar) {
    const int view = bar->orientation() == Qt::Horizontal ? bar->width() : bar->height();
    const int space = int(std::lround(_controller->getAxisSpace()));
    // Giving the bar its lengths must not pan the board, even while it is pressed.
    const QSignalBlocker quiet(bar);
    bar->setPageStep(qMax(1, view));
    bar->setSingleStep(20);
    bar->setRange(0, qMax(0, space - view));
}
