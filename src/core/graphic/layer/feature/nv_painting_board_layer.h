#pragma once
// The board square: a transparent 10808 x 10808 rectangle that follows every canvas transform;
// its box is the board's current rectangle on the canvas (the zoom is its width / 10808).
#include "core/graphic/layer/feature/feature_layer.h"

class NvPaintingBoardLayer : public FeatureLayer {
public:
    NvPaintingBoardLayer();

    // Made at the first paint.
    std::shared_ptr<ShapeLayer> boardShape;

    void paint(QPainter& canvas, const QSizeF& size,
               const std::optional<LayerOutlineStyle>& style = std::nullopt) override;
    // Passed to the shape; a transform before the first paint is lost.
    void transform(const std::optional<Matrix4>& matrix, const std::optional<QPointF>& pivot = std::nullopt) override;
    std::optional<QRectF> boundingBox(bool ignoreVisible = true) const override;
    QString toString() const override { return QStringLiteral("Instance of 'NvPaintingBoardLayer'"); }
};
