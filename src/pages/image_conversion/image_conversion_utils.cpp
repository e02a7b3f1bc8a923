#include "pages/image_conversion/image_conversion_utils.h"

#include <QCoreApplication>
#include <QImage>
#include <QThread>
#include <cstring>
#include <vector>

#include "core/graphic/common/layer_mixin.h"
#include "foundation/log/log.h"
#include "foundation/utils/potrace.h"
#include "platform/image_codec.h"

namespace {

const QString kTag = QStringLiteral("ImageConversionUtils");
constexpr QRgb kUnreached = 0xFF000102;    // (0, 1, 2, 255)
constexpr QRgb kBackground = 0x00FFFFFF;   // (255, 255, 255, 0)
constexpr QRgb kInside = 0xFF1ECAD3;       // (30, 202, 211, 255), also the outline colour

// The logger belongs to the main thread: lines from a worker are handed to it.
void debugLog(const QString& message) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        Log::d(kTag, message);
        return;
    }
    QMetaObject::invokeMethod(app, [message] { Log::d(kTag, message); }, Qt::QueuedConnection);
}

// Decoded with its channels as stored, four channels if it has alpha; throws when undecodable.
QImage decodeOrThrow(const QByteArray& bytes) {
    std::optional<QImage> img = ImageCodec::decode(bytes);
    if (!img) throw ImageDecodeError();
    const bool alpha = img->hasAlphaChannel();
    if (img->format() != QImage::Format_ARGB32 && img->format() != QImage::Format_RGB32)
        img->convertTo(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    return *img;
}

// A mask of exactly the picture's size: a mask of another size is placed at the top left, the rest
// background, so no loop over the picture reads outside it.
QImage maskFor(const QImage& picture, QImage mask) {
    if (mask.format() != QImage::Format_ARGB32) mask.convertTo(QImage::Format_ARGB32);
    if (mask.size() == picture.size()) return mask;
    QImage fitted(picture.size(), QImage::Format_ARGB32);
    fitted.fill(kBackground);
    const int w = std::min(mask.width(), fitted.width());
    for (int y = 0; y < std::min(mask.height(), fitted.height()); ++y)
        std::memcpy(fitted.scanLine(y), mask.constScanLine(y), size_t(w) * 4);
    return fitted;
}

bool isInside(QRgb c) { return qRed(c) == 30; }

// Red at or above the limit becomes background, everything else inside.
void threshold(QImage& mask, int redLimit) {
    for (int y = 0; y < mask.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < mask.width(); ++x) line[x] = qRed(line[x]) >= redLimit ? kBackground : kInside;
    }
}

// Paints the 3 x 3 block around every inside pixel of the mask that has an outside neighbour
// (first and last rows and columns are never centres).
void paintOutline(const QImage& mask, QImage& picture) {
    const int w = picture.width();
    const int h = picture.height();
    for (int y = 1; y + 1 < h; ++y) {
        const auto* above = reinterpret_cast<const QRgb*>(mask.constScanLine(y - 1));
        const auto* here = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        const auto* below = reinterpret_cast<const QRgb*>(mask.constScanLine(y + 1));
        for (int x = 1; x + 1 < w; ++x) {
            if (!isInside(here[x])) continue;
            bool edge = false;
            for (int dx = -1; dx <= 1 && !edge; ++dx)
                edge = !isInside(above[x + dx]) || !isInside(here[x + dx]) || !isInside(below[x + dx]);
            if (!edge) continue;
            for (int yy = y - 1; yy <= y + 1; ++yy) {
                auto* line = reinterpret_cast<QRgb*>(picture.scanLine(yy));
                line[x - 1] = line[x] = line[x + 1] = kInside;
            }
        }
    }
}

QList<QByteArray> resizeMask(const QList<QByteArray>& twoImages, int redLimit) {
    if (twoImages.size() < 2) throw ImageDecodeError();
    QImage picture = decodeOrThrow(twoImages[0]);
    QImage mask = maskFor(picture, decodeOrThrow(twoImages[1]));
    ImageCodec::gaussianBlur(mask, 15);
    threshold(mask, redLimit);
    paintOutline(mask, picture);
    return {ImageCodec::encodePng(picture), ImageCodec::encodePng(mask)};
}

}  // namespace

std::pair<QByteArray, QByteArray> ImageConversionUtils::extractContour(const QByteArray& bytes) {
    debugLog(QStringLiteral("extractContour()"));
    QImage picture = decodeOrThrow(bytes);
    const int w = picture.width();
    const int h = picture.height();
    QImage mask(w, h, QImage::Format_ARGB32);
    mask.fill(kUnreached);
    auto px = [&](int x, int y) { return reinterpret_cast<const QRgb*>(picture.constScanLine(y))[x]; };
    auto m = [&](int x, int y) -> QRgb& { return reinterpret_cast<QRgb*>(mask.scanLine(y))[x]; };

    // Border pixels column by column, each column top to bottom; inner columns give top and bottom.
    std::vector<std::pair<int, int>> border;
    for (int x = 0; x < w; ++x) {
        if (x == 0 || x == w - 1) {
            for (int y = 0; y < h; ++y) border.emplace_back(x, y);
        } else {
            border.emplace_back(x, 0);
            if (h > 1) border.emplace_back(x, h - 1);
        }
    }

    bool transparentBorder = false;
    for (const auto& [x, y] : border) transparentBorder = transparentBorder || qAlpha(px(x, y)) == 0;

    if (transparentBorder) {
        // Alpha alone decides: every transparent pixel is background.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (qAlpha(px(x, y)) == 0) m(x, y) = kBackground;
    } else {
        const QRgb b = px(0, 0);
        auto like = [&](QRgb c) {
            return std::abs(qRed(c) - qRed(b)) < 30 && std::abs(qGreen(c) - qGreen(b)) < 30 &&
                   std::abs(qBlue(c) - qBlue(b)) < 30;
        };
        std::vector<int> queue;
        queue.reserve(size_t(w) * size_t(h) < 1u << 20 ? size_t(w) * size_t(h) : 1u << 20);
        for (size_t s = 0; s < border.size(); s += 5) {
            const auto [sx, sy] = border[s];
            if (m(sx, sy) != kUnreached) continue;
            m(sx, sy) = kBackground;  // a seed joins whatever its colour
            queue.clear();
            queue.push_back(sy * w + sx);
            for (size_t head = 0; head < queue.size(); ++head) {
                const int x = queue[head] % w;
                const int y = queue[head] / w;
                const int nx[4] = {x - 1, x, x, x + 1};  // left, below, above, right
                const int ny[4] = {y, y + 1, y - 1, y};
                for (int i = 0; i < 4; ++i) {
                    if (nx[i] < 0 || nx[i] >= w || ny[i] < 0 || ny[i] >= h) continue;
                    QRgb& target = m(nx[i], ny[i]);
                    if (target != kUnreached || !like(px(nx[i], ny[i]))) continue;
                    target = kBackground;
                    queue.push_back(ny[i] * w + nx[i]);
                }
            }
        }
    }

    ImageCodec::gaussianBlur(mask, 7);
    threshold(mask, 200);
    paintOutline(mask, picture);
    return {ImageCodec::encodePng(picture), ImageCodec::encodePng(mask)};
}

QList<QByteArray> ImageConversionUtils::imagePlusTo(const QList<QByteArray>& twoImages) {
    debugLog(QStringLiteral("imagePlusTo() twoImages.length:") + QString::number(twoImages.size()));
    return resizeMask(twoImages, 200);
}

QList<QByteArray> ImageConversionUtils::imageDeleteTo(const QList<QByteArray>& twoImages) {
    debugLog(QStringLiteral("imageDeleteTo() twoImages.length:") + QString::number(twoImages.size()));
    return resizeMask(twoImages, 80);
}

QString ImageConversionUtils::importOriginal(const QByteArray& maskBytes) {
    debugLog(QStringLiteral("importOriginal()"));
    const QImage mask = decodeOrThrow(maskBytes);
    QImage traced(mask.size(), QImage::Format_RGB32);
    for (int y = 0; y < mask.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(traced.scanLine(y));
        for (int x = 0; x < mask.width(); ++x)
            out[x] = (in[x] & 0x00FFFFFF) == (kInside & 0x00FFFFFF) ? 0xFF000000 : 0xFFFFFFFF;
    }
    return potrace(traced).replace(QStringLiteral("black"), QStringLiteral("#FFFFFF"));
}
