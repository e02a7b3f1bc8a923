/*
 * Turns layers into the traced outline of their contour offset, in steps the caller runs in order.
 * flattenTree copies the shapes, applyMarkerStyle paints the copies in marker colours with a
 * widened stroke, and the caller renders them to a picture. offsetSvg then makes a mask from that
 * picture and hands it to the tracer. The marker colours link the two halves: the inner mask finds
 * the fill by its exact component value, so the style and the mask test must change together.
 */
#include "pages/canvas_design/layer_tool_bar/layer_offset_pipeline.h"

#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/painting_board/painting_board.h"
#include "core/graphic/common/size_unit.h"
#include "platform/image_codec.h"

namespace LayerOffset {

PathStyle previewStyle() {
    StrokeStyle stroke;
    stroke.r = 91;
    stroke.g = 208;
    stroke.b = 216;
    stroke.a = 255;
    stroke.width = 1;
    return PathStyle{std::nullopt, stroke};
}

namespace {
// Walks depth first, so the output keeps the tree's order. A hidden or deleted folder drops its
// whole subtree, and a layer that is neither folder nor shape adds nothing.
void collect(const std::shared_ptr<LayerData>& layer, LayerList& out) {
    if (!layer || !layer->isVisible() || layer->isDeleted()) return;
    if (dynamic_cast<const FolderLayer*>(layer.get())) {
        for (const auto& child : layer->children) collect(child, out);
    } else if (dynamic_cast<const ShapeLayer*>(layer.get())) {
        out.push_back(layer->copyWith());
    }
}
}  // namespace

LayerList flattenTree(const LayerList& layers) {
    LayerList out;
    for (const auto& layer : layers) collect(layer, out);
    return out;
}

void applyMarkerStyle(ShapeLayer& shape, double distance) {
    if (distance == 0) return;
    const double own = shape.pathStyle.stroke ? shape.pathStyle.stroke->width : 0;
    shape.pathStyle.fill = FillStyle::fromColor(QColor::fromRgba(kMarkerFill));
    // A stroke lies half on each side of the path, hence twice the distance: an own width of 2 and
    // a distance of 3 give 8, which reaches 4 from the path, 3 beyond the old edge at 1.
    shape.pathStyle.stroke = StrokeStyle::fromColor(QColor::fromRgba(kMarkerStroke), own + 2 * distance);
    shape.setStrokeJoin(Qt::RoundJoin);
}

double canvasUnitsPerMm(const PaintingBoard& board) {
    // Without board bounds the result is 0, which turns every distance into 0.
    const std::optional<QRectF> bounds = board.boardLayerBounds();
    const double width = bounds ? bounds->width() : 0;
    return width / SizeUnitExt::value(SizeUnit::mm);
}

QImage internalMask(const QImage& picture) {
    const QImage src = picture.convertToFormat(QImage::Format_ARGB32);
    QImage mask(src.size(), QImage::Format_ARGB32);
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            // The marker stroke covers the rim of the fill, so the fill still showing is the shape
            // shrunk by the offset. Edge pixels blended with another colour miss the exact 19 and
            // turn white.
            const bool marker = qRed(in[x]) == 19 || qGreen(in[x]) == 19;
            out[x] = marker ? 0xFF000000 : 0xFFFFFFFF;
        }
    }
    ImageCodec::gaussianBlur(mask, kBlurRadius);
    for (int y = 0; y < mask.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(mask.scanLine(y));
        // Makes the blurred greys two-valued again, with smoother corners: 199 turns black, 200
        // white. As the limit lies above mid-grey, black gains a little at the edges.
        for (int x = 0; x < mask.width(); ++x) row[x] = qRed(row[x]) > kInternalThreshold ? 0xFFFFFFFF : 0xFF000000;
    }
    return mask;
}

QImage externalMask(const QImage& picture) {
    const QImage src = picture.convertToFormat(QImage::Format_ARGB32);
    QImage mask(src.size(), QImage::Format_ARGB32);
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(mask.scanLine(y));
        // Fill and widened stroke both count here, so the black area is the shape grown by the
        // offset. Even an alpha of 1 gives black.
        for (int x = 0; x < src.width(); ++x) out[x] = qAlpha(in[x]) == 0 ? 0xFFFFFFFF : 0xFF000000;
    }
    return mask;
}

// Works from its arguments alone, which lets it run off the main thread. The tracer is called
// unchecked and must not be empty.
QString offsetSvg(const QImage& picture, OffsetType type, const Tracer& tracer) {
    const QByteArray png = ImageCodec::encodePng(picture);
    if (png.isEmpty()) return {};
    const std::optional<QImage> decoded = ImageCodec::decode(png);
    if (!decoded || decoded->isNull()) return {};
    const QImage mask = type == OffsetType::inOffset ? internalMask(*decoded) : externalMask(*decoded);
    QString svg = tracer(mask);
    return svg.replace(QStringLiteral("black"), QStringLiteral("#1ec9d3"));
}

}  // namespace LayerOffset
