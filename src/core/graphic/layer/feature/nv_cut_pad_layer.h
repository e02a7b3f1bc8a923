#pragma once
// Base of the cutting mat family, the print-mark layers and the page grid: the work and material
// areas, the ruler margin and the feed arrow.
#include "core/graphic/layer/feature/feature_layer.h"
#include "core/provider/gesture_provider.h"

class NVCutPadLayer : public FeatureLayer {
public:
    NVCutPadLayer() = default;

    // The box as last computed: set after the first paint and after every transform.
    std::optional<QRectF> padBounds;
    // The shaded material area and the grid (whose box is the work area), set by the builds.
    std::shared_ptr<ShapeLayer> materialAreaLayer;
    std::shared_ptr<ShapeLayer> workAreaLayer;
    // Width of the ruler margin around the grid.
    double margin = 0;
    std::shared_ptr<GestureData> padGestureData;
    std::optional<QSizeF> materialSize;

    void paint(QPainter& canvas, const QSizeF& size,
               const std::optional<LayerOutlineStyle>& style = std::nullopt) override;
    std::optional<QRectF> boundingBox(bool ignoreVisible = true) const override;
    // Recomputes padBounds only: a bare pad does not move its children.
    void transform(const std::optional<Matrix4>& matrix, const std::optional<QPointF>& pivot = std::nullopt) override;
    LayerPtr copyWith(bool reserveId = false) const override;
    QString toString() const override;

    // The feed arrow (an up arrow in a 24 x 24 box) filled 0xFF5C636A, transformed by the matrix.
    std::shared_ptr<ShapeLayer> buildArrowShape(const Matrix4& matrix) const;

protected:
    // originBounds := the box when unset; padBounds := originBounds when unset.
    void settleBoundsOnce();
};
