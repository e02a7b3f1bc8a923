/*
 * Carries the canvas transform on a fully transparent shape: paint creates it on first use,
 * transform moves it, and boundingBox reads its place back.
 */
#include "core/graphic/layer/feature/nv_painting_board_layer.h"

#include "core/graphic/layer/shape_layer.h"

NvPaintingBoardLayer::NvPaintingBoardLayer()
    : FeatureLayer(QRectF(0, 0, LayerMixin::kBoardUnits, LayerMixin::kBoardUnits)) {}

void NvPaintingBoardLayer::paint(QPainter& canvas, const QSizeF& size, const std::optional<LayerOutlineStyle>& style) {
    if (!boardShape) boardShape = FeatureShapes::filled(FeatureShapes::rect(*originBounds), QColor(0, 0, 0, 0));
    boardShape->paint(canvas, size, style);
}

void NvPaintingBoardLayer::transform(const std::optional<Matrix4>& m, const std::optional<QPointF>&) {
    if (boardShape) boardShape->transform(m);
}

std::optional<QRectF> NvPaintingBoardLayer::boundingBox(bool ignoreVisible) const {
    // Before the first paint, or when the shape has no box, the answer is originBounds, which the
    // shape is made from.
    if (boardShape) {
        if (std::optional<QRectF> b = boardShape->boundingBox(ignoreVisible)) return b;
    }
    return originBounds;
}
