/*
 * Paints a contour preview from one stored path, moves that path point by point, and hands it over
 * as an ordinary shape on request.
 */
#include "core/graphic/layer/feature/nv_contour_offset_layer.h"

#include <QPainter>
#include <QPainterPath>

#include "core/graphic/layer/shape_layer.h"
#include "localization/string_ext.h"
#include "platform/path/path_measure.h"

void NvContourOffsetLayer::paint(QPainter& canvas, const QSizeF&, const std::optional<LayerOutlineStyle>&) {
    // The fill rule must be on the path before the conversion below, because the painter path
    // takes it from there.
    if (contourStyle.fill) contourPath.setFillType(contourStyle.fill->fillType);
    const QPainterPath qp = contourPath.toPainterPath();
    if (contourStyle.fill) canvas.fillPath(qp, contourStyle.fill->toUiColor());
    if (contourStyle.stroke) canvas.strokePath(qp, QPen(contourStyle.stroke->toUiColor(), contourStyle.stroke->width));
}

void NvContourOffsetLayer::transform(const std::optional<Matrix4>& m, const std::optional<QPointF>&) {
    // A single NaN would spread into the stored coordinates, and no later matrix could bring them
    // back.
    if (!m || isNanMatrix4(*m)) return;
    contourPath.transform(*m);
}

std::shared_ptr<ShapeLayer> NvContourOffsetLayer::toShapeLayer() const {
    // With nothing to hand over the result is null, so callers must check it.
    if (PathMeasure(contourPath).isEmpty()) return nullptr;
    return std::make_shared<ShapeLayer>(Paths::from(contourPath),
                                        PathStyle{FillStyle::fromColor(QColor(Qt::black)), std::nullopt});
}

QString NvContourOffsetLayer::toString() const {
    return StringExt::localString(QStringLiteral("FRAME_SELECTION_LAYER"));
}
