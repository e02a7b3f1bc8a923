#include "core/graphic/history/align_history.h"

#include "core/graphic/layer/layer_data.h"
#include "core/provider/layer_provider.h"

void AlignHistory::undo(LayerProvider& provider) { moveTo(provider, originBounds); }

void AlignHistory::redo(LayerProvider& provider) { moveTo(provider, newBounds); }

void AlignHistory::mapHeld(const ViewChange& change, Only only, const LayerProvider&) {
    const auto map = [&](const QString& id, std::optional<QRectF>& r) {
        if (r && takes(only, id)) r = change.map(*r);
    };
    originBounds.forEach(map);
    newBounds.forEach(map);
}

void AlignHistory::moveTo(LayerProvider& provider, const BoundsMap& bounds) {
    for (const auto& [id, rect] : bounds) {
        const LayerPtr layer = provider.getLayerDataById(id);
        if (!layer || !rect) continue;
        // A hidden layer has no bounds to measure the move from; it stays.
        const std::optional<QRectF> current = layer->boundingBox();
        if (!current) continue;
        layer->transform(Matrix4::translation(rect->left() - current->left(), rect->top() - current->top()));
    }
}
