/*
 * Connects the canvas view to the current design board. Input events pass through here to the tool
 * handler, which is looked up anew each time, while dirty events come back from the bus and are
 * turned into refreshes of the painter and the rulers. The dragging flag decides which side leads
 * between scroll bars and board, so that the two never drive each other in a loop. The resting
 * pointer and the view corners are kept so that hover and pan can be corrected when the view
 * changes under them.
 */
#include "pages/canvas_design/main_canvas/main_canvas_controller.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>
#include <typeinfo>

#include "core/application/application.h"
#include "core/event/dirty_event.h"
#include "core/event/event_translate.h"
#include "core/graphic/operation/layer_transform_operation.h"
#include "core/painting_board/design_board.h"
#include "core/provider/gesture_provider.h"
#include "core/provider/select_provider.h"
#include "core/tool_handler/layer_handler.h"
#include "pages/canvas_design/layer_sub_tool_bar/layer_sub_tool_bar_controller.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_controller.h"
#include "platform/pointer_event.h"
#include "widgets/context_menu/context_menu_overlay.h"

MainCanvasController::MainCanvasController(QObject* parent) : ScreenController(parent) {
    // The default looks the application up at each call and yields null without one, so every
    // caller tests the result before using it.
    layerHandler = []() -> LayerHandler* {
        Application* app = Application::instance();
        return app ? &app->getLayerHandler() : nullptr;
    };
}

void MainCanvasController::onReady() {
    // Subscribes to the base class and leaves it to onDirty() to sort the events by their exact
    // type.
    subscription = eventBus().on<DirtyEvent>(
        [this](const std::shared_ptr<const DirtyEvent>& e) { onDirty(e); });
}

void MainCanvasController::onClose() { subscription.cancel(); }

DesignBoard* MainCanvasController::designBoard() {
    Application* app = Application::instance();
    return app ? app->getTypeBoard<DesignBoard>() : nullptr;
}

double MainCanvasController::getAxisSpace() const {
    const DesignBoard* board = designBoard();
    const std::optional<QRectF> bounds = board ? board->boardLayerBounds() : std::nullopt;
    // The default also serves when a board exists but has no layer bounds yet.
    return bounds ? bounds->width() : kDefaultAxisSpace;
}

QRectF MainCanvasController::getBoundsBySelectedLayers() const {
    const DesignBoard* board = designBoard();
    if (!board || !board->selectProvider) return {};
    return LayerMixin::computeBounds(board->selectProvider->selectedAllLayers());
}

void MainCanvasController::paint(QPainter& canvas, const QSizeF& size) const {
    DesignBoard* board = designBoard();
    if (!board) return;
    std::optional<LayerOutlineStyle> style;
    // Without a registered tool bar the style stays empty, and the board is painted without one.
    if (auto* bar = ControllerRegistry::instance().find<LayerToolBarController>()) style = bar->viewStyle();
    board->paint(canvas, size, style);
}

bool MainCanvasController::paintCoversView() const {
    const DesignBoard* board = designBoard();
    return board && board->paintCoversView();
}

std::optional<QCursor> MainCanvasController::getMouseHoverCursor() const {
    Application* app = Application::instance();
    return app ? app->getMouseHoverCursor() : std::nullopt;
}

// ---- routing

void MainCanvasController::onCanvasPointerDown(const PointerEvent& event) {
    Application* app = Application::instance();
    // Decided before the press is handled, from the session as it stands now. The comparison is
    // for equality, so a secondary press with another button held opens no menu.
    const bool menu =
        app && !app->currentSessionType<PenToolSession>() && event.buttons == PointerEvent::kSecondaryButton;
    onPointerDown(event);
    // Built after the tool took the press, so its entries are those of the selection the press left.
    if (menu && contextMenuKey) contextMenuKey->show();
}

void MainCanvasController::onPointerDown(const PointerEvent& event) {
    auto& registry = ControllerRegistry::instance();
    // The commits come before the handler sees the press: the handler may change the selection,
    // and the typed values are meant for the layers selected until now.
    if (auto* bar = registry.find<LayerToolBarController>()) {
        bar->onLayerXYTapOutside();
        bar->onLayerWHTapOutside();
        bar->onLayerAngleTapOutside();
    }
    DesignBoard* board = designBoard();
    if (board && board->selectProvider && board->selectProvider->isSelectedTextLayer()) {
        if (auto* sub = registry.find<LayerSubToolBarController>()) {
            sub->onTextFontSizeTap();
            sub->onTextFontSpaceTap();
            sub->onTextFontLineSpaceTap();
        }
    }
    // Stored ahead of the handler call, so that the handler finds the position of this press.
    if (board && board->gestureProvider) board->gestureProvider->mousePos = event.localPosition;
    // From here until the release no pointer counts as resting, which keeps hoverAgain() out of a
    // drag.
    _restingPointer.reset();
    if (LayerHandler* h = layerHandler()) h->onPointerDown(event);
}

void MainCanvasController::onPointerMove(const PointerEvent& event) {
    _restingPointer.reset();
    if (LayerHandler* h = layerHandler()) h->onPointerMove(event);
}

void MainCanvasController::onPointerUp(const PointerEvent& event) {
    // A finger lifted leaves no pointer behind.
    if (event.kind == PointerDeviceKind::touch) _restingPointer.reset();
    else _restingPointer = event.localPosition;
    if (LayerHandler* h = layerHandler()) h->onPointerUp(event);
}

void MainCanvasController::onPointerHover(const PointerEvent& event) {
    _restingPointer = event.localPosition;
    if (LayerHandler* h = layerHandler()) h->onPointerHover(event);
}

void MainCanvasController::onPointerPanZoomStart(const PointerPanZoomStartEvent& event) {
    if (LayerHandler* h = layerHandler()) h->onPointerPanZoomStart(event);
}

void MainCanvasController::onPointerPanZoomUpdate(const PointerPanZoomUpdateEvent& event) {
    if (LayerHandler* h = layerHandler()) h->onPointerPanZoomUpdate(event);
}

void MainCanvasController::onPointerSignal(const PointerEvent& event) { EventTranslate::translate(event); }

void MainCanvasController::onScaleStart(const ScaleStartDetails& details) {
    if (LayerHandler* h = layerHandler()) h->onScaleStart(details);
}

void MainCanvasController::onScaleUpdate(const ScaleUpdateDetails& details) {
    if (LayerHandler* h = layerHandler()) h->onScaleUpdate(details);
}

void MainCanvasController::onDoubleTapDown() {
    if (LayerHandler* h = layerHandler()) h->onDoubleTapDown();
}

// ---- notifications

void MainCanvasController::onDirty(const EventBus::Event& event) {
    // Dereferenced so that typeid gives the event's dynamic type. Dirty events other than the four
    // tested below are ignored, derived ones included.
    const std::type_info& type = typeid(*event);
    if (type == typeid(DesignEditDirtyEvent) || type == typeid(CanvasDirtyEvent)) {
        hoverAgain();
        update({kMainPainter, kAxisX, kAxisY});
    } else if (type == typeid(InitCanvaseSpaceDirtyEvent)) {
        // The board was first laid out, in the view as it stands now.
        if (const DesignBoard* board = shownBoard(); board && _viewCorner)
            _boardCorners.try_emplace(board->id, *_viewCorner);
        update({kAxisX, kAxisY});
    } else if (type == typeid(CanvasPanZoomDirtyEvent)) {
        // The bars follow the board first; then only the two ruler ids are refreshed, not the main
        // painter.
        _updateScrollController();
        update({kAxisHorizontal, kAxisVertical});
    }
}

void MainCanvasController::hoverAgain() {
    // Not in the middle of a drag: it goes on with the handle it took at its press.
    if (!_restingPointer || !shownBoard()) return;
    LayerHandler::hoverAt(*_restingPointer);
}

// ---- where the view lies

DesignBoard* MainCanvasController::shownBoard() {
    // While the output page is up, the design board is not the one the view moves.
    DesignBoard* board = designBoard();
    // Callers treat null as nothing to move or hover, so a design board that is not the current
    // one is left untouched.
    return board && Application::currentBoard() == board ? board : nullptr;
}

void MainCanvasController::viewPlaced(const QPoint& topLeft, const QSize& size) {
    // The pointer stays where it is on the screen: on the view it moved the other way.
    if (_viewCorner && _restingPointer) *_restingPointer -= QPointF(topLeft - *_viewCorner);
    _viewCorner = topLeft;
    DesignBoard* board = shownBoard();
    // A board without a paint rectangle is not laid out yet; its corner is not recorded here, so
    // its first placement causes no pan.
    if (!board || !board->paintRect) return;
    // Corners are kept per board. One that was not shown during a move still has its old corner,
    // so its next placement makes up the whole distance at once.
    const auto [corner, first] = _boardCorners.try_emplace(board->id, topLeft);
    const QPoint moved = topLeft - corner->second;
    corner->second = topLeft;
    // A newly recorded corner has nothing to be compared with, and a resize that leaves the corner
    // in place needs no pan.
    if (first || moved.isNull()) return;
    // The limits of the scroll see the view at the size it has now.
    board->paintRect = QRectF(QPointF(0, 0), QSizeF(size));
    // Negated to cancel the view's own move: a corner 30 px lower pans the board by (0, -30).
    LayerTransformOperation().translateCanvas(-QPointF(moved));
}

// ---- scroll bars

void MainCanvasController::attachScrollBars(QScrollBar* horizontal, QScrollBar* vertical) {
    // Held as QPointer, so these turn null by themselves if the view destroys its bars first.
    horizontalScrollController = horizontal;
    verticalScrollController = vertical;
    BoardScrollBars::attach(
        this, horizontal, vertical, [this](bool on) { setScrollbarDragging(on); },
        [this](Qt::Orientation axis, int offset) { onScrolled(axis, offset); });
}

void MainCanvasController::onScrolled(Qt::Orientation axis, int offset) {
    // Bars also move when _updateScrollController() sets them. Only a move made while a bar is
    // pressed may pan the board; otherwise each pan would set off another.
    if (!isScrollbarDragging) return;
    if (LayerHandler* h = layerHandler()) h->panUpdate(axis, offset);
}

void MainCanvasController::_updateScrollController() {
    // The other half of that rule: during a drag the bar leads, and writing the board's position
    // back would pull it from under the pointer.
    if (isScrollbarDragging) return;
    const DesignBoard* board = designBoard();
    const std::optional<QRectF> bounds = board ? board->boardLayerBounds() : std::nullopt;
    if (!bounds) return;
    // One length serves both bars: the vertical one also gets the board layer's width.
    BoardScrollBars::jump(horizontalScrollController, verticalScrollController, *bounds, getAxisSpace());
}
