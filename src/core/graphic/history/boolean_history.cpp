/*
 * Swaps operands and results in the provider's top-level list. Undo empties that list down to its
 * feature layers and refills it from the recorded ids; redo removes the operands and adds the
 * results. Both work through the `deleted` flag as well as the list, and end with one refresh
 * event once the list is complete.
 */
#include "core/graphic/history/boolean_history.h"

#include <QSet>

#include "core/event/dirty_event.h"
#include "core/graphic/layer/feature/nv_anchor_point_overlayer.h"
#include "core/graphic/layer/feature/nv_multiple_over_layer.h"
#include "core/graphic/layer/feature/nv_tools_overlayer.h"
#include "core/graphic/layer/layer_data.h"
#include "core/provider/layer_provider.h"

namespace {

bool endsWithOverlay(const LayerProvider& provider) {
    if (provider.layers.empty()) return false;
    const LayerData* last = provider.layers.back().get();
    return dynamic_cast<const NVToolsOverlayer*>(last) || dynamic_cast<const NVMultipleOverLayer*>(last) ||
           dynamic_cast<const NVAnchorPointOverlayer*>(last);
}

QSet<QString> idsOf(const LayerList& layers) {
    QSet<QString> ids;
    for (const LayerPtr& l : layers) ids.insert(l->id);
    return ids;
}

// On top of the paint order, below an overlay that closes the list.
void putOnTop(LayerProvider& provider, const LayerPtr& layer, bool belowOverlay) {
    // The index is that of the closing overlay: in a list of five the layer goes in at 4. The size
    // is read on each call because the list grows by one each time.
    if (belowOverlay) provider.addLayer(layer, false, int(provider.layers.size()) - 1);
    else provider.addLayer(layer, false);
}

LayerPtr firstWithId(const LayerList& list, const QString& id) {
    for (const LayerPtr& l : list) {
        if (l->id == id) return l;
    }
    return nullptr;
}
}  // namespace

// The joined list is a copy, as both members are const; the provider goes along so that the
// layers' place in the tree can be checked.
void BooleanHistory::mapHeld(const ViewChange& change, Only only, const LayerProvider& provider) {
    LayerList held = originLayers;
    held.insert(held.end(), newLayers.begin(), newLayers.end());
    mapLayersOutOfTree(held, change, only, provider);
}

void BooleanHistory::undo(LayerProvider& provider) {
    const QSet<QString> results = idsOf(newLayers);
    std::erase_if(provider.layers, [&](const LayerPtr& l) { return results.contains(l->id); });
    for (const LayerPtr& l : originLayers) l->layerHelper.deleted = false;
    // Taken before the next line empties the list: layers that were no operands are found again
    // through this copy.
    const LayerList current = provider.getLayers();
    std::erase_if(provider.layers, [](const LayerPtr& l) { return !isFeature(l); });
    // One reading serves the whole loop, since insertions below the overlay leave it last.
    const bool overlay = endsWithOverlay(provider);
    for (const QString& id : originAncestorLayerIds) {
        LayerPtr layer = firstWithId(originLayers, id);
        // The record's own operand comes first, then a layer still on the board; an id found in
        // neither is passed over.
        if (!layer) layer = firstWithId(current, id);
        if (!layer) continue;
        layer->layerHelper.deleted = false;
        // A layer that is its own ancestor stands at the top level, even if it had been moved into
        // a folder since.
        layer->updateLayerAncestorId(id);
        putOnTop(provider, layer, overlay);
    }
    eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
}

void BooleanHistory::redo(LayerProvider& provider) {
    const QSet<QString> operands = idsOf(originLayers);
    std::erase_if(provider.layers, [&](const LayerPtr& l) { return operands.contains(l->id); });
    for (const LayerPtr& l : originLayers) {
        // An operand inside a folder isn't in the top-level list, so the erase above can't reach
        // it; the flag takes it out instead.
        if (!isTopLevel(*l)) l->layerHelper.deleted = true;
    }
    for (const LayerPtr& l : newLayers) {
        l->layerHelper.deleted = false;
        l->updateLayerAncestorId(l->id);
        putOnTop(provider, l, endsWithOverlay(provider));
    }
    eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
}
