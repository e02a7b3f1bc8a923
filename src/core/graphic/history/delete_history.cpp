/*
 * Sets or clears the deleted flag on a batch of layers, keeps provider.deletedIds in step, and
 * takes those recorded as top-level out of the tree or adds them back. The constructor notes what
 * each layer holds and whether it is top-level at that moment, and undo and redo go by these
 * notes. `layers`, `_held` and `_topLevel` are parallel, read with one index.
 */
#include "core/graphic/history/delete_history.h"

#include <QSet>

#include "core/event/dirty_event.h"
#include "core/graphic/layer/layer_data.h"
#include "core/provider/layer_provider.h"

DeleteHistory::DeleteHistory(std::vector<std::shared_ptr<LayerData>> layers) : layers(std::move(layers)) {
    _held.reserve(this->layers.size());
    for (const LayerPtr& layer : this->layers) {
        // A null layer gets its entries too, or the indices would shift.
        _held.emplace_back(layer);
        _topLevel.push_back(layer && isTopLevel(*layer));
    }
}

void DeleteHistory::mapHeld(const ViewChange& change, Only only, const LayerProvider& provider) {
    mapLayersOutOfTree(layers, change, only, provider);
}

void DeleteHistory::undo(LayerProvider& provider) {
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const LayerPtr& layer = layers[i];
        if (!layer || !isDesignKind(layer)) continue;
        layer->layerHelper.deleted = false;
        provider.deletedIds.remove(layer->id);
        if (_topLevel[i]) {
            // Redo's gather may have given the layer the ancestor id of a container it was moved
            // into.
            layer->updateLayerAncestorId(layer->id);
            provider.addLayer(layer, false);
            eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
        }
    }
}

void DeleteHistory::redo(LayerProvider& provider) {
    std::vector<HeldTree*> held;
    for (HeldTree& h : _held) held.push_back(&h);
    // Must come before the removal: takeOut searches for the recorded object itself.
    HeldTree::gather(provider, held);
    // Those that stood at the top level leave the tree wherever they stand now: the top-level ones
    // in one pass, the few the Layers panel moved into a container one by one.
    QSet<QString> topLevelIds;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const LayerPtr& layer = layers[i];
        if (!layer || !isDesignKind(layer)) continue;
        layer->layerHelper.deleted = true;
        provider.deletedIds.insert(layer->id);
        if (_topLevel[i]) topLevelIds.insert(layer->id);
        eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeDirtyEvent::LayerList{layer},
                                                LayerTreeOperation::deleteSingle);
    }
    if (topLevelIds.isEmpty()) return;
    QSet<QString> left = topLevelIds;
    // If A and B were top-level and B now stands in a folder, this drops A and leaves {B} for
    // takeOut.
    provider.removeWhere([&](const LayerPtr& l) { return topLevelIds.contains(l->id) && left.remove(l->id); });
    for (std::size_t i = 0; i < layers.size() && !left.isEmpty(); ++i) {
        if (layers[i] && left.remove(layers[i]->id)) _held[i].takeOut(provider);
    }
}
