// Rows of the edit commands on the selection.
#include <QPointer>
#include <QWidget>

#include "core/application/application.h"
#include "core/event/dirty_event.h"
#include "core/event/dispatch_table.h"
#include "core/event/layer_operation_event.h"
#include "core/graphic/common/nv_shape.h"
#include "core/graphic/history/delete_history.h"
#include "core/graphic/layer/feature/nv_contour_offset_layer.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/layer/utils/svg_parse.h"
#include "core/graphic/operation/layer_align_operation.h"
#include "core/graphic/operation/layer_boolean_operation.h"
#include "core/graphic/operation/layer_common_operation.h"
#include "core/graphic/operation/layer_mutator_operation.h"
#include "core/graphic/operation/layer_style_operation.h"

using dispatch::asyncContext;
using dispatch::repaint;

namespace {

// Fresh copies of the selection for every board, each scaled to its board's zoom.
void copyToClipboards(Application& app) {
    // Runs before any clipboard is touched, so copying with nothing selected keeps what the boards
    // already hold.
    PaintingBoard* current = app.paintingBoard();
    if (!current || !current->selectProvider->isSelected()) return;
    const QString currentId = current->id;
    const double zoom = current->getScale();
    const LayerList selected = current->selectProvider->selected;
    for (const auto& board : app.getBoards()) {
        // Each board gets its own set of copies, because the loop below scales them in place and
        // boards at different zooms need different sizes.
        LayerList copies = LayerCommonOperation().doCopyLayer(selected);
        // The temporary group serves only to measure the copies together. Its child list is
        // emptied again at once, while the copies live on in their own list.
        GroupLayer measure;
        measure.children = copies;
        const std::optional<QRectF> bounds = measure.boundingBox();
        measure.children.clear();
        if (bounds) app.lastMousePosition = bounds->topLeft();
        // The current board keeps its copies at their own size and skips the scaling, which would
        // have a factor of 1 here.
        if (board->id == currentId) {
            board->clipBoardLayerDatas = std::move(copies);
            continue;
        }
        // With the current board at zoom 2 and the other at zoom 1 the factor is 0.5, so a layer
        // 100 wide is stored there as 50 wide.
        const double factor = board->getScale() / zoom;
        for (const LayerPtr& copy : copies) copy->transform(Matrix4::scaling(factor, factor));
        board->clipBoardLayerDatas = std::move(copies);
        if (bounds) board->gestureProvider->mousePos = bounds->topLeft();
    }
}

// Removes the selection with one delete record per layer: top-level layers leave the list, layers
// inside containers stay there with their deleted flag set.
void cutSelection(PaintingBoard& board) {
    LayerProvider& provider = *board.layerProvider;
    // A copy of the list, since both the removal and the loop after it need the full selection,
    // and the selection is replaced at the end.
    const LayerList selected = board.selectProvider->selected;
    provider.removeWhere(
        [&](const LayerPtr& l) { return std::find(selected.begin(), selected.end(), l) != selected.end(); }, true);
    for (const LayerPtr& l : selected) {
        // Top-level layers were dealt with by removeWhere above. A nested layer already marked as
        // deleted is passed over, so it gets no second record.
        if (isTopLevel(*l) || l->layerHelper.deleted) continue;
        l->layerHelper.deleted = true;
        provider.deletedIds.insert(l->id);
        provider.pushHistory(std::make_shared<DeleteHistory>(LayerList{l}));
    }
    // The selection is emptied once the loop is done with it, and the frame is then redrawn for no
    // layers.
    board.selectProvider->replaceAllLayers({});
    board.redrawOverLayer({});
}

// Puts the traced outline into the session's preview, centred on the selection.
void showContourPreview(const std::shared_ptr<ContourOffsetSession>& session, const LayerPtr& result,
                        const QPointer<QWidget>& ctx, bool hasContext) {
    // The parse may end after the user has left the session or started another. Comparing the
    // session objects drops such a late outline instead of showing it in the wrong session.
    Application* app = Application::instance();
    if (!app || app->sessionPtr() != session) return;
    // A failed parse arrives here as null and fails the cast, so the earlier preview stays as it
    // is.
    auto shape = std::dynamic_pointer_cast<ShapeLayer>(result);
    if (!shape || !session->contourLayer) return;
    NvContourOffsetLayer& contour = *session->contourLayer;
    contour.contourPath = shape->path;
    const QRectF tight = shape->path.tightBounds();
    // The widget may be destroyed while the parse runs, which clears the guarded pointer. At a
    // device pixel ratio of 2 the outline is scaled by 0.5 about its own centre; the move below
    // uses the centre measured before scaling, so that centre must stay fixed.
    if (hasContext && ctx) {
        const double r = 1 / ctx->devicePixelRatioF();
        contour.transform(LayerMixin::effectiveTransform(Matrix4::scaling(r, r), tight.center()));
    }
    PaintingBoard* now = app->paintingBoard();
    // The selection is read when the outline arrives, not when it was requested. Without a board
    // the empty rectangle puts the target centre at the origin.
    const QRectF target = now ? LayerMixin::computeBounds(now->selectProvider->selected) : QRectF();
    // For a selection centred at (100, 80) and an outline centred at (30, 20) the move is (70,
    // 60).
    const QPointF d = target.center() - tight.center();
    contour.transform(Matrix4::translation(d.x(), d.y()));
    repaint();
}

// One event serves two steps. With apply unset it parses the event's SVG and fills the session's
// contour layer; with apply set it ignores the SVG and turns that same layer into a real shape on
// the board. An apply therefore builds on what the last preview left in the session.
void contourOffset(Application& app, const PathContourOffsetEvent& event, QWidget* context) {
    auto session = std::dynamic_pointer_cast<ContourOffsetSession>(app.sessionPtr());
    PaintingBoard* board = app.paintingBoard();
    if (!session || !board) return;
    if (!event.apply) {
        QPointer<QWidget> ctx(context);
        const bool hasContext = context != nullptr;
        if (!event.svg) return;
        // The parse finishes before it returns: the preview is in place when the command returns, so
        // an apply posted right after a preview applies that preview.
        QFuture<SvgParseResponse> parsed = SvgParse().parseToTree(*event.svg);
        // Reading the result rethrows a parse error, so the read stays inside the try. An error, a
        // code of -1 and an empty tree all end as null, which showContourPreview ignores.
        auto firstLayer = [](QFuture<SvgParseResponse> f) -> LayerPtr {
            try {
                const SvgParseResponse r = f.result();
                if (r.code == -1 || !r.root || r.root->children.empty()) return nullptr;
                return r.root->children.front();
            } catch (...) {
                return nullptr;
            }
        };
        // A finished parse is handled directly, because a continuation would be queued and could
        // run after an apply that was posted next. The continuation below serves only a parse
        // still running; it holds the session by shared pointer, so the comparison in
        // showContourPreview stays valid.
        if (parsed.isFinished()) {
            showContourPreview(session, firstLayer(parsed), ctx, hasContext);
            return;
        }
        parsed.then(asyncContext(), [=](QFuture<SvgParseResponse> f) {
            showContourPreview(session, firstLayer(f), ctx, hasContext);
        });
        return;
    }
    if (!session->contourLayer) return;
    std::shared_ptr<ShapeLayer> shape = session->contourLayer->toShapeLayer();
    if (!shape) return;
    shape->updateProperties(Matrix4::identity());
    LayerProvider& provider = *board->layerProvider;
    // The shape goes directly above the grid: a grid at index 0 gives position 1, and a negative
    // index, meaning no grid, gives position 0.
    const int index = provider.gridLayerIndex();
    provider.insert(index < 0 ? 0 : index + 1, shape, true);
    // The new shape joins the layers already selected instead of replacing them, which is why the
    // selector is switched to multiple mode first.
    LayerList selection = board->selectProvider->selected;
    selection.push_back(shape);
    board->selectProvider->mode = SelectorMode::multiple;
    board->selectProvider->replaceAllLayers(selection);
    board->redrawOverLayer(board->selectProvider->selected);
    eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
}

// Commands handled with or without a board.

void color(const ColorEvent& e, DispatchCall&) {
    // This only changes the layers and makes no undo record. Without a board it does nothing, yet
    // the repaint and both events still follow.
    LayerStyleOperation::updatePathStyleColor(e.color, e.shouldFillColor);
    repaint();
    eventBus().fireNew<LayerPropertyDirtyEvent>();
    eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::clearCaches);
}

void pushSvgs(const PushSvgsLayerEvent& e, DispatchCall& call) {
    // The board is tested here because this row is registered without a board requirement. The
    // repaint waits until the import has finished.
    if (PaintingBoard* board = call.board)
        board->layerProvider->addLayerFromSvgs(e.svgs).then(asyncContext(), [] { repaint(); });
}

void pushSvgAndBitmap(const PushSvgAndBitmapLayerEvent& e, DispatchCall& call) {
    // A failed import skips the repaint and ends in the empty handler, so the error goes no
    // further.
    if (PaintingBoard* board = call.board)
        board->layerProvider->addLayerFromSvgAndBitmap(e.svg, e.bitmap)
            .then(asyncContext(), [] { repaint(); })
            .onFailed(asyncContext(), [] {});
}

void pathContourOffset(const PathContourOffsetEvent& e, DispatchCall& call) {
    // The event has an effect only while a contour offset session is active; contourOffset then
    // takes shared ownership of that session for the time of the parse.
    if (dynamic_cast<const ContourOffsetSession*>(&call.app.sessionCategory())) contourOffset(call.app, e, call.context);
}

void createLayerUpdateGridLayer(const CreateLayerUpdateGridLayerEvent&, DispatchCall&) {
    LayerCommonOperation().createLayerUpdateGridLayer();
}

// Commands on the current board.

void copy(const CopyLayerEvent&, DispatchCall& call) {
    // The switch to the select tool happens even when nothing is selected and the copy below
    // returns early.
    call.app.setSessionCategory(std::make_shared<SelectToolSession>(SelectorTarget::folder));
    copyToClipboards(call.app);
}

void paste(const PasteLayerEvent&, DispatchCall& call) {
    PaintingBoard* board = call.board;
    if (board->clipBoardLayerDatas.empty()) return;
    LayerCommonOperation operation;
    // The clipboard layers are copied once more, so the pasted layers are separate objects and the
    // same clipboard can be pasted again.
    operation.doPasteLayer(operation.doCopyLayer(board->clipBoardLayerDatas));
}

void cut(const CutLayerEvent&, DispatchCall& call) {
    // With nothing selected neither the clipboards nor the listeners are disturbed.
    if (!call.board->selectProvider->isSelected()) return;
    // Must come before cutSelection, which empties the selection that the copies are made from.
    copyToClipboards(call.app);
    cutSelection(*call.board);
    eventBus().fireNew<LayerPropertyDirtyEvent>();
    eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
}

void duplicate(const DuplicateLayerEvent&, DispatchCall& call) {
    SelectProvider& selector = *call.board->selectProvider;
    if (!selector.isSelected()) return;
    LayerCommonOperation().doCopyAndPasteLayer(selector.selected);
    eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
}

void deleteLayers(const DeleteLayerEvent&, DispatchCall& call) {
    SelectProvider& selector = *call.board->selectProvider;
    // Held as a copy because doDeleteLayer may empty the selection while it works through this
    // list.
    const LayerList layers = selector.selected;
    call.app.hoverMode = MouseHoverMode::none;
    eventBus().fireNew<LayerTreeDirtyEvent>(layers, LayerTreeOperation::deleteMultiple);
    LayerMutatorOperation().doDeleteLayer(layers);
    // Reads the selection afresh, since the deletion may have changed it.
    call.board->redrawOverLayer(selector.selected);
}

void translate(const TranslateLayerEvent& e, DispatchCall& call) {
    SelectProvider& selector = *call.board->selectProvider;
    // Layers take the whole matrix, while followMove gets only its translation, stored in entries
    // 12 and 13. A matrix that moves by 5 in x and 3 in y passes on (5, 3).
    for (const LayerPtr& l : selector.selected) l->transform(e.matrix);
    // A nudge leaves no record; the records keep it.
    call.board->layerProvider->followMove(selector.selected, QPointF(e.matrix[12], e.matrix[13]));
    call.board->redrawOverLayer(selector.selected);
}

// Commands on the current board that end with a repaint.

void mirror(const MirrorEvent& e, DispatchCall&) {
    LayerMutatorOperation().doMirror(e.mirror);
    eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::clearCaches);
    repaint();
}

void align(const AlignEvent& e, DispatchCall&) {
    LayerAlignOperation().doAlignment(e.align);
    repaint();
}

void boolean(const BooleanEvent& e, DispatchCall&) {
    // The two operation classes split the kinds between them. The mutator's doLayerBool does
    // nothing for kinds other than these three, so a kind sent to the wrong class would be lost
    // silently.
    switch (e.boolean) {
    case NVLayerBoolean::split:
    case NVLayerBoolean::removeCrossover:
    case NVLayerBoolean::segmentation: LayerMutatorOperation().doLayerBool(e.boolean); break;
    default: LayerBooleanOperation().doLayerBool(e.boolean); break;
    }
    repaint();
}

void arrange(const ArrangeEvent& e, DispatchCall& call) {
    LayerMutatorOperation().layerArrange(call.board->selectProvider->selected, e.arrange);
    eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
    repaint();
}

void group(const GroupEvent& e, DispatchCall&) {
    // Every value other than group ungroups.
    if (e.group == NVLayerOperation::group) LayerMutatorOperation().doUnionGroup();
    else LayerMutatorOperation().doUngroup();
    repaint();
}

void textToShape(const TextToShapLayerEvent&, DispatchCall&) {
    LayerCommonOperation().pathToShapeLayer();
    repaint();
}

void updateGrid(const UpdateGridLayerEvent& e, DispatchCall&) {
    LayerCommonOperation().updateGridLayer(e.size);
    repaint();
}

void createPrePrint(const CreatePrePrintLayerEvent& e, DispatchCall&) {
    (void)LayerCommonOperation().createPrePrintLayer(e.size, e.shown);
    repaint();
}

}  // namespace

void addLayerOperationRows(DispatchTable& table) {
    // These handlers also run without a board, so one that needs a board has to test call.board or
    // fetch the current board itself.
    table.on<ColorEvent>(&color);
    table.on<PushSvgsLayerEvent>(&pushSvgs);
    table.on<PushSvgAndBitmapLayerEvent>(&pushSvgAndBitmap);
    table.on<PathContourOffsetEvent>(&pathContourOffset);
    table.on<CreateLayerUpdateGridLayerEvent>(&createLayerUpdateGridLayer);

    // The handlers from here on may use call.board without a test, and several do. Moving such a
    // row to the plain form above would need a null check in its handler.
    table.onBoard<CopyLayerEvent>(&copy);
    table.onBoard<PasteLayerEvent>(&paste);
    table.onBoard<CutLayerEvent>(&cut);
    table.onBoard<DuplicateLayerEvent>(&duplicate);
    table.onBoard<DeleteLayerEvent>(&deleteLayers);
    table.onBoard<TranslateLayerEvent>(&translate);

    table.onBoard<MirrorEvent>(&mirror);
    table.onBoard<AlignEvent>(&align);
    table.onBoard<BooleanEvent>(&boolean);
    table.onBoard<ArrangeEvent>(&arrange);
    table.onBoard<GroupEvent>(&group);
    table.onBoard<TextToShapLayerEvent>(&textToShape);
    table.onBoard<UpdateGridLayerEvent>(&updateGrid);
    table.onBoard<CreatePrePrintLayerEvent>(&createPrePrint);
}
