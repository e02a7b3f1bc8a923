/*
 * Lines up the selected layers of the current board on an edge or centre line of the box around
 * them all. All boxes are measured before the first layer moves, so each step is taken against the
 * same reference. The boxes are then measured again, and both sets go into one history record.
 */
#include "core/graphic/operation/layer_align_operation.h"

#include "core/application/application.h"
#include "core/graphic/history/align_history.h"
#include "core/graphic/layer/layer_data.h"

namespace {
// The move that puts `b` on the reference line. horizontalCenter lines the layers up along one
// horizontal line (a vertical move); verticalCenter along one vertical line.
QPointF alignmentStep(NVLayerAlignment alignment, const QRectF& ref, const QRectF& b) {
    switch (alignment) {
    case NVLayerAlignment::left: return {ref.left() - b.left(), 0};
    case NVLayerAlignment::right: return {ref.right() - b.right(), 0};
    case NVLayerAlignment::top: return {0, ref.top() - b.top()};
    case NVLayerAlignment::bottom: return {0, ref.bottom() - b.bottom()};
    case NVLayerAlignment::horizontalCenter: return {0, ref.center().y() - b.center().y()};
    case NVLayerAlignment::verticalCenter: return {ref.center().x() - b.center().x(), 0};
    }
    // Reached only by a value outside the cases above: a zero move.
    return {};
}
}  // namespace

bool LayerAlignOperation::doAlignment(NVLayerAlignment alignment) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return false;
    SelectProvider& selector = *board->selectProvider;
    if (!selector.booleanIntersectEnable()) return false;
    const LayerList layers = selector.selectedAllLayers();

    AlignHistory::BoundsMap originBounds;
    std::optional<QRectF> reference;
    for (const LayerPtr& layer : layers) {
        const std::optional<QRectF> b = layer->boundingBox();
        originBounds.insert(layer->id, b);
        // Grows to the union of all boxes: spans 10 to 30 and 50 to 90 give 10 to 90, so left
        // alignment moves the second layer by 10 - 50 = -40.
        if (b) reference = reference ? rectUnion(*reference, *b) : *b;
    }
    if (!reference) return false;

    for (const LayerPtr& layer : layers) {
        const std::optional<QRectF>* b = originBounds.find(layer->id);
        // A layer without bounds has nothing to align and stays put, yet keeps its entry in both
        // maps.
        if (!b || !*b) continue;
        const QPointF step = alignmentStep(alignment, *reference, **b);
        layer->transform(Matrix4::translation(step.x(), step.y()));
    }
    board->redrawOverLayer(layers);

    AlignHistory::BoundsMap newBounds;
    for (const LayerPtr& layer : layers) newBounds.insert(layer->id, layer->boundingBox());
    board->layerProvider->pushHistory(std::make_shared<AlignHistory>(originBounds, newBounds));
    return true;
}
