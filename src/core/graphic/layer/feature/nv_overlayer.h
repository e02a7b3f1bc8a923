#pragma once
// Base of the selection overlays (the frame, the marquee and the node-editing overlay): canvas
// furniture that a tool reads back while the user drags.
#include <QRectF>
#include <QString>
#include <optional>

#include "core/graphic/layer/feature/feature_layer.h"

class NVOverlayer : public FeatureLayer {
public:
    using FeatureLayer::FeatureLayer;

    // Written by the select tool while it moves, scales or rotates; the frame shows it.
    std::optional<QString> tooltip;
    // The rectangle the overlay was made for, before any enlargement.
    QRectF targetBounds;

    // The handle layers under the point; none for overlays without handles.
    virtual LayerList hitTestLayer(const QPointF& offset) const { return {}; }
};
