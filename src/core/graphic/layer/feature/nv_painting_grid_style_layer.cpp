#include "core/graphic/layer/feature/nv_painting_grid_style_layer.h"

#include <QPaintDevice>
#include <QPainter>
#include <QtMath>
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
    const QColor fillColor =
        gridSize ? QColor::fromRgba(kPageChosenColor) : ThemeDataExtension::primaryFillColor20();
    const QRgb fill = fillColor.rgba(), line = ThemeDataExtension::primaryTextColor20().rgba();
    const double dpr = canvas.device() ? canvas.device()->devicePixelRatioF() : 1.0;
    // Only a plain paint into the view's own pixels can take the kept raster.
    const bool plain = canvas.worldTransform().isIdentity() && !canvas.hasClipping() &&
                       canvas.compositionMode() == QPainter::CompositionMode_SourceOver && canvas.opacity() == 1 && !style &&
                       layerHelper.visible && !layerHelper.deleted;
    if (!plain || size.isEmpty()) {
        _raster = Raster();
        paintChildren(canvas, size, style);
        return;
    }
    Raster& r = _raster;
    const bool same = r.valid && r.size == size && r.dpr == dpr && r.step == gestureData->rulerScreenStep &&
                      r.origin == gestureData->rulerOrigin && r.gridSize == gridSize && r.fill == fill &&
                      r.line == line;
    if (same) {
        LayerData::paintCounter += r.consumed;
        canvas.drawImage(QPointF(0, 0), r.image);
        return;
    }
    const QSize pixels(qMax(1, qCeil(size.width() * dpr)), qMax(1, qCeil(size.height() * dpr)));
    if (r.image.size() != pixels) r.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    r.image.setDevicePixelRatio(dpr);
    r.image.fill(Qt::transparent);
    const std::int64_t start = LayerData::paintCounter;
    {
        QPainter p(&r.image);
        p.setRenderHints(canvas.renderHints());
        paintChildren(p, size, style);
    }
    r.consumed = LayerData::paintCounter - start;
    r.size = size;
    r.dpr = dpr;
    r.step = gestureData->rulerScreenStep;
    r.origin = gestureData->rulerOrigin;
    r.gridSize = gridSize;
    r.fill = fill;
    r.line = line;
    r.valid = true;
    canvas.drawImage(QPointF(0, 0), r.image);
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
