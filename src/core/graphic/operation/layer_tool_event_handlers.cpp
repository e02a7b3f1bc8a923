// Rows of the tool and creation commands.

#include "core/application/application.h"
#include "core/event/dirty_event.h"
#include "core/event/dispatch_table.h"
#include "core/event/event_dispatcher.h"
#include "core/event/layer_tool_event.h"
#include "core/graphic/history/layer_history.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/text_layer.h"
#include "core/graphic/operation/layer_common_operation.h"
#include "core/graphic/operation/layer_shape_operation.h"
#include "core/graphic/operation/layer_text_operation.h"
#include "platform/pointer_event.h"

using dispatch::asyncContext;
using dispatch::repaint;

namespace {

void uploadFile(const UploadFileEvent&, DispatchCall&) {
    // The picking starts now: what is typed before the picker opens is the picker's, not the design's.
    LayerCommonOperation()
        .importLocalFile(EventDispatcher::kUploadDelayMs)
        .then(asyncContext(), &EventDispatcher::fileImportCompleted);
}

void shapeTemplate(const ShapeTemplateEvent& e, DispatchCall& call) {
    if (!call.app.isSelectSession()) return;
    LayerShapeOperation().insertBasicShapeLayer(e.shape).then(asyncContext(), [](bool) { repaint(); });
}

// The top tool bar's action goes on the bus for the screens.
void layerToolBarAction(const LayerToolBarActionEvent& e, DispatchCall&) {
    eventBus().fireNew<LayerToolBarActionEvent>(e);
}

void inputCanvasText(const InputCanvasTextEvent& e, DispatchCall& call) {
    Application* app = &call.app;
    PaintingBoard* board = call.board;
    QWidget* ctx = call.context ? call.context : app->context();
    const std::optional<QPointF> at =
        e.atPointer && call.pointer ? std::optional(call.pointer->localPosition) : std::nullopt;
    LayerTextOperation text;
    if (std::shared_ptr<TextLayer> layer = text.drawText(text.textDefaultData(ctx, at.value_or(QPointF(0, 0))));
        layer && board) {
        board->selectProvider->replaceAllLayers({layer});
        // A click's text lands at the click; the others where new layers go.
        if (auto design = dynamic_cast<DesignBoard*>(board)) design->fitLayout(layer, at);
        board->redrawOverLayer(board->selectProvider->selected);
    }
    return repaint();
}

void downloadSvg(const DownloadSVGRenderCanvasEvent& e, DispatchCall& call) {
    if (DesignBoard* design = call.app.getTypeBoard<DesignBoard>())
        design->layerProvider->addLayerFromSvgString(e.svg).onFailed(asyncContext(), [] {});
    return repaint();
}

// Undoes (or redoes) the next record, and tells the layer panel what the step changed after
// whatever the record told it: the selection the step let go, and the rows listed anew after a
// change of the tree's shape, else the thumbnails of the layers whose look it changed.
void stepAndTellLayerPanel(bool undoing) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    LayerProvider& provider = *board->layerProvider;
    const auto& from = undoing ? provider.undoStack : provider.redoStack;
    const auto& to = undoing ? provider.redoStack : provider.undoStack;
    const std::shared_ptr<LayerHistory> next = from.empty() ? nullptr : from.back();
    undoing ? LayerCommonOperation().layerUndo() : LayerCommonOperation().layerRedo();
    // A record dropped or refused changed nothing.
    const bool applied = next && !to.empty() && to.back() == next;
    const std::optional<LayerList> looks = applied ? next->looksChanged(provider) : LayerList{};
    if (!looks) eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
    else if (looks->empty()) eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::update);
    else eventBus().fireNew<LayerTreeDirtyEvent>(*looks, LayerTreeOperation::clearCaches);
}

void undo(const UndoEvent&, DispatchCall&) {
    stepAndTellLayerPanel(true);
    repaint();
}

void redo(const RedoEvent&, DispatchCall&) {
    stepAndTellLayerPanel(false);
    repaint();
}

void createLayer(const CreateLayerEvent& e, DispatchCall&) {
    LayerCommonOperation().createLayer(e.layer);
    repaint();
}

}  // namespace

void addLayerToolRows(DispatchTable& table) {
    table.on<UploadFileEvent>(&uploadFile);
    table.on<ShapeTemplateEvent>(&shapeTemplate);
    table.on<LayerToolBarActionEvent>(&layerToolBarAction);
    table.on<InputCanvasTextEvent>(&inputCanvasText);
    table.on<DownloadSVGRenderCanvasEvent>(&downloadSvg);
    table.onBoard<UndoEvent>(&undo);
    table.onBoard<RedoEvent>(&redo);
    table.onBoard<CreateLayerEvent>(&createLayer);
}
