#pragma once
// Basic shapes inserted from the shape menu. The dispatcher's row calls it; the body arrives with
// the shape operations.
#include <QFuture>

#include "core/graphic/common/layer_mixin.h"

enum class NVShape;

class LayerShapeOperation : public LayerMixin {
public:
    // Completes when the shape is on the board.
    QFuture<void> insertBasicShapeLayer(NVShape shape);
};
