// Decoding by content, PNG round trips, and the Gaussian blur against a direct real-valued sum.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QRandomGenerator>
#include <cmath>

#include "platform/image_codec.h"

namespace {

// Writes the picture into memory in the named format. The comparison with a QByteArray compares
// the text, where two char pointers would be compared by address. JPEG gets quality 100 and the
// others the writer's default of -1. If the writer fails, the result stays empty and a decoding
// test reports it.
QByteArray encoded(const QImage& img, const char* format) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format, format == QByteArray("jpeg") ? 100 : -1);
    return bytes;
}

// Width and height differ, so swapped dimensions would be noticed. The channels stay in range, at
// most 6 x 30 = 180 and 4 x 50 = 200, and every pixel is opaque because JPEG has no alpha.
QImage sample() {
    QImage img(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) img.setPixel(x, y, qRgba(x * 30, y * 50, 100, 255));
    return img;
}

TEST(ImageCodec, DecodesEachFormatFromItsContent) {
    for (const char* format : {"png", "jpeg", "webp", "bmp"}) {
        // The format name is not passed on, so the decoder has to recognise the format from the
        // bytes. Just the size is compared, since JPEG does not keep exact pixels.
        const auto img = ImageCodec::decode(encoded(sample(), format));
        ASSERT_TRUE(img.has_value()) << format;
        EXPECT_EQ(img->size(), QSize(7, 5)) << format;
    }
}

TEST(ImageCodec, RefusesBytesThatAreNoPicture) {
    QByteArray truncated = encoded(sample(), "png");
    // A PNG has 8 signature bytes and a header chunk of 25, so 30 bytes end inside the header's
    // checksum. The list also holds a real picture in a format that decode() is expected to turn
    // down.
    truncated.truncate(30);
    for (const QByteArray& bytes : {QByteArray(), QByteArray("not a picture at all"), truncated,
                                    encoded(sample(), "ppm")})
        EXPECT_FALSE(ImageCodec::decode(bytes).has_value());
}

TEST(ImageCodec, RefusesAPngDeclaringAnEnormousPicture) {
    // A valid 1 x 1 PNG whose header claims 60000 x 60000 (about 14 GB decoded).
    QByteArray bytes = encoded(QImage(1, 1, QImage::Format_ARGB32), "png");
    // PNG stores its integers with the highest byte first: 60000 becomes 00 00 EA 60.
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
    };
    // The width follows the 8 signature bytes, the 4 length bytes and the 4 type bytes, so it
    // starts at 16, and the height at 20.
    put32(16, 60000);
    put32(20, 60000);
    // Recompute the header chunk's CRC so the file stays well formed.
    quint32 crc = 0xFFFFFFFFu;
    // The checksum covers the chunk's type and its 13 data bytes, that is bytes 12 to 28, but not
    // the length. Without the new value the file could be refused for a bad checksum, and the test
    // would say nothing about the size.
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(bytes[i]);
        // The subtraction gives all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put32(29, ~crc);
    EXPECT_FALSE(ImageCodec::decode(bytes).has_value());
}

TEST(ImageCodec, PngKeepsTheChannelsOfTransparentPixels) {
    QImage img(2, 1, QImage::Format_ARGB32);
    // Fully transparent, yet with white in its colour channels. A path through premultiplied
    // pixels would turn it into 0x00000000 and lose the white.
    img.setPixel(0, 0, 0x00FFFFFF);
    img.setPixel(1, 0, 0xFF1ECAD3);
    const auto back = ImageCodec::decode(ImageCodec::encodePng(img));
    ASSERT_TRUE(back);
    const QImage argb = back->convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(argb.pixel(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(argb.pixel(1, 0), 0xFF1ECAD3u);
}

// The blur written directly: real weights, mirrored reads, a truncation after each pass.
QImage referenceBlur(const QImage& in, int r) {
    // The spread follows the radius: r = 3 gives sigma 2.
    const double sigma = 2.0 * r / 3.0;
    std::vector<double> k;
    double sum = 0;
    // The sum is taken while the 2r + 1 weights are added, so the next line can scale them to a
    // total of 1 and keep the brightness.
    for (int d = -r; d <= r; ++d) sum += k.emplace_back(std::exp(-d * d / (2 * sigma * sigma)));
    for (double& v : k) v /= sum;
    // Mirrors an index at the borders without repeating the edge pixel. With n = 5 the period is
    // 8: -1 becomes 7 and then 1, and 5 becomes 3. The second modulo handles negative indices, and
    // the period handles radii larger than the picture. A single pixel would give period 0, so it
    // returns early.
    auto reflect = [](int i, int n) {
        if (n == 1) return 0;
        const int period = 2 * (n - 1);
        i = ((i % period) + period) % period;
        return i < n ? i : period - i;
    };
    // The horizontal pass reads the input and writes a, and the vertical pass reads a and writes
    // b. Writing into the picture being read would mix blurred values into later sums.
    QImage a = in.copy(), b = in.copy();
    const int w = in.width(), h = in.height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int ch = 0; ch < 4; ++ch) {
                double s = 0;
                for (int d = -r; d <= r; ++d) s += k[size_t(d + r)] * in.constScanLine(y)[reflect(x + d, w) * 4 + ch];
                // The tiny addition keeps a sum that should be a whole number, but came out as
                // 254.9999999999, from being cut to 254.
                a.scanLine(y)[x * 4 + ch] = uchar(s + 1e-9);
            }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int ch = 0; ch < 4; ++ch) {
                double s = 0;
                for (int d = -r; d <= r; ++d) s += k[size_t(d + r)] * a.constScanLine(reflect(y + d, h))[x * 4 + ch];
                b.scanLine(y)[x * 4 + ch] = uchar(s + 1e-9);
            }
    return b;
}

TEST(GaussianBlur, MatchesTheDirectSumWithMirroredEdges) {
    // The fixed seed gives the same pixels on every run. The sizes include radii larger than a
    // side, and a single pixel, which reach the mirroring's special cases.
    QRandomGenerator rng(3);
    const struct {
        int w, h, r;
    } rows[] = {{9, 7, 2}, {20, 3, 7}, {2, 5, 7}, {1, 1, 3}, {31, 17, 15}};
    for (const auto& row : rows) {
        QImage img(row.w, row.h, QImage::Format_ARGB32);
        for (int y = 0; y < row.h; ++y)
            for (int x = 0; x < row.w; ++x) img.setPixel(x, y, rng.generate());
        // The reference is computed first, because gaussianBlur overwrites its argument.
        const QImage expected = referenceBlur(img, row.r);
        ImageCodec::gaussianBlur(img, row.r);
        int off = 0, worst = 0;
        for (int y = 0; y < row.h; ++y)
            for (int b = 0; b < row.w * 4; ++b) {
                const int d = std::abs(img.constScanLine(y)[b] - expected.constScanLine(y)[b]);
                off += d != 0;
                worst = std::max(worst, d);
            }
        // Fixed-point weights may drop a fraction a hair away from the real sum: rarely, by one.
        EXPECT_LE(worst, 1) << row.w << "x" << row.h << " r" << row.r;
        // Up to one byte in fifty, plus one, may differ: 9 x 7 has 252 bytes and allows 6, while
        // the single pixel allows 1.
        EXPECT_LE(off, row.w * row.h * 4 / 50 + 1) << row.w << "x" << row.h << " r" << row.r;
    }
}

// Since values are truncated, weights that add up to slightly less than one would darken a flat
// area by one. The picture must therefore come back identical, also for transparent and
// half-transparent colours.
TEST(GaussianBlur, LeavesAUniformImageUnchanged) {
    for (QRgb c : {0xFFFFFFFFu, 0x00FFFFFFu, 0xFF1ECAD3u, 0xFF000102u, 0x80808080u}) {
        QImage img(23, 11, QImage::Format_ARGB32);
        img.fill(QColor::fromRgba(c));
        for (int r : {1, 7, 15}) {
            // The blur works in place, so each radius starts from a copy and img stays as the
            // reference.
            QImage blurred = img.copy();
            ImageCodec::gaussianBlur(blurred, r);
            EXPECT_TRUE(blurred == img) << std::hex << c << " r" << std::dec << r;
        }
    }
}

}  // namespace
