/*
 * Places one bitmap on the canvas through a matrix and writes it out as SVG. The pixels stay as
 * they are: `matrix` maps them to the canvas, while `uiPath` holds their outline, already moved,
 * for measuring, hit tests and intersections. Both must take each transform together, or the
 * picture and its outline drift apart. For export the stored bytes are embedded directly, or
 * decoded and written as BMP when a channel count is given.
 */
#include "core/graphic/layer/image_layer.h"

#include <QPainter>

#include "foundation/log/log.h"
#include "foundation/utils/number_text.h"
#include "localization/string_ext.h"
#include "platform/image_codec.h"
#include "platform/path/path_ops.h"

ImageLayer::ImageLayer(QImage img, QByteArray bytes, std::optional<double> w, std::optional<double> h)
    : image(std::move(img)), imageBytes(std::move(bytes)) {
    width = w;
    height = h;
    // A missing size falls back to the pixel size for the outline only; the width or height field
    // itself stays unset here.
    uiPath.addRect(QRectF(0, 0, w.value_or(image.width()), h.value_or(image.height())));
}

bool ImageLayer::acceptsTransform(const Matrix4& m) const {
    // The product is tested as well, since two finite matrices can still overflow when multiplied.
    return m.isFinite() && uiPath.isFiniteAfter(m) && (m * matrix).isFiniteInFloat();
}

void ImageLayer::transform(const std::optional<Matrix4>& m, const std::optional<QPointF>&) {
    if (!m || !acceptsTransform(*m)) return;
    applyTransform(*m);
}

void ImageLayer::applyTransform(const Matrix4& m) {
    // The new step stands on the left, so it acts after the earlier ones. With a scale of 2
    // followed by a shift of 10, image point 5 lands on 20; the other order would give 30.
    matrix = m * matrix;
    uiPath.transform(m);
    updateProperties(m);
}

void ImageLayer::paint(QPainter& canvas, const QSizeF&, const std::optional<LayerOutlineStyle>&) {
    if (!layerHelper.visible || layerHelper.deleted) return;
    numberPaint();
    canvas.save();
    // The true argument combines the matrix with the painter's current transform instead of
    // replacing it; restore then undoes it for the next layer.
    canvas.setTransform(matrix.toTransform(), true);
    canvas.drawImage(QPointF(0, 0), image);
    canvas.restore();
}

std::optional<QRectF> ImageLayer::boundingBox(bool ignoreVisible) const {
    if (layerHelper.deleted || (ignoreVisible && !layerHelper.visible)) return std::nullopt;
    // For a turned image this is the upright box around the outline: a 100 x 100 square at 45
    // degrees measures about 141 x 141.
    return uiPath.tightBounds();
}

bool ImageLayer::hitTest(const QPointF& point) const {
    if (!layerHelper.visible || layerHelper.deleted) return false;
    return touchBingo(uiPath, point);
}

bool ImageLayer::intersect(const std::optional<Path>& other) const {
    if (!other) return false;
    try {
        return PathOps::hasAnyContour(PathOps::combine(*other, uiPath, PathOp::Intersect));
    } catch (const std::exception& e) {
        // A failed combination is logged and counts as no intersection.
        Log::e(QStringLiteral("ImageLayer"), QString::fromUtf8(e.what()));
        return false;
    }
}

LayerPtr ImageLayer::copyWith(bool reserveId) const {
    auto copy = std::make_shared<ImageLayer>(image, imageBytes, width, height);
    copy->matrix = matrix;
    // The constructor made an unmoved rectangle, so the outline has to be replaced to match the
    // copied matrix.
    copy->uiPath = Paths::from(uiPath);
    copyIdentityTo(*copy, reserveId);
    copy->x = x;
    copy->y = y;
    copy->angle = angle;
    copy->originBounds = originBounds;
    return copy;
}

std::optional<QString> ImageLayer::toSvgString(const LayerSvgOptions& options) const {
    if (!layerHelper.visible || layerHelper.deleted) return QString();
    if (!matrix.isFinite()) return QString();  // no inf or nan in a document
    QByteArray payload = imageBytes;
    if (options.numChannels > 0) {
        const QImage decoded = QImage::fromData(imageBytes);
        if (decoded.isNull()) throw LayerSvgError("the stored image bytes cannot be decoded");
        payload = ImageCodec::encodeBmp(decoded, options.numChannels);
    }
    // The size is in pixels because the matrix already carries the scale; a scaled size here would
    // apply it twice.
    const QRectF size = ImageExt::getBounds(image);
    const auto& m = matrix.data();
    QString out;
    // Base64 turns 3 bytes into 4 characters, so 3000 bytes reserve 4000, plus 256 for the markup.
    out.reserve(payload.size() * 4 / 3 + 256);
    out += QStringLiteral("      <image style=\"overflow:visible;\" width=\"");
    out += NumberText::shortest(size.width());
    out += QStringLiteral("\" height=\"");
    out += NumberText::shortest(size.height());
    out += QStringLiteral("\" xlink:href=\"data:");
    // The real type of the bytes, so that readers need not guess.
    out += ImageExt::sniffMimeType(payload);
    out += QStringLiteral(";base64,");
    out += QString::fromLatin1(payload.toBase64());
    out += QStringLiteral("\" transform=\"matrix(");
    // The matrix is stored by columns: 0, 1 and 4, 5 are the two axes and 12, 13 the shift, in the
    // order of SVG's matrix().
    const int entries[] = {0, 1, 4, 5, 12, 13};
    for (int i = 0; i < 6; ++i) {
        if (i) out += QLatin1Char(' ');
        out += NumberText::shortest(m[entries[i]]);
    }
    out += QStringLiteral(")\"> </image>\n    ");
    return out;
}

void ImageLayer::updateProperties(const std::optional<Matrix4>& transform) {
    const std::optional<QRectF> b = boundingBox();
    if (!originBounds) originBounds = b;
    setBoxProperties(b);
    angle = computeAngleProperties(transform, angle);
}

void ImageLayer::setPathStyleColor(const QColor& color, bool) {
    fillColor = color;
    strokeColor = color;
}

QString ImageLayer::toString() const { return StringExt::localString(QStringLiteral("IMAGE")); }

QRectF ImageExt::getBounds(const QImage& image) { return QRectF(0, 0, image.width(), image.height()); }

QString ImageExt::sniffMimeType(const QByteArray& b) {
    if (b.startsWith("\x89PNG\r\n\x1a\n")) return QStringLiteral("image/png");
    if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8 &&
        static_cast<unsigned char>(b[2]) == 0xFF)
        return QStringLiteral("image/jpeg");
    // RIFF also opens other formats, so the tag at bytes 8 to 11 must match too.
    if (b.size() >= 12 && b.startsWith("RIFF") && b.mid(8, 4) == "WEBP") return QStringLiteral("image/webp");
    if (b.startsWith("GIF87a") || b.startsWith("GIF89a")) return QStringLiteral("image/gif");
    if (b.startsWith("BM")) return QStringLiteral("image/bmp");
    // Unrecognised or empty data is labelled PNG.
    return QStringLiteral("image/png");
}

