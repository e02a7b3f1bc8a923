#include "core/graphic/history/mirror_history.h"

#include "core/graphic/layer/layer_data.h"

void MirrorHistory::undo(LayerProvider&) { mirror(); }

void MirrorHistory::redo(LayerProvider&) { mirror(); }

void MirrorHistory::mirror() const {
    for (const LayerPtr& layer : layers) {
        if (!layer) continue;
        const std::optional<QRectF> bounds = layer->boundingBox();
        if (!bounds) continue;
        layer->transform(effectiveTransform(matrix, bounds->center()));
    }
}
