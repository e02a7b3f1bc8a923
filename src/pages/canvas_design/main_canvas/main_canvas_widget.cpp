/*
 * Lays out the canvas page as a navigation bar and a horizontal ruler over a row with the vertical
 * ruler and a stack of overlapping layers. Pointer events enter at the painter and pass through
 * its input helper to the controller. Changes come back through refresh callbacks registered by
 * key, which repaint or resync the widgets concerned. The controller is registered and initialised
 * before the child widgets exist, and told it is ready after the callbacks are in place.
 */
#include "pages/canvas_design/main_canvas/main_canvas_widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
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
#include "widgets/board_input/board_pointer_input.h"
#include "widgets/context_menu/context_menu_overlay.h"

namespace {

// The main window's focus target takes the keys back, so they reach the shortcut table.
void returnFocusToWindow() {
    // Looked up at the time of the press rather than kept; with no window controller or focus
    // node, the focus stays where it is.
    auto* window = ControllerRegistry::instance().find<MainWindowController>();
    if (window && window->focusNode) window->focusNode->setFocus(Qt::MouseFocusReason);
}

// The painted canvas: the background, the design board, and the pointer listener around it.
class MainPainterWidget : public QWidget {
public:
    MainPainterWidget(MainCanvasController* controller, QWidget* parent) : QWidget(parent), _controller(controller) {
        setObjectName(QStringLiteral("mainPainter"));
        // Qt no longer erases the widget before painting, so paintEvent has to cover the whole
        // view, by the background fill or by the board's own grid.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_AcceptTouchEvents);
        // Moves must arrive with no button held, or the hover cursor could not follow the pointer.
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
        _input.beforePress = returnFocusToWindow;
        _input.afterMouse = [this] { refreshCursor(); };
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
        // Under an opaque grid background a full-view fill would be painted over at once.
        if (!_controller->paintCoversView()) CanvasCommonPaint::drawBackground(canvas, size);
        _controller->paint(canvas, size);
        canvas.restore();
    }

    // An event the input helper handles stops here; the rest, paint and resize included, reach the
    // overrides above through QWidget::event.
    bool event(QEvent* e) override { return _input.handle(e) || QWidget::event(e); }

    // Resized last of the canvas's widgets, when its place in the window is already the new one.
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        _controller->viewPlaced(mapTo(window(), QPoint(0, 0)), size());
    }

private:
    MainCanvasController* _controller;
    // Initialised from _controller, so it must stay declared after it.
    BoardPointerInput _input{_controller};
};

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
    // Both rulers share this callback and so read the same gesture data. With no board it returns
    // early and leaves the painter's fields as they were.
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
    // The stack has no layout, since its layers overlap; its resize events are caught here and
    // layoutStack() places them.
    _stack->installEventFilter(this);
    row->addWidget(_stack, 1);

    auto* painter = new MainPainterWidget(_controller, nullptr);
    _canvas = painter;
    _overlay = new ContextMenuOverlayState(painter, [] { return new MouseClickMenuWidget; }, _stack);
    _controller->contextMenuKey = _overlay;
    // It spans the whole stack above the painted canvas, but hides itself or masks itself to its
    // box, so the pointer still reaches the canvas elsewhere.
    _textField = new CustomTextFieldWidget(_stack);
    _horizontal = BoardScrollBars::make(Qt::Horizontal, _stack, QStringLiteral("axisHorizontal"));
    _vertical = BoardScrollBars::make(Qt::Vertical, _stack, QStringLiteral("axisVertical"));
    _controller->attachScrollBars(_horizontal, _vertical);

    _controller->registerRefresh(MainCanvasController::kMainCanvasController, this, [this, painter] {
        _navigationBar->refresh();
        _axisX->update();
        _axisY->update();
        syncScrollBar(_horizontal);
        syncScrollBar(_vertical);
        // The cursor depends on the session and hover mode, which can change while the mouse
        // stands still.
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
    // If another controller has since taken the registry entry, removing it would drop that one,
    // so only this widget's own is closed. The child widgets still exist here: QWidget's
    // destructor deletes them afterwards.
    if (registry.find<MainCanvasController>() == _controller) registry.remove<MainCanvasController>();
    else _controller->onClose();
}

bool MainCanvasWidget::eventFilter(QObject* watched, QEvent* event) {
    // Qt has already stored the new size when it sends the event, so layoutStack() reads current
    // values. The event still goes on to the stack.
    if (watched == _stack && event->type() == QEvent::Resize) layoutStack();
    return QWidget::eventFilter(watched, event);
}

void MainCanvasWidget::layoutStack() {
    const int w = _stack->width(), h = _stack->height(), t = kScrollBarThickness;
    _overlay->setGeometry(0, 0, w, h);
    _textField->setGeometry(0, 0, w, h);
    // In an 800 by 600 stack the bars are 788 long, at y 588 and x 788, leaving a 12 by 12 corner
    // free. qMax keeps the length from going negative in a tiny stack.
    _horizontal->setGeometry(0, h - t, qMax(0, w - t), t);
    _vertical->setGeometry(w - t, 0, t, qMax(0, h - t));
    _horizontal->raise();
    _vertical->raise();
    // Only after the geometry is set, because the bar's own length serves as the view length.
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
    // With a space of 2000 and a bar of 788 the value runs from 0 to 1212; content that fits gives
    // 0 to 0. A shrinking range can clamp the current value, which would otherwise emit
    // valueChanged.
    bar->setRange(0, qMax(0, space - view));
}
