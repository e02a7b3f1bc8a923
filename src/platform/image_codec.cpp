#include "platform/image_codec.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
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
    writer.write(image);
    return bytes;
}

namespace {

// Fixed-point weights summing to exactly 1 << kShift, so a uniform row keeps its value; the largest
// sum, 255 << kShift, still fits 32 bits.
constexpr int kShift = 23;

std::vector<uint32_t> kernel(int radius) {
    const double sigma = 2.0 * radius / 3.0;
    std::vector<double> g(size_t(2 * radius + 1));
    double sum = 0;
    for (int d = -radius; d <= radius; ++d) {
        g[size_t(d + radius)] = std::exp(-double(d) * d / (2 * sigma * sigma));
        sum += g[size_t(d + radius)];
    }
    std::vector<uint32_t> w(g.size());
    int64_t total = 0;
    for (size_t i = 0; i < g.size(); ++i) {
        w[i] = uint32_t(std::llround(g[i] / sum * double(1 << kShift)));
        total += w[i];
    }
    w[size_t(radius)] = uint32_t(int64_t(w[size_t(radius)]) + (int64_t(1) << kShift) - total);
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

}  // namespace

void gaussianBlur(QImage& image, int radius) {
    if (radius <= 0 || image.isNull()) return;
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
        image.convertTo(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    const std::vector<uint32_t> k = kernel(radius);
    const int taps = 2 * radius + 1;
    const size_t rowBytes = size_t(w) * 4;

    // Rows: a padded copy of the row, then for every byte the weighted bytes 4 apart.
    std::vector<uint8_t> pad(size_t(w + 2 * radius) * 4);
    std::vector<uint32_t> acc(rowBytes);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = image.scanLine(y);
        for (int x = -radius; x < w + radius; ++x)
            std::memcpy(&pad[size_t(x + radius) * 4], row + size_t(mirror(x, w)) * 4, 4);
        std::fill(acc.begin(), acc.end(), 0u);
        for (int t = 0; t < taps; ++t) {
            const uint32_t wt = k[size_t(t)];
            const uint8_t* src = &pad[size_t(t) * 4];
            for (size_t b = 0; b < rowBytes; ++b) acc[b] += wt * src[b];
        }
        for (size_t b = 0; b < rowBytes; ++b) row[b] = uint8_t(acc[b] >> kShift);
    }

    // Columns: each output row from its neighbouring rows of a copy, whole rows at a time.
    const QImage src = image.copy();
    for (int y = 0; y < h; ++y) {
        std::fill(acc.begin(), acc.end(), 0u);
        for (int t = 0; t < taps; ++t) {
            const uint32_t wt = k[size_t(t)];
            const uint8_t* in = src.constScanLine(mirror(y + t - radius, h));
            for (size_t b = 0; b < rowBytes; ++b) acc[b] += wt * in[b];
        }
        uint8_t* row = image.scanLine(y);
        for (size_t b = 0; b < rowBytes; ++b) row[b] = uint8_t(acc[b] >> kShift);
    }
}

}  // namespace ImageCodec
