#include "core/graphic/layer/feature/nv_painting_grid_style_layer.h"

#include <QPainter>
#include <cmath>

void NvPaintingGridStyleLayer::paint(QPainter& canvas, const QSizeF& size, const std::optional<LayerOutlineStyle>&) {
    if (!layerHelper.visible || !gestureData) return;
    const double step = gestureData->rulerScreenStep;
    // Steps below a few pixels would only grey the whole view (and cost a line per pixel).
    if (!std::isfinite(step) || step < 4) return;
    const QPointF o = gestureData->rulerOrigin;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setPen(QPen(QColor::fromRgba(kGridColor), 0));
    const double x0 = o.x() - std::floor(o.x() / step) * step;
    for (double x = x0; x <= size.width(); x += step) canvas.drawLine(QPointF(x, 0), QPointF(x, size.height()));
    const double y0 = o.y() - std::floor(o.y() / step) * step;
    for (double y = y0; y <= size.height(); y += step) canvas.drawLine(QPointF(0, y), QPointF(size.width(), y));
    canvas.restore();
}

LayerPtr NvPaintingGridStyleLayer::copyWith(bool reserveId) const {
    auto copy = std::make_shared<NvPaintingGridStyleLayer>(context, gestureData);
    if (reserveId) {
        copy->id = id;
        copy->ancestorId = id;
    }
    return copy;
}
