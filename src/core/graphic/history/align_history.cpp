/*
 * Undo and redo are the same move towards a different set of recorded bounds. Layers are found by
 * id at that moment, and the shift is measured from where each one stands then.
 */
#include "core/graphic/history/align_history.h"

#include "core/graphic/layer/layer_data.h"
#include "core/provider/layer_provider.h"

void AlignHistory::undo(LayerProvider& provider) { moveTo(provider, originBounds); }

void AlignHistory::redo(LayerProvider& provider) { moveTo(provider, newBounds); }

void AlignHistory::mapHeld(const ViewChange& change, Only only, const LayerProvider&) {
    const auto map = [&](const QString&, std::optional<QRectF>& r) {
        if (r) r = change.map(*r);
    };
    originBounds.forEachOf(only, map);
    newBounds.forEachOf(only, map);
}

void AlignHistory::moveTo(LayerProvider& provider, const BoundsMap& bounds) {
    const LayerLookup find(provider);
    for (const auto& [id, rect] : bounds) {
        const LayerPtr layer = find(id);
        if (!layer || !rect) continue;
        // A hidden layer has no bounds to measure the move from; it stays.
        const std::optional<QRectF> current = layer->boundingBox();
        if (!current) continue;
        // With a recorded left of 40 and a current left of 100 the layer shifts by -60; the
        // recorded width and height aren't used.
        layer->transform(Matrix4::translation(rect->left() - current->left(), rect->top() - current->top()));
    }
}
