#include "core/graphic/history/delete_history.h"

#include <QSet>

#include "core/event/dirty_event.h"
#include "core/graphic/layer/layer_data.h"
#include "core/provider/layer_provider.h"

DeleteHistory::DeleteHistory(std::vector<std::shared_ptr<LayerData>> layers) : layers(std::move(layers)) {
    _held.reserve(this->layers.size());
    for (const LayerPtr& layer : this->layers) _held.emplace_back(layer);
}

void DeleteHistory::mapHeld(const ViewChange& change, Only only, const LayerProvider& provider) {
    mapLayersOutOfTree(layers, change, only, provider);
}

void DeleteHistory::undo(LayerProvider& provider) {
    for (const LayerPtr& layer : layers) {
        if (!layer || !isDesignKind(layer)) continue;
        layer->layerHelper.deleted = false;
        provider.deletedIds.remove(layer->id);
        if (isTopLevel(*layer)) {
            provider.addLayer(layer, false);
            eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
        }
    }
}

void DeleteHistory::redo(LayerProvider& provider) {
    std::vector<HeldTree*> held;
    for (HeldTree& h : _held) held.push_back(&h);
    HeldTree::gather(provider, held);
    // The top-level ones leave the list in one pass.
    QSet<QString> topLevelIds;
    for (const LayerPtr& layer : layers) {
        if (!layer || !isDesignKind(layer)) continue;
        layer->layerHelper.deleted = true;
        provider.deletedIds.insert(layer->id);
        if (isTopLevel(*layer)) topLevelIds.insert(layer->id);
        eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeDirtyEvent::LayerList{layer},
                                                LayerTreeOperation::deleteSingle);
    }
    if (!topLevelIds.isEmpty()) provider.removeWhere([&](const LayerPtr& l) { return topLevelIds.contains(l->id); });
}
