/*
 * Undo and redo run one routine over different colour maps. Layers are looked up by id, and those
 * no longer found are skipped.
 */
#include "core/graphic/history/color_history.h"

#include "core/event/dirty_event.h"
#include "core/graphic/layer/layer_data.h"
#include "core/provider/layer_provider.h"

void ColorHistory::undo(LayerProvider& provider) { apply(provider, originColors); }

void ColorHistory::redo(LayerProvider& provider) { apply(provider, newColors); }

void ColorHistory::apply(LayerProvider& provider, const ColorMap& colors) {
    const LayerLookup find(provider);
    LayerList changed;
    for (const auto& [id, color] : colors) {
        const LayerPtr layer = find(id);
        if (!layer) continue;
        changed.push_back(layer);
        layer->setPathStyleColor(color, false);
    }
    // Sent once after the loop, so listeners see all the new colours together.
    eventBus().fireNew<LayerTreeDirtyEvent>(std::move(changed), LayerTreeOperation::clearCaches);
}
