#pragma once
// Base of the selection frame, the marquee and the node-editing overlay.
#include "core/graphic/layer/feature/feature_layer.h"

class NVOverlayer : public FeatureLayer {
public:
    explicit NVOverlayer(const QRectF& targetBounds) : targetBounds(targetBounds) {}

    // Shown by the selection frame while the select tool moves, scales or rotates.
    std::optional<QString> tooltip;
    // The rectangle the overlay was made for, before any enlargement.
    QRectF targetBounds;

    // The layers of the overlay under the point: none unless a subclass has handles.
    virtual LayerList hitTestLayer(const QPointF&) const { return {}; }
    QString toString() const override { return QStringLiteral("Instance of 'NVOverlayer'"); }
};

inline bool isOverlayer(const LayerPtr& l) { return dynamic_cast<const NVOverlayer*>(l.get()) != nullptr; }
