/*
 * Holds a transparent page rectangle and the shared mark folder as children, so that both are
 * painted and transformed as one, and refreshes padBounds after every transform.
 */
#include "core/graphic/layer/feature/nv_print_mark_layer.h"

#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/shape_layer.h"

NVPrintMarkLayer::NVPrintMarkLayer(std::shared_ptr<FolderLayer> marks) : markLayer(std::move(marks)) {
    margin = 0;
    _build();
}

void NVPrintMarkLayer::_build() {
    if (!children.empty() && markLayer) return;
    children.push_back(FeatureShapes::filled(FeatureShapes::rect(a4Page()), QColor(0, 0, 0, 0)));
    if (markLayer) children.push_back(markLayer);
}

void NVPrintMarkLayer::paint(QPainter& canvas, const QSizeF& size, const std::optional<LayerOutlineStyle>& style) {
    paintChildren(canvas, size, style);
    settleBoundsOnce();
}

void NVPrintMarkLayer::transform(const std::optional<Matrix4>& m, const std::optional<QPointF>&) {
    transformSelfAndChildren(m);
    // Measured after the children have moved; taken earlier, it would lag one transform behind.
    padBounds = boundingBox();
}

LayerPtr NVPrintMarkLayer::copyWith(bool reserveId) const {
    // The new layer is given the same markLayer pointer, not a clone.
    auto copy = std::make_shared<NVPrintMarkLayer>(markLayer);
    copyChildrenTo(*copy, reserveId);
    return copy;
}
