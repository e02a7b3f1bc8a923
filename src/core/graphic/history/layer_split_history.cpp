/*
 * Swaps a shape layer for the pieces it was split into, and back. Undo takes the pieces out of the
 * top-level list and then restores the origin; redo flags the origin deleted, takes it out if
 * top-level and adds the pieces again. The record works from ids, so both directions rely on
 * provider.layerMap still holding layers that have left the tree.
 */
#include "core/graphic/history/layer_split_history.h"

#include <QHash>
#include <QSet>

#include "core/event/dirty_event.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/provider/layer_provider.h"

namespace {
// The first hit of each id among the top-level layers, searched recursively.
LayerList findAll(const LayerProvider& provider, const QStringList& ids) {
    // Ids found nowhere are skipped, so the result may be shorter than `ids`.
    QHash<QString, LayerPtr> topLevel;
    for (const LayerPtr& l : provider.layers) {
        if (!topLevel.contains(l->id)) topLevel.insert(l->id, l);
    }
    const LayerLookup find(provider);
    LayerList found;
    for (const QString& id : ids) {
        LayerPtr l = topLevel.value(id);
        if (!l) l = find(id);
        if (l) found.push_back(l);
    }
    return found;
}
}  // namespace

void LayerSplitHistory::mapHeld(const ViewChange& change, Only only, const LayerProvider& provider) {
    LayerList held;
    // Either side can be out of the tree, so both are offered; mapLayersOutOfTree passes over
    // those still in it.
    for (const QString& id : splitLayerIds + QStringList{originLayerId}) {
        if (const LayerPtr l = provider.layerMap.value(id)) held.push_back(l);
    }
    mapLayersOutOfTree(held, change, only, provider);
}

void LayerSplitHistory::undo(LayerProvider& provider) {
    const LayerList pieces = findAll(provider, splitLayerIds);
    QSet<const LayerData*> gone;
    for (const LayerPtr& p : pieces) gone.insert(p.get());
    std::erase_if(provider.layers, [&](const LayerPtr& l) { return gone.contains(l.get()); });
    eventBus().fireNew<LayerTreeDirtyEvent>(pieces, LayerTreeOperation::deleteMultiple);

    const LayerPtr origin = provider.layerMap.value(originLayerId);
    if (!origin || !isShapeFamily(origin)) return;
    origin->layerHelper.deleted = false;
    if (isTopLevel(*origin)) {
        // The index fits only once the pieces are gone: with ids [A, O, B] and a list back to [A,
        // B], O goes in at 1. An index at or past the end falls to addLayer.
        const int i = int(originAncestorLayerIds.indexOf(originLayerId));
        if (i >= 0 && i < int(provider.layers.size())) provider.insertLayer(i, origin);
        else if (i >= 0) provider.addLayer(origin, false);
    }
    eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
}

void LayerSplitHistory::redo(LayerProvider& provider) {
    const LayerPtr origin = provider.getLayerDataById(originLayerId);
    if (!origin || !isShapeFamily(origin)) return;
    origin->layerHelper.deleted = true;
    // A nested origin stays in its container with only the flag set.
    if (isTopLevel(*origin)) provider.remove(origin);
    eventBus().fireNew<LayerTreeDirtyEvent>(LayerList{origin}, LayerTreeOperation::deleteMultiple);
    for (const QString& id : splitLayerIds) {
        if (const LayerPtr piece = provider.layerMap.value(id)) provider.addLayer(piece, false);
    }
    eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
}
