/*
 * Shared behaviour for layers outside the design: painting, transforming, measuring and copying
 * pass through to the children, and a subclass calls these helpers from its own overrides. The
 * FeatureShapes functions build the plain filled or stroked shapes that can serve as such
 * children.
 */
#include "core/graphic/layer/feature/feature_layer.h"

#include "core/graphic/layer/applied_matrices.h"
#include "core/graphic/layer/shape_layer.h"

LayerPtr FeatureLayer::copyWith(bool) const { return std::make_shared<FeatureLayer>(); }

void FeatureLayer::paintChildren(QPainter& canvas, const QSizeF& size, const std::optional<LayerOutlineStyle>& style) {
    forEachChild([&](const LayerPtr& child) { child->paint(canvas, size, style); });
}

void FeatureLayer::transformSelfAndChildren(const std::optional<Matrix4>& m) {
    // Without a matrix nothing is recorded, yet the children still get the call.
    if (m) recordAppliedMatrix(*this, *m);
    forEachChild([&](const LayerPtr& child) { child->transform(m); });
}

std::optional<QRectF> FeatureLayer::childrenBounds(bool ignoreVisible) const {
    return LayerMixin::computeBoundingBox(children, ignoreVisible);
}

void FeatureLayer::copyChildrenTo(LayerData& copy, bool reserveId) const {
    if (reserveId) {
        copy.id = id;
        copy.ancestorId = ancestorId;
    }
    // Whatever children the copy was made with are dropped first, so none appears twice.
    copy.children.clear();
    for (const LayerPtr& child : children) copy.children.push_back(child->copyWith(reserveId));
}

namespace FeatureShapes {

std::shared_ptr<ShapeLayer> filled(Path path, const QColor& color) {
    PathStyle style;
    style.fill = FillStyle::fromColor(color);
    return std::make_shared<ShapeLayer>(std::move(path), style);
}

std::shared_ptr<ShapeLayer> stroked(Path path, const QColor& color, double width) {
    PathStyle style;
    style.stroke = StrokeStyle::fromColor(color, width);
    return std::make_shared<ShapeLayer>(std::move(path), style);
}

Path rect(const QRectF& r) {
    Path p;
    p.addRect(r);
    return p;
}

}  // namespace FeatureShapes
