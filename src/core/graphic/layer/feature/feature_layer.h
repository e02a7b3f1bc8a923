#pragma once
// Base of the canvas furniture outside the design (board, grids, mat, marks, overlays, preview):
// never hit by the pointer, writes no SVG and ignores colour changes.
#include "core/graphic/layer/layer_data.h"

class FeatureLayer : public LayerData {
public:
    explicit FeatureLayer(std::optional<QRectF> originBounds = std::nullopt) : LayerData(originBounds) {}

    void transform(const std::optional<Matrix4>&, const std::optional<QPointF>& = std::nullopt) override {}
    void paint(QPainter&, const QSizeF&, const std::optional<LayerOutlineStyle>& = std::nullopt) override {}
    std::optional<QRectF> boundingBox(bool = true) const override { return std::nullopt; }
    bool hitTest(const QPointF&) const override { return false; }
    // A new plain feature layer with a new id, no originBounds and no children.
    LayerPtr copyWith(bool = false) const override { return std::make_shared<FeatureLayer>(); }
    std::optional<QString> toSvgString(const LayerSvgOptions& = {}) const override { return std::nullopt; }
    void setPathStyleColor(const QColor&, bool = false) override {}
    QString toString() const override { return QStringLiteral("Instance of 'FeatureLayer'"); }
};
