#pragma once
// The record of matrices a folder or feature layer was transformed by. Every pan and zoom frame
// transforms every top-level layer, so an ever-growing list would keep one matrix per frame for
// the life of the board: past a bound the two oldest are folded into one, and the list's product
// (oldest first) stays the product of every matrix applied.
#include <vector>

#include "core/graphic/layer/layer_data.h"

inline constexpr std::size_t kMaxAppliedMatrices = 64;

inline void recordAppliedMatrix(LayerData& layer, const Matrix4& m) {
    layer.matrix = layer.matrix * m;
    std::vector<Matrix4>& list = layer.appliedMatrices;
    if (list.size() >= kMaxAppliedMatrices) {
        list[0] = list[0] * list[1];
        list.erase(list.begin() + 1);
    }
    list.push_back(m);
}
