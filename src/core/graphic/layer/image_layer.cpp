#include "core/graphic/layer/image_layer.h"

#include <QPainter>
#include <QtEndian>

#include "foundation/log/log.h"
#include "foundation/utils/number_text.h"
#include "localization/string_ext.h"
#include "platform/path/path_ops.h"

ImageLayer::ImageLayer(QImage img, QByteArray bytes, std::optional<double> w, std::optional<double> h)
    : image(std::move(img)), imageBytes(std::move(bytes)) {
    width = w;
    height = h;
    uiPath.addRect(QRectF(0, 0, w.value_or(image.width()), h.value_or(image.height())));
}

void ImageLayer::transform(const std::optional<Matrix4>& m, const std::optional<QPointF>&) {
    if (!m || isNanMatrix4(*m)) return;
    matrix = *m * matrix;
    uiPath.transform(*m);
    updateProperties(m);
}

void ImageLayer::paint(QPainter& canvas, const QSizeF&, const std::optional<LayerOutlineStyle>&) {
    if (!layerHelper.visible || layerHelper.deleted) return;
    numberPaint();
    canvas.save();
    canvas.setTransform(matrix.toTransform(), true);
    canvas.drawImage(QPointF(0, 0), image);
    canvas.restore();
}

std::optional<QRectF> ImageLayer::boundingBox(bool ignoreVisible) const {
    if (layerHelper.deleted || (ignoreVisible && !layerHelper.visible)) return std::nullopt;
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
        Log::e(QStringLiteral("ImageLayer"), QString::fromUtf8(e.what()));
        return false;
    }
}

LayerPtr ImageLayer::copyWith(bool reserveId) const {
    auto copy = std::make_shared<ImageLayer>(image, imageBytes, width, height);
    copy->matrix = matrix;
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
    QByteArray payload = imageBytes;
    if (options.numChannels > 0) {
        const QImage decoded = QImage::fromData(imageBytes);
        if (decoded.isNull()) throw LayerSvgError("the stored image bytes cannot be decoded");
        payload = ImageExt::encodeBmp(decoded, options.numChannels);
    }
    const QRectF size = ImageExt::getBounds(image);
    const auto& m = matrix.data();
    QString out;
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
    if (b.size() >= 12 && b.startsWith("RIFF") && b.mid(8, 4) == "WEBP") return QStringLiteral("image/webp");
    if (b.startsWith("GIF87a") || b.startsWith("GIF89a")) return QStringLiteral("image/gif");
    if (b.startsWith("BM")) return QStringLiteral("image/bmp");
    return QStringLiteral("image/png");
}

namespace {

void put16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
void put32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

}  // namespace

QByteArray ImageExt::encodeBmp(const QImage& source, int numChannels) {
    const int channels = std::clamp(numChannels, 1, 4);
    const QImage img = source.convertToFormat(QImage::Format_ARGB32);
    const int w = img.width(), h = img.height();
    // 1 channel: 8-bit grey palette; 3: 24-bit BGR; 2 and 4: 32-bit BGRA with an alpha mask.
    const int bpp = channels == 1 ? 8 : channels == 3 ? 24 : 32;
    const bool alpha = bpp == 32;
    const quint32 headerSize = alpha ? 108 : 40;  // BITMAPV4HEADER carries the alpha mask
    const quint32 paletteSize = bpp == 8 ? 256 * 4 : 0;
    const quint32 rowSize = ((quint32(w) * bpp + 31) / 32) * 4;
    const quint32 dataOffset = 14 + headerSize + paletteSize;
    const quint32 fileSize = dataOffset + rowSize * quint32(h);

    QByteArray out;
    out.reserve(int(fileSize));
    out.append("BM", 2);
    put32(out, fileSize);
    put32(out, 0);
    put32(out, dataOffset);
    put32(out, headerSize);
    put32(out, quint32(w));
    put32(out, quint32(h));  // bottom-up rows
    put16(out, 1);
    put16(out, quint16(bpp));
    put32(out, alpha ? 3 : 0);  // BI_BITFIELDS : BI_RGB
    put32(out, rowSize * quint32(h));
    put32(out, 2835);  // 72 dpi
    put32(out, 2835);
    put32(out, bpp == 8 ? 256 : 0);
    put32(out, 0);
    if (alpha) {
        put32(out, 0x00FF0000);
        put32(out, 0x0000FF00);
        put32(out, 0x000000FF);
        put32(out, 0xFF000000);
        put32(out, 0x73524742);  // 'sRGB'
        for (int i = 0; i < 12; ++i) put32(out, 0);  // endpoints and gamma
    }
    if (bpp == 8) {
        for (int i = 0; i < 256; ++i) {
            const char c = char(i);
            const char entry[4] = {c, c, c, 0};
            out.append(entry, 4);
        }
    }
    QByteArray row(int(rowSize), '\0');
    for (int yy = h - 1; yy >= 0; --yy) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(yy));
        char* d = row.data();
        for (int xx = 0; xx < w; ++xx) {
            const QRgb p = line[xx];
            if (channels == 1 || channels == 2) {
                const int g = qGray(p);
                if (channels == 1) {
                    *d++ = char(g);
                } else {
                    *d++ = char(g);
                    *d++ = char(g);
                    *d++ = char(g);
                    *d++ = char(qAlpha(p));
                }
            } else {
                *d++ = char(qBlue(p));
                *d++ = char(qGreen(p));
                *d++ = char(qRed(p));
                if (channels == 4) *d++ = char(qAlpha(p));
            }
        }
        out.append(row);
    }
    return out;
}
