#include "core/graphic/history/create_history.h"

#include "core/event/dirty_event.h"
#include "core/graphic/layer/layer_data.h"
#include "core/provider/layer_provider.h"

void CreateHistory::mapHeld(const ViewChange& change, Only only, const LayerProvider& provider) {
    mapLayersOutOfTree({layer}, change, only, provider);
}

void CreateHistory::undo(LayerProvider& provider) {
    if (!isDesignKind(layer)) return;
    HeldTree::gather(provider, {&_held});
    layer->setVisible(false);
    _held.takeOut(provider);
    // And a stray top-level layer that still carries its id as ancestor.
    const QString id = layer->id;
    provider.removeWhere([&](const LayerPtr& l) { return l->ancestorId == id; });
    eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
}

void CreateHistory::redo(LayerProvider& provider) {
    if (!isDesignKind(layer)) return;
    layer->setVisible(true);
    // Back at the top level, as it was made, wherever a panel move had put it before the undo.
    layer->updateLayerAncestorId(layer->id);
    provider.addLayer(layer, false);
    eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
}
