#pragma once
// The board's own layer: the 150-inch square in view coordinates. Panning and zooming transform
// it with the design, so its current bounds tell the view; its width / originBounds width is the
// zoom.
#include <optional>

#include "core/graphic/layer/feature/feature_layer.h"

class NvPaintingBoardLayer : public FeatureLayer {
public:
    // The 10808-unit square at the origin.
    NvPaintingBoardLayer();

    // The board square, made from originBounds at the first transform.
    std::optional<Path> outline;

    void transform(const std::optional<Matrix4>& matrix, const std::optional<QPointF>& pivot = std::nullopt) override;
    void paint(QPainter& canvas, const QSizeF& size,
               const std::optional<LayerOutlineStyle>& style = std::nullopt) override;
    // The outline's bounds, or originBounds while there is none.
    std::optional<QRectF> boundingBox(bool ignoreVisible = true) const override;
    LayerPtr copyWith(bool reserveId = false) const override;
    QString toString() const override { return QStringLiteral("Instance of 'NvPaintingBoardLayer'"); }
};
