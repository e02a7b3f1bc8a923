#pragma once
// Node editing of one shape: its outline and a handle on every point of its path.
#include <memory>

#include "core/graphic/layer/feature/nv_overlayer.h"
#include "core/graphic/layer/shape_layer.h"

class AnchorPointHistory;

class NVAnchorPointOverlayer : public NVOverlayer {
public:
    NVAnchorPointOverlayer() : NVOverlayer(QRectF()) {}

    std::shared_ptr<ShapeLayer> shape;
    // The undo record of the drag in progress.
    std::shared_ptr<AnchorPointHistory> pendingHistory;

    // Takes the shape (the overlay's ancestor id becomes its id) and builds the handles of its path.
    void create(const std::shared_ptr<ShapeLayer>& shape);
    LayerPtr copyWith(bool reserveId = false) const override;
    QString toString() const override { return QStringLiteral("Instance of 'NVAnchorPointOverlayer'"); }
};
