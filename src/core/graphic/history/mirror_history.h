#pragma once
// Record of a mirror: the mirrored layers and the mirror matrix (a scale of (-1, 1) or (1, -1)).
// Undo and redo are the same step: each layer is mirrored again about its own current centre.
#include <memory>
#include <vector>

#include "core/graphic/common/layer_mixin.h"
#include "core/graphic/history/layer_history.h"

class MirrorHistory : public LayerHistory, public LayerMixin {
public:
    MirrorHistory(std::vector<std::shared_ptr<LayerData>> layers, const Matrix4& matrix)
        : layers(std::move(layers)), matrix(matrix) {}
    void undo(LayerProvider& provider) override;
    void redo(LayerProvider& provider) override;
    std::optional<Layers> looksChanged(const LayerProvider&) const override { return layers; }

    const std::vector<std::shared_ptr<LayerData>> layers;
    const Matrix4 matrix;

private:
    void mirror() const;
};
