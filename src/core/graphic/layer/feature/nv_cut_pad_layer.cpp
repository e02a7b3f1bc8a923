/*
 * Treats a pad as the sum of its children: its box is their combined box, and painting draws them.
 * Two boxes are remembered beside that. The original one is filled once, while padBounds is taken
 * again at each transform. The arrow builder stands apart from this state and returns a new shape
 * that the caller has to add itself.
 */
#include "core/graphic/layer/feature/nv_cut_pad_layer.h"

#include "core/graphic/layer/shape_layer.h"
#include "localization/string_ext.h"

void NVCutPadLayer::settleBoundsOnce() {
    // While the children have no box this stays unset, so the next paint tries again. Once set, it
    // is not overwritten here.
    if (!originBounds) originBounds = boundingBox();
    // A transform that ran before the first paint has already set padBounds, and that newer box is
    // kept.
    if (!padBounds) padBounds = originBounds;
}

void NVCutPadLayer::paint(QPainter& canvas, const QSizeF& size, const std::optional<LayerOutlineStyle>& style) {
    paintChildren(canvas, size, style);
    settleBoundsOnce();
}

std::optional<QRectF> NVCutPadLayer::boundingBox(bool ignoreVisible) const { return childrenBounds(ignoreVisible); }

void NVCutPadLayer::transform(const std::optional<Matrix4>&, const std::optional<QPointF>&) {
    // The matrix is ignored, so this only picks up changes made to the children by other code.
    padBounds = boundingBox();
}

LayerPtr NVCutPadLayer::copyWith(bool reserveId) const {
    auto copy = std::make_shared<NVCutPadLayer>();
    copyChildrenTo(*copy, reserveId);
    return copy;
}

QString NVCutPadLayer::toString() const { return StringExt::localString(QStringLiteral("CUTTING_MAT")); }

std::shared_ptr<ShapeLayer> NVCutPadLayer::buildArrowShape(const Matrix4& m) const {
    // The outline starts at the right corner of the head, runs over the tip near (12, 0) to the
    // left corner, then down and around the stem. With y growing downwards the arrow points up.
    // The short cubics round the corners; the head ends at y 17.14 and the stem, x 5.57 to 18.37,
    // at y 24.
    Path p;
    p.moveTo(23.7241f, 15.0633f);
    p.lineTo(13.0298f, 0.522749f);
    p.cubicTo(12.9098f, 0.361408f, 12.7539f, 0.230405f, 12.5747f, 0.140163f);
    p.cubicTo(12.3954f, 0.0499202f, 12.1976f, 0.00292969f, 11.997f, 0.00292969f);
    p.cubicTo(11.7965f, 0.00292969f, 11.5987f, 0.0499202f, 11.4194f, 0.140163f);
    p.cubicTo(11.2401f, 0.230405f, 11.0843f, 0.361408f, 10.9643f, 0.522749f);
    p.lineTo(0.278431f, 15.0633f);
    p.cubicTo(0.127223f, 15.2531f, 0.0331525f, 15.4824f, 0.0072805f, 15.7241f);
    p.cubicTo(-0.0185915f, 15.9658f, 0.0248101f, 16.2099f, 0.132383f, 16.4277f);
    p.cubicTo(0.239955f, 16.6455f, 0.407227f, 16.8279f, 0.614533f, 16.9535f);
    p.cubicTo(0.821839f, 17.0791f, 1.06056f, 17.1427f, 1.30263f, 17.1368f);
    p.lineTo(5.57015f, 17.1368f);
    p.lineTo(5.57015f, 23.0833f);
    p.cubicTo(5.56194f, 23.2007f, 5.57793f, 23.3186f, 5.61713f, 23.4296f);
    p.cubicTo(5.65633f, 23.5406f, 5.7179f, 23.6423f, 5.79799f, 23.7283f);
    p.cubicTo(5.87807f, 23.8143f, 5.97497f, 23.8829f, 6.08261f, 23.9296f);
    p.cubicTo(6.19026f, 23.9764f, 6.30636f, 24.0004f, 6.42365f, 24.0001f);
    p.lineTo(17.5192f, 24.0001f);
    p.cubicTo(17.6365f, 24.0004f, 17.7526f, 23.9764f, 17.8602f, 23.9296f);
    p.cubicTo(17.9679f, 23.8829f, 18.0648f, 23.8143f, 18.1448f, 23.7283f);
    p.cubicTo(18.2249f, 23.6423f, 18.2865f, 23.5406f, 18.3257f, 23.4296f);
    p.cubicTo(18.3649f, 23.3186f, 18.3809f, 23.2007f, 18.3727f, 23.0833f);
    p.lineTo(18.3727f, 17.1368f);
    p.lineTo(22.6402f, 17.1368f);
    p.cubicTo(22.8859f, 17.1512f, 23.1306f, 17.0941f, 23.3448f, 16.9725f);
    p.cubicTo(23.5591f, 16.8509f, 23.7339f, 16.6698f, 23.8483f, 16.451f);
    p.cubicTo(23.9627f, 16.2322f, 24.0118f, 15.9849f, 23.9898f, 15.7388f);
    p.cubicTo(23.9678f, 15.4926f, 23.8755f, 15.2581f, 23.7241f, 15.0633f);
    p.close();
    auto arrow = FeatureShapes::filled(std::move(p), QColor::fromRgba(0xFF5C636A));
    // The matrix is applied to the finished shape, so it works in the arrow's own 24 x 24
    // coordinates.
    arrow->transform(m);
    return arrow;
}
