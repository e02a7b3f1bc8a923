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
    void transform(const std::optional<Matrix4>& matrix, const std::optional<QPointF>& pivot = std::nullopt) override;
    void paint(QPainter& canvas, const QSizeF& size,
               const std::optional<LayerOutlineStyle>& style = std::nullopt) override;
    std::optional<QRectF> boundingBox(bool ignoreVisible = true) const override;
    QString toString() const override { return QStringLiteral("Instance of 'NVOverlayer'"); }
};
