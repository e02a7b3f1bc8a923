/*
 * Builds a ruled mat out of child layers and then treats them as one object. The first paint, or
 * an earlier call to build, creates the children from the margin, grid spacing and units set at
 * that moment. Later paints reuse them, and transforms move them together. The work and material
 * areas are kept as separate pointers too, so their current boxes can be read back after any move.
 */
#include "core/graphic/layer/feature/nv_cut_pad_material_layer.h"

#include <cmath>

#include "core/graphic/layer/nv_text_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "foundation/utils/number_text.h"
#include "platform/screen_util.h"
#include "theme/theme_data.h"


namespace {
// Lines of one ruler direction: d = 0, s, 2s, ... while d <= extent + 0.01. A span that is not a
// positive number gives the first line only; an absurdly fine span is capped.
int lineCount(double extent, double span) {
    if (!std::isfinite(extent) || extent + 0.01 < 0) return 0;
    // This catches zero before the division below; a missing unitSpan arrives here as 0 and leaves
    // a single line per direction.
    if (!std::isfinite(span) || !(span > 0)) return 1;
    // For extent 100 and span 25, floor(100.01 / 25) + 1 gives 5 lines, at 0, 25, 50, 75 and 100.
    // The 0.01 keeps the last line when rounding leaves the extent slightly short. The cap is
    // applied before the cast because an oversized double does not convert to int.
    return int(std::min(std::floor((extent + 0.01) / span) + 1, 10000.0));
}
}  // namespace

NVCutPadMaterialLayer::NVCutPadMaterialLayer(QByteArray fontBytes, QWidget* context)
    : fontBytes(std::move(fontBytes)), context(context) {}

QString NVCutPadMaterialLayer::numberText(int i, std::optional<SizeUnit> unit) {
    double v = 0;
    // Lines stay one inch apart whatever the unit, so only the number changes: index 3 is 3 in
    // inches and 76.2 in mm, shown as 76. Without a unit every index gives 0.
    if (unit) {
        switch (*unit) {
            case SizeUnit::inch: v = i; break;
            case SizeUnit::mm: v = i * 25.4; break;
            case SizeUnit::cm: v = i * 2.54; break;
            case SizeUnit::px: v = i * 100.0; break;
        }
    }
    if (std::isnan(v)) return QStringLiteral("NaN");
    return NumberText::fixed(v, 0);
}

LayerPtr NVCutPadMaterialLayer::makeLabel(const QString& text, const QPointF& centre) const {
    PathStyle style;
    // The colour of the theme's small title text (slot 8: display, headline, title x large, medium, small).
    style.fill = FillStyle::fromColor(kLightThemeData().textTheme[8].color);
    LayerPtr label = std::make_shared<NVTextLayer>(fontBytes, style, text, QStringLiteral("Aclonica"), QString());
    // The text's size is known only once the layer exists, so it is measured first and then
    // shifted. A box centred at (12, 5) with target (30, 20) moves by (18, 15).
    if (const std::optional<QRectF> b = label->boundingBox(); b && !b->isNull())
        label->transform(Matrix4::translation(centre.x() - b->center().x(), centre.y() - b->center().y()));
    return label;
}

void NVCutPadMaterialLayer::build(const QSizeF& material, const QSizeF& pad) {
    // Paint calls this every time, so this check prevents duplicate children. It also means that
    // changes to margin, spacing or unit have no effect while children exist.
    if (!children.empty()) return;
    materialSize = material;
    const double m = margin;
    const double s = unitSpan.value_or(0);
    const ScreenUtil& screen = ScreenUtil::instance();

    Path outlinePath;
    const float radius = float(screen.r(6));
    outlinePath.addRRect(QRectF(0, 0, pad.width(), pad.height()), radius, radius);
    auto outline = FeatureShapes::filled(std::move(outlinePath), Qt::white);

    materialAreaLayer = FeatureShapes::filled(
        FeatureShapes::rect(LayerMixin::rectFromLTRB(m, m, material.width() - m, material.height() - m)),
        QColor::fromRgba(kMaterialAreaColor));

    Path grid;
    LayerList rowLabels, columnLabels;
    // The grid lies inside the margins: with pad height 240, margin 20 and spacing 50 the extent
    // is 200, giving 5 rows from y 20 to y 220.
    const int rows = lineCount(pad.height() - 2 * m, s);
    for (int i = 0; i < rows; ++i) {
        // Multiplying the index, rather than adding the spacing repeatedly, keeps rounding errors
        // from building up across the mat.
        const double d = i * s;
        grid.moveTo(float(m), float(m + d));
        grid.lineTo(float(pad.width() - m), float(m + d));
        if (i >= 1) rowLabels.push_back(makeLabel(numberText(i, sizeUnit), QPointF(m / 2, m + d)));
    }
    const int columns = lineCount(pad.width() - 2 * m, s);
    for (int i = 0; i < columns; ++i) {
        const double d = i * s;
        grid.moveTo(float(m + d), float(m));
        grid.lineTo(float(m + d), float(pad.height() - m));
        // Index 0 gets no number because its place, (m, m / 2), is taken by the unit label.
        if (i >= 1) columnLabels.push_back(makeLabel(numberText(i, sizeUnit), QPointF(m + d, m / 2)));
    }
    LayerPtr unitLabel = makeLabel(unit.value_or(QString()), QPointF(m, m / 2));
    workAreaLayer = FeatureShapes::stroked(std::move(grid), QColor::fromRgba(kGridColor), screen.w(0.5));
    // Half of the arrow's 24 width centres it on the mat. It spans y -30 to -6, above the top
    // edge, so the combined box reaches beyond the mat.
    auto arrow = buildArrowShape(Matrix4::translation(pad.width() / 2 - 12, -30));

    addChild(outline);
    addChild(materialAreaLayer);
    for (const LayerPtr& l : rowLabels) addChild(l);
    for (const LayerPtr& l : columnLabels) addChild(l);
    addChild(unitLabel);
    addChild(workAreaLayer);
    addChild(arrow);
}

void NVCutPadMaterialLayer::paint(QPainter& canvas, const QSizeF& size, const std::optional<LayerOutlineStyle>& style) {
    // Without an earlier build, the canvas size serves as both material and pad size. This has to
    // come before the children are painted.
    build(size, size);
    paintChildren(canvas, size, style);
    settleBoundsOnce();
}

void NVCutPadMaterialLayer::transform(const std::optional<Matrix4>& m, const std::optional<QPointF>&) {
    // The children move first, so that padBounds below is read from their new positions.
    transformSelfAndChildren(m);
    padBounds = boundingBox();
}

std::optional<QRectF> NVCutPadMaterialLayer::boundingBox(bool ignoreVisible) const {
    return childrenBounds(ignoreVisible);
}

LayerPtr NVCutPadMaterialLayer::copyWith(bool reserveId) const {
    // Children that are copied over also stop the copy's first paint from building a new set.
    auto copy = std::make_shared<NVCutPadMaterialLayer>(fontBytes, context);
    copyChildrenTo(*copy, reserveId);
    return copy;
}

std::optional<QRectF> NVCutPadMaterialLayer::workAreaBounds() const {
    // The grid exists only after a build; until then there are no bounds.
    return workAreaLayer ? workAreaLayer->boundingBox() : std::nullopt;
}

std::optional<QRectF> NVCutPadMaterialLayer::materialAreaBounds() const {
    return materialAreaLayer ? materialAreaLayer->boundingBox() : std::nullopt;
}
