#include "core/graphic/layer/feature/nv_painting_board_layer.h"

#include <QPainter>

NvPaintingBoardLayer::NvPaintingBoardLayer() : FeatureLayer(QRectF(0, 0, kBoardUnits, kBoardUnits)) {}

void NvPaintingBoardLayer::transform(const std::optional<Matrix4>& matrix, const std::optional<QPointF>& pivot) {
    if (!matrix) return;
    if (!outline) {
        if (!originBounds) return;
        outline = Path().addRect(*originBounds);
    }
    outline->transform(effectiveTransform(*matrix, pivot));
}

void NvPaintingBoardLayer::paint(QPainter& canvas, const QSizeF&, const std::optional<LayerOutlineStyle>&) {
    if (!layerHelper.visible) return;
    const std::optional<QRectF> b = boundingBox();
    if (!b) return;
    // The board is the white sheet under the design.
    canvas.fillRect(*b, Qt::white);
}

std::optional<QRectF> NvPaintingBoardLayer::boundingBox(bool) const {
    if (outline) return outline->tightBounds();
    return originBounds;
}

LayerPtr NvPaintingBoardLayer::copyWith(bool reserveId) const {
    auto copy = std::make_shared<NvPaintingBoardLayer>();
    copy->originBounds = originBounds;
    copy->outline = outline;
    if (reserveId) {
        copy->id = id;
        copy->ancestorId = id;
    }
    return copy;
}
