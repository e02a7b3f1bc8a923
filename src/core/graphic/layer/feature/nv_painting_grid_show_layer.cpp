/*
 * Draws a page-sized grid from two child shapes: a fill, and one path holding both the horizontal
 * and the vertical lines. The constructor lays them out in page coordinates; after that, transform
 * moves the finished shapes, so the line spacing scales with the page instead of being worked out
 * again.
 */
#include "core/graphic/layer/feature/nv_painting_grid_show_layer.h"

#include "core/graphic/layer/feature/nv_painting_grid_style_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "theme/theme_data.h"

NvPaintingGridShowLayer::NvPaintingGridShowLayer(std::shared_ptr<GestureData> gestureData, const QSizeF& buildSize)
    : gestureData(std::move(gestureData)), buildSize(buildSize) {
    margin = 0;
    _build();
}

void NvPaintingGridShowLayer::_build() {
    children.clear();
    auto background =
        FeatureShapes::filled(FeatureShapes::rect(QRectF(0, 0, buildSize.width(), buildSize.height())),
                              ThemeDataExtension::primaryFillColor20());
    Path lines;
    // A copy of the values, or a default GestureData when the pointer is null.
    const GestureData g = gestureData ? *gestureData : GestureData{};
    NvPaintingGridStyleLayer::paintGridLine(g, true, buildSize, lines);
    NvPaintingGridStyleLayer::paintGridLine(g, false, buildSize, lines);
    auto grid = FeatureShapes::stroked(std::move(lines), ThemeDataExtension::primaryTextColor20(),
                                       0.5);
    children.push_back(background);
    children.push_back(grid);
}

void NvPaintingGridShowLayer::paint(QPainter& canvas, const QSizeF& size, const std::optional<LayerOutlineStyle>& style) {
    paintChildren(canvas, size, style);
    // Taken only while unset, so later paints leave the first box in place.
    if (!originBounds) originBounds = boundingBox();
}

void NvPaintingGridShowLayer::transform(const std::optional<Matrix4>& m, const std::optional<QPointF>&) {
    transformSelfAndChildren(m);
}
