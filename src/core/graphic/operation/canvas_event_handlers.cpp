// Rows of the board and view commands.
#include "core/application/application.h"
#include "core/event/canvas_event.h"
#include "core/event/dirty_event.h"
#include "core/event/dispatch_table.h"
#include "core/graphic/common/layer_mixin.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/operation/layer_text_operation.h"
#include "core/graphic/operation/layer_transform_operation.h"
#include "core/utils/event_utils.h"

using dispatch::repaint;

namespace {

// Leaves the pen tool before a board change: its preview goes, the select tool comes back.
void leavePenSession(Application& app) {
    // Any other tool is left as it is: the cast gives null unless the current session is the pen
    // tool. Holding the shared pointer also keeps the session alive while its replacement is set
    // below.
    auto pen = std::dynamic_pointer_cast<PenToolSession>(app.sessionPtr());
    if (!pen) return;
    // The preview must be removed while its board is still current, so the handlers call this
    // before they delete or switch boards; its id is read before the pointers are reset.
    if (PaintingBoard* board = app.paintingBoard(); board && pen->previewLayer)
        board->layerProvider->removeLayerById(pen->previewLayer->id);
    pen->pathLayer.reset();
    pen->previewLayer.reset();
    app.setSessionCategory(std::make_shared<SelectToolSession>(SelectorTarget::folder));
}

// After a board is added, removed or made current.
void boardsChanged() {
    // Fired after the application has finished the change, so listeners that look up the current
    // board find the new one.
    eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
    eventBus().fireNew<DesignEditDirtyEvent>();
    eventBus().fireNew<LayerPropertyDirtyEvent>();
    // The text now selected is another board's: the text sub bar reads it as after a new selection.
    eventBus().fireNew<ChangeTextAttributesEvent>();
}

void createBoard(const CreateCanvasBoardEvent&, DispatchCall& call) {
    call.app.createPaintingBoard<DesignBoard>();
    boardsChanged();
}

void deleteBoard(const DeleteCanvasBoardEvent& d, DispatchCall& call) {
    leavePenSession(call.app);
    call.app.deleteCanvasBoardById(d.id);
    boardsChanged();
}

void changeBoard(const ChangeCanvasBoardEvent& c, DispatchCall& call) {
    leavePenSession(call.app);
    call.app.changeCanvasBoardById(c.id);
    boardsChanged();
}

void systemFontRefresh(const SystemFontRefreshCanvasTextEvent& e, DispatchCall&) {
    LayerTextOperation().updateSystemFontManager(e.map);
    return repaint();
}

void zoomInOut(const ZoomInOutCanvasEvent& e, DispatchCall&) {
    Matrix4 matrix;
    // A matrix carried by the event wins over its action. When neither gives one, the
    // default-constructed matrix is applied.
    if (e.matrix) matrix = *e.matrix;
    else if (const auto step = EventUtils::zoomByAction(e.action); step && step->matrix) matrix = *step->matrix;
    LayerTransformOperation().canvasTransform(matrix);
    eventBus().fireNew<CanvasPanZoomDirtyEvent>();
    return repaint();
}

void resetLayout(const ResetLayoutCanvasEvent&, DispatchCall&) {
    LayerTransformOperation().canvasTransform(EventUtils::zoomByPercent()->transform, QPointF(0, 0));
    eventBus().fireNew<CanvasPanZoomDirtyEvent>();
    return repaint();
}

void focusLayer(const FocusLayerInCanvasEvent& e, DispatchCall& call) {
    PaintingBoard* board = call.board;
    if (!board) return;
    // One corner of the layer inside the visible rectangle is enough to leave the canvas where it
    // is. Without a visible rectangle the test is skipped and the canvas moves.
    if (board->paintRect) {
        const QRectF& view = *board->paintRect;
        const QRectF& r = e.rect;
        for (const QPointF& corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
            if (LayerMixin::rectContains(view, corner)) return;
        }
    }
    // Moves by the negated top left corner: a rectangle starting at (300, 200) shifts the canvas
    // by (-300, -200).
    LayerTransformOperation().translateCanvas(QPointF(-e.rect.left(), -e.rect.top()));
}

void updateSizeUnit(const UpdateSizeUnitEvent& e, DispatchCall& call) {
    call.app.boardCenter().updateSizeUnit(e.sizeUnit);
    // The unit is stored first, so this redraw of the selection's overlay already finds it.
    // Without a board the unit still changes.
    if (PaintingBoard* board = call.board) board->redrawOverLayer(board->selectProvider->selected);
}

}  // namespace

// Each event type is bound to one handler here; a handler without its row is not reached through
// the table.
void addCanvasRows(DispatchTable& table) {
    table.on<CreateCanvasBoardEvent>(&createBoard);
    table.on<DeleteCanvasBoardEvent>(&deleteBoard);
    table.on<ChangeCanvasBoardEvent>(&changeBoard);
    table.on<SystemFontRefreshCanvasTextEvent>(&systemFontRefresh);
    table.on<ZoomInOutCanvasEvent>(&zoomInOut);
    table.on<ResetLayoutCanvasEvent>(&resetLayout);
    table.on<FocusLayerInCanvasEvent>(&focusLayer);
    table.on<UpdateSizeUnitEvent>(&updateSizeUnit);
}
