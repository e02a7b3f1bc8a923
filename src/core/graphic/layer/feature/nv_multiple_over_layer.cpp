/*
 * Draws the marquee from a single converted path, with the stroke after the fill so that the
 * outline stays visible on top.
 */
#include "core/graphic/layer/feature/nv_multiple_over_layer.h"

#include <QPainter>
#include <QPainterPath>

void NVMultipleOverLayer::paint(QPainter& canvas, const QSizeF&, const std::optional<LayerOutlineStyle>&) {
    const QPainterPath qp = marqueePath.toPainterPath();
    if (marqueeStyle.fill) canvas.fillPath(qp, marqueeStyle.fill->toUiColor());
    if (marqueeStyle.stroke) canvas.strokePath(qp, QPen(marqueeStyle.stroke->toUiColor(), marqueeStyle.stroke->width));
}
