#include "platform/image_codec.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ImageCodec {

std::optional<QImage> decode(const QByteArray& bytes) {
    if (bytes.isEmpty()) return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // No format hint: the reader tells the format from the content. Its allocation limit stays on,
    // so a small file declaring an enormous picture is refused like a damaged one.
    QImageReader reader(&buffer);
    const QByteArray format = reader.format().toLower();
    if (format != "png" && format != "jpeg" && format != "jpg" && format != "webp" && format != "bmp")
        return std::nullopt;
    QImage image;
    if (!reader.read(&image) || image.isNull()) return std::nullopt;
    return image;
}

QByteArray encodePng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // The fastest deflate level (Qt maps quality 80 to zlib level 1): still lossless, about 3 times
    // faster than the default on photos and a tenth larger.
    writer.setQuality(80);
    writer.write(image);
    return bytes;
}

QByteArray changeImageSize(const QImage& image) {
    const qint64 w = image.width(), h = image.height();
    QImage sized = image;
    if (w > 512 || h > 512) {
        if (w > h) {
            sized = image.scaled(int(std::lround(512.0 * double(w) / double(h))), 512, Qt::IgnoreAspectRatio,
                                 Qt::FastTransformation);
        } else {
            sized = image.scaled(512, int(h * 512 / w), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        }
    }
    QImage rgb(sized.size(), QImage::Format_RGB32);
    rgb.fill(Qt::white);
    {
        QPainter p(&rgb);
        p.drawImage(0, 0, sized);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(100);
    writer.write(rgb);
    return bytes;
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

QByteArray encodeBmp(const QImage& source, int numChannels) {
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

namespace {

// Float weights sum to 1 within about 1e-6 and a 31-tap sum of bytes in float is off the real sum by
// less than 5e-4, so adding 1e-3 before dropping the fraction keeps a uniform image unchanged (a sum a
// hair under 255 would otherwise become 254) and moves other values only when their fraction lies
// within a thousandth of the next whole number.
constexpr float kTruncationSlack = 1e-3f;

std::vector<float> kernel(int radius) {
    const double sigma = 2.0 * radius / 3.0;
    std::vector<double> g(size_t(2 * radius + 1));
    double sum = 0;
    for (int d = -radius; d <= radius; ++d) {
        g[size_t(d + radius)] = std::exp(-double(d) * d / (2 * sigma * sigma));
        sum += g[size_t(d + radius)];
    }
    std::vector<float> w(g.size());
    for (size_t i = 0; i < g.size(); ++i) w[i] = float(g[i] / sum);
    return w;
}

// The index a sample beyond the edge reads: mirrored about the edge pixel, again while outside.
int mirror(int i, int n) {
    if (n == 1) return 0;
    while (i < 0 || i >= n) {
        if (i < 0) i = -i;
        if (i >= n) i = 2 * (n - 1) - i;
    }
    return i;
}

void store(const std::vector<float>& acc, uint8_t* row) {
    for (size_t b = 0; b < acc.size(); ++b) row[b] = uint8_t(acc[b] + kTruncationSlack);
}

}  // namespace

// The loops run over whole rows of bytes (channels interleaved, neighbours 4 bytes apart), so they
// vectorise; this file is built with -O3 for that.
void gaussianBlur(QImage& image, int radius) {
    if (radius <= 0 || image.isNull()) return;
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
        image.convertTo(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    const std::vector<float> k = kernel(radius);
    const int taps = 2 * radius + 1;
    const size_t rowBytes = size_t(w) * 4;
    std::vector<float> acc(rowBytes);

    // Rows: a padded copy of the row as floats, then for every byte the weighted bytes 4 apart.
    std::vector<float> pad(size_t(w + 2 * radius) * 4);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = image.scanLine(y);
        for (int x = -radius; x < w + radius; ++x) {
            const uint8_t* px = row + size_t(mirror(x, w)) * 4;
            float* out = &pad[size_t(x + radius) * 4];
            for (int c = 0; c < 4; ++c) out[c] = px[c];
        }
        std::fill(acc.begin(), acc.end(), 0.0f);
        for (int t = 0; t < taps; ++t) {
            const float wt = k[size_t(t)];
            const float* src = &pad[size_t(t) * 4];
            for (size_t b = 0; b < rowBytes; ++b) acc[b] += wt * src[b];
        }
        store(acc, row);
    }

    // Columns: each output row from its neighbouring rows of a copy, whole rows at a time.
    const QImage src = image.copy();
    for (int y = 0; y < h; ++y) {
        std::fill(acc.begin(), acc.end(), 0.0f);
        for (int t = 0; t < taps; ++t) {
            const float wt = k[size_t(t)];
            const uint8_t* in = src.constScanLine(mirror(y + t - radius, h));
            for (size_t b = 0; b < rowBytes; ++b) acc[b] += wt * float(in[b]);
        }
        store(acc, image.scanLine(y));
    }
}

}  // namespace ImageCodec
