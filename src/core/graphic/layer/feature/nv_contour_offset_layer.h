#pragma once
// The contour-offset preview: the outline the contour-offset panel computed, shown on the canvas
// until the user applies it as a shape.
#include <memory>

#include "core/graphic/layer/feature/feature_layer.h"
#include "core/graphic/style/path_style.h"

class ShapeLayer;

class NvContourOffsetLayer : public FeatureLayer {
public:
    NvContourOffsetLayer(Path contourPath, PathStyle contourStyle)
        : contourPath(std::move(contourPath)), contourStyle(std::move(contourStyle)) {}

    // The previewed outline, in canvas coordinates.
    Path contourPath;
    PathStyle contourStyle;

    // Fill, then stroke, from `contourStyle`; `style` is not used.
    void paint(QPainter& canvas, const QSizeF& size,
               const std::optional<LayerOutlineStyle>& style = std::nullopt) override;
    // Moves the outline itself; the layer's matrix stays. A matrix holding NaN changes nothing.
    void transform(const std::optional<Matrix4>& matrix, const std::optional<QPointF>& pivot = std::nullopt) override;
    // A black, even-odd filled shape with a copy of the outline; none while the outline has no contour.
    std::shared_ptr<ShapeLayer> toShapeLayer() const;
    QString toString() const override;
};
