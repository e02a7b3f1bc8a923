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
    eventBus().fireNew<LayerTreeDirtyEvent>(selector.selectedAllLayers(), LayerTreeOperation::deleteMultiple);
    const bool done = operation == PathOp::Intersect ? doBooleanIntersectOperation(operation, provider, selector)
                                                     : doBooleanOperation(operation, provider, selector);
    if (done) eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
}
