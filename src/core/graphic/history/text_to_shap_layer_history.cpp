/*
 * Swaps a text and the shape made from it, in a container's child list when the record has one and
 * through the provider otherwise. The container path needs the list to be exactly the text, then
 * the shape, because it picks them by position; the other path goes by exact type. Both paths work
 * on the layer objects the record holds and fire tree events after the change.
 */
#include "core/graphic/history/text_to_shap_layer_history.h"

#include <algorithm>

#include "core/event/dirty_event.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/layer/text_layer.h"
#include "core/provider/layer_provider.h"

namespace {
// Removes by id and not by pointer, so another object standing under the same id goes too.
void takeAway(LayerProvider& provider, const LayerPtr& layer) {
    const QString id = layer->id;
    provider.removeWhere([&](const LayerPtr& l) { return l->id == id; });
}
}  // namespace

// `in` is inserted once: when it is already a child, only the removal of `out` is done. The place
// is clamped after that removal, so with 3 children left a place of 5 becomes 3 and -1 becomes 0.
void TextToShapLayerHistory::swapInContainer(const LayerPtr& out, const LayerPtr& in, int at) const {
    LayerList& children = container->children;
    std::erase(children, out);
    if (std::find(children.begin(), children.end(), in) != children.end()) return;
    children.insert(children.begin() + std::clamp(at, 0, int(children.size())), in);
    in->updateLayerAncestorId(container->ancestorId);
}

void TextToShapLayerHistory::mapHeld(const ViewChange& change, Only only, const LayerProvider& provider) {
    LayerVector held;
    for (const LayerVector& list : layers) held.insert(held.end(), list.begin(), list.end());
    mapLayersOutOfTree(held, change, only, provider);
}

void TextToShapLayerHistory::undo(LayerProvider& provider) {
    if (layers.isEmpty()) return;
    // A missing key gives an empty list, for which the loop below does nothing.
    const LayerVector list = layers.value(QStringLiteral("path"));
    if (container && list.size() == 2) {
        // The mark that redo sets on the text is cleared before the text returns to the tree.
        list[0]->layerHelper.deleted = false;
        swapInContainer(list[1], list[0], index);
        eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeDirtyEvent::LayerList{list[1]}, LayerTreeOperation::deleteSingle);
        eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
        return;
    }
    for (const LayerPtr& layer : list) {
        layer->layerHelper.deleted = false;
        if (isExactly<ShapeLayer>(layer)) {
            // A layer inside a container is not the provider's to remove from the top-level list,
            // so just its event is sent.
            if (isTopLevel(*layer)) takeAway(provider, layer);
            eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeDirtyEvent::LayerList{layer},
                                                    LayerTreeOperation::deleteSingle);
        } else if (isExactly<TextLayer>(layer)) {
            if (isTopLevel(*layer)) provider.addLayer(layer, false);
            eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
        }
    }
}

void TextToShapLayerHistory::redo(LayerProvider& provider) {
    if (layers.isEmpty()) return;
    const LayerVector list = layers.value(QStringLiteral("path"));
    if (container && list.size() == 2) {
        // The count is taken before the text is erased, so it may be one too high: with 3 children
        // it passes 3, 2 are left, and the clamp puts the shape at 2, the end.
        swapInContainer(list[0], list[1], int(container->children.size()));
        eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeDirtyEvent::LayerList{list[0]}, LayerTreeOperation::deleteSingle);
        eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
        return;
    }
    for (const LayerPtr& layer : list) {
        if (isExactly<ShapeLayer>(layer)) {
            if (isTopLevel(*layer)) provider.addLayer(layer, false);
            eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
        } else if (isExactly<TextLayer>(layer)) {
            layer->layerHelper.deleted = true;
            if (isTopLevel(*layer)) takeAway(provider, layer);
            eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeDirtyEvent::LayerList{layer},
                                                    LayerTreeOperation::deleteSingle);
        }
    }
}
