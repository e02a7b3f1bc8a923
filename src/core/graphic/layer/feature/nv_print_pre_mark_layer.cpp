/*
 * Shows a page with a dashed rectangle in place of the registration marks. The mark folder is a
 * hidden child: it moves with the page, and its box supplies the rectangle. The dashes are cut
 * again at every paint from that box and drawn after the children, so they lie over the page fill.
 */
#include "core/graphic/layer/feature/nv_print_pre_mark_layer.h"

#include <QPainter>

#include "core/graphic/layer/feature/nv_print_mark_layer.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "platform/path/path_measure.h"

NVPrintPreMarkLayer::NVPrintPreMarkLayer(std::optional<QColor> color, std::shared_ptr<FolderLayer> marks,
                                         std::optional<QRectF> size)
    : markLayer(std::move(marks)), size(size), color(color) {
    margin = 0;
    _build();
}

void NVPrintPreMarkLayer::_build() {
    if (!children.empty() && markLayer) return;
    children.push_back(FeatureShapes::filled(FeatureShapes::rect(size.value_or(NVPrintMarkLayer::a4Page())),
                                             color.value_or(QColor(0, 0, 0, 0))));
    if (markLayer) {
        children.push_back(markLayer);
        // This hides the caller's own folder, because the pointer is shared.
        markLayer->setVisible(false);
    }
}

void NVPrintPreMarkLayer::paint(QPainter& canvas, const QSizeF& s, const std::optional<LayerOutlineStyle>& style) {
    paintChildren(canvas, s, style);
    settleBoundsOnce();
    _drawDashedPath(canvas);
}

Path NVPrintPreMarkLayer::dashedOutline() const {
    Path dashes;
    if (!markLayer) return dashes;
    const std::optional<QRectF> box = markLayer->boundingBox(false);
    if (!box) return dashes;
    Path outline;
    outline.moveTo(float(box->left()), float(box->top()));
    outline.lineTo(float(box->right()), float(box->top()));
    outline.lineTo(float(box->right()), float(box->bottom()));
    outline.lineTo(float(box->left()), float(box->bottom()));
    // One closed contour lets the dash pattern run on around the corners instead of starting
    // afresh on each side.
    outline.close();
    PathMeasure measure(outline);
    for (const ContourMeasure& contour : measure.contours()) {
        const double length = contour.length();
        for (int i = 0;; ++i) {
            // Each period is 7.4, a dash and a gap. For a length of 10, dashes start at 0 and 7.4,
            // and the next start, 14.8, ends the loop. A length of zero gives no dash, and the
            // negated test also stops on a NaN length.
            const double d = i * 2 * kDash;
            if (!(d < length)) break;
            contour.getSegment(d, d + kDash, dashes, true);
        }
    }
    return dashes;
}

void NVPrintPreMarkLayer::_drawDashedPath(QPainter& canvas) {
    if (!markLayer) return;
    markLayer->setVisible(false);
    const Path dashes = dashedOutline();
    if (dashes.isEmpty()) return;
    QPen pen(QColor::fromRgba(kDashColor), 1);
    // Qt's default square cap would add half the pen width to both ends of a dash, shrinking the
    // 3.7 gap to 2.7.
    pen.setCapStyle(Qt::FlatCap);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.strokePath(dashes.toPainterPath(), pen);
    canvas.restore();
}

void NVPrintPreMarkLayer::transform(const std::optional<Matrix4>& m, const std::optional<QPointF>&) {
    transformSelfAndChildren(m);
    padBounds = boundingBox();
}

LayerPtr NVPrintPreMarkLayer::copyWith(bool reserveId) const {
    auto copy = std::make_shared<NVPrintPreMarkLayer>(color, markLayer, size);
    copyChildrenTo(*copy, reserveId);
    return copy;
}
