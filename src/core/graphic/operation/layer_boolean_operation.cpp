#include "core/graphic/operation/layer_boolean_operation.h"

#include "core/application/application.h"
#include "core/event/dirty_event.h"

void LayerBooleanOperation::doLayerBool(NVLayerBoolean boolean) {
    switch (boolean) {
    case NVLayerBoolean::union_: return doBoolOperation(PathOp::Union);
    case NVLayerBoolean::intersect: return doBoolOperation(PathOp::Intersect);
    case NVLayerBoolean::xor_: return doBoolOperation(PathOp::Xor);
    case NVLayerBoolean::difference: return doBoolOperation(PathOp::Difference);
    case NVLayerBoolean::reverseDifference: return doBoolOperation(PathOp::ReverseDifference);
    default: return;
    }
}

void LayerBooleanOperation::doBoolOperation(PathOp operation) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    LayerProvider& provider = *board->layerProvider;
    SelectProvider& selector = *board->selectProvider;
    const LayerList operands = selector.selectedAllLayers();
    const bool done = operation == PathOp::Intersect ? doBooleanIntersectOperation(operation, provider, selector)
                                                     : doBooleanOperation(operation, provider, selector);
    // A refused or failed operation leaves the board as it was, and so the panel's rows. The panel
    // hears of it after this returns either way, so telling it afterwards changes no order.
    if (!done) return;
    eventBus().fireNew<LayerTreeDirtyEvent>(operands, LayerTreeOperation::deleteMultiple);
    eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
}
