#pragma once
// Base of the canvas furniture outside the design (board, grids, mat, marks, overlays, preview):
// never hit by the pointer, writes no SVG and ignores colour changes. Boards keep these layers out
// of the undo history, the id maps and the design layer list.
#include "core/graphic/layer/layer_data.h"

class ShapeLayer;

class FeatureLayer : public LayerData {
public:
    explicit FeatureLayer(std::optional<QRectF> originBounds = std::nullopt) : LayerData(originBounds) {}

    void transform(const std::optional<Matrix4>&, const std::optional<QPointF>& = std::nullopt) override {}
    void paint(QPainter&, const QSizeF&, const std::optional<LayerOutlineStyle>& = std::nullopt) override {}
    std::optional<QRectF> boundingBox(bool = true) const override { return std::nullopt; }
    // The pointer never picks the furniture (the selection overlays answer for their handles).
    bool hitTest(const QPointF&) const override { return false; }
    bool isFeatureLayer() const final { return true; }
    // Never written and never recoloured, whatever the subclass.
    std::optional<QString> toSvgString(const LayerSvgOptions& = {}) const final { return std::nullopt; }
    void setPathStyleColor(const QColor&, bool = false) final {}
    // A new plain feature layer with a new id, no originBounds and no children.
    LayerPtr copyWith(bool = false) const override;
    QString toString() const override { return QStringLiteral("Instance of 'FeatureLayer'"); }

protected:
    // Paints every child in order with the style.
    void paintChildren(QPainter& canvas, const QSizeF& size, const std::optional<LayerOutlineStyle>& style);
    // Applies the matrix after the layer's own (recorded in appliedMatrices) and to every child.
    void transformSelfAndChildren(const std::optional<Matrix4>& matrix);
    // Union of the children's boxes.
    std::optional<QRectF> childrenBounds(bool ignoreVisible = true) const;
    // Copies of the children (their own copyWith) appended to `copy`; the id kept on request.
    void copyChildrenTo(LayerData& copy, bool reserveId) const;
};

// Plain-colour shapes the furniture is made of.
// Mat, grid, marks and overlays: the board's own layers, not the user's design.
inline bool isFeature(const LayerData* l) { return l && l->isFeatureLayer(); }
inline bool isFeature(const LayerPtr& l) { return isFeature(l.get()); }

namespace FeatureShapes {
std::shared_ptr<ShapeLayer> filled(Path path, const QColor& color);
std::shared_ptr<ShapeLayer> stroked(Path path, const QColor& color, double width);
Path rect(const QRectF& r);
}  // namespace FeatureShapes
