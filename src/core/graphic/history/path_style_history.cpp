/*
 * Writes stored styles onto the shapes found by id, undo from the old map and redo from the new,
 * then sends one event for the whole batch.
 */
#include "core/graphic/history/path_style_history.h"

#include "core/event/dirty_event.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/provider/layer_provider.h"

void PathStyleHistory::undo(LayerProvider& provider) { apply(provider, originStyles); }

void PathStyleHistory::redo(LayerProvider& provider) { apply(provider, newStyles); }

void PathStyleHistory::apply(LayerProvider& provider, const StyleMap& styles) {
    const LayerLookup find(provider);
    LayerList changed;
    for (const auto& [id, style] : styles) {
        const LayerPtr layer = find(id);
        auto shape = std::dynamic_pointer_cast<ShapeLayer>(layer);
        // An id that names no layer now, or one of another kind, is skipped; the rest still
        // change.
        if (!shape) continue;
        changed.push_back(layer);
        shape->pathStyle = style;
    }
    eventBus().fireNew<LayerTreeDirtyEvent>(std::move(changed), LayerTreeOperation::clearCaches);
}
