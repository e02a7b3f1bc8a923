#include "core/graphic/layer/feature/nv_painting_grid_style_layer.h"

#include <cmath>

#include "core/graphic/layer/shape_layer.h"
#include "theme/theme_data.h"

NvPaintingGridStyleLayer::NvPaintingGridStyleLayer(QWidget* context, std::shared_ptr<GestureData> gestureData)
    : context(context), gestureData(std::move(gestureData)) {}

void NvPaintingGridStyleLayer::paintGridLine(const GestureData& g, bool horizontal, const QSizeF& size, Path& path) {
    const double tick = g.rulerScreenStep;
    // A spacing that is not a positive number has no lines (and must not loop for ever).
    if (!std::isfinite(tick) || tick <= 0) return;
    const double extent = horizontal ? size.height() : size.width();
    if (!std::isfinite(extent)) return;
    const double phase = LayerMixin::mod(horizontal ? g.rulerOrigin.y() : g.rulerOrigin.x(), tick);
    const double minor = tick / 5;
    const int count = int(std::floor((extent - (phase - tick)) / minor));
    for (int i = 0; i <= count; ++i) {
        const double e = phase - tick + i * minor;
        if (e > extent) break;
        const float c = float(std::round(e) + 0.5);
        if (horizontal) {
            path.moveTo(0, c);
            path.lineTo(float(size.width()), c);
        } else {
            path.moveTo(c, float(size.height()));
            path.lineTo(c, 0);
        }
    }
}

void NvPaintingGridStyleLayer::_build(const QSizeF& size) {
    children.clear();
    auto background = FeatureShapes::filled(FeatureShapes::rect(QRectF(0, 0, size.width(), size.height())),
                                            gridSize ? QColor::fromRgba(kPageChosenColor) : ThemeDataExtension::primaryFillColor20());
    const QSizeF lineSize = gridSize ? QSizeF(0, 0) : size;
    Path lines;
    paintGridLine(*gestureData, true, lineSize, lines);
    paintGridLine(*gestureData, false, lineSize, lines);
    auto grid = FeatureShapes::stroked(std::move(lines), ThemeDataExtension::primaryTextColor20(), 0.5);
    children.push_back(background);
    children.push_back(grid);
}

void NvPaintingGridStyleLayer::paint(QPainter& canvas, const QSizeF& size,
                                     const std::optional<LayerOutlineStyle>& style) {
    _build(size);
    paintChildren(canvas, size, style);
}

void NvPaintingGridStyleLayer::transform(const std::optional<Matrix4>& m, const std::optional<QPointF>&) {
    transformSelfAndChildren(m);
}

std::optional<QRectF> NvPaintingGridStyleLayer::boundingBox(bool ignoreVisible) const {
    return childrenBounds(ignoreVisible);
}

LayerPtr NvPaintingGridStyleLayer::copyWith(bool reserveId) const {
    auto copy = std::make_shared<NvPaintingGridStyleLayer>(context, gestureData);
    copyChildrenTo(*copy, reserveId);
    return copy;
}
