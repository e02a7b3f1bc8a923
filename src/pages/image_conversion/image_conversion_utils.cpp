/*
 * Works pixel by pixel on 32-bit images to separate a subject from its background, to reduce a
 * picture to a few colours, to trace either result to SVG and to erase areas of one colour. The
 * mask routes share their last steps: blur, threshold, outline. Marker colours tie the calls
 * together: tracing finds the subject by the exact inside colour in the mask, and the main colours
 * of a depicted picture select the pixels for each SVG, so those images must travel without loss
 * between calls. Nothing is kept from one call to the next, and undecodable input throws.
 */
#include "pages/image_conversion/image_conversion_utils.h"

#include <QCoreApplication>
#include <QImage>
#include <QThread>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/graphic/common/layer_mixin.h"
#include "foundation/log/log.h"
#include "foundation/utils/potrace.h"
#include "platform/image_codec.h"

namespace {

const QString kTag = QStringLiteral("ImageConversionUtils");
// The red channel carries the mask through the blur: 0 or 30 for the subject, 255 for background;
// threshold() and isInside() read nothing else.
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
    // Only the overlap is copied: a 100 x 80 mask for a 120 x 60 picture fills 100 pixels in each
    // of 60 rows and leaves 20 columns as background.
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

// Expects the picture first and the mask second, and returns them in that order, the picture with
// the new outline drawn in and the mask in its blurred and thresholded form. Fewer than two images
// throw.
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
    // A 4 x 3 picture gives 3 + 2 + 2 + 3 = 10 entries; the height test keeps a single-row picture
    // from listing a pixel twice.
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
        // The top left pixel is the reference for the whole fill, not the neighbour last reached,
        // so a gradient cannot lead the fill step by step away from that colour. A channel
        // difference of 29 passes, 30 does not.
        const QRgb b = px(0, 0);
        auto like = [&](QRgb c) {
            return std::abs(qRed(c) - qRed(b)) < 30 && std::abs(qGreen(c) - qGreen(b)) < 30 &&
                   std::abs(qBlue(c) - qBlue(b)) < 30;
        };
        std::vector<int> queue;
        queue.reserve(size_t(w) * size_t(h) < 1u << 20 ? size_t(w) * size_t(h) : 1u << 20);
        // Starting from every fifth border pixel reaches background areas that the subject
        // separates from the corner. A seed of another colour marks itself, but spreads only to
        // neighbours like the reference.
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
    // Red from 80 to 199 counts as subject here but as background in imageDeleteTo(), the only
    // difference in how the two treat the mask.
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
    // Only the exact inside colour, alpha aside, becomes black to be traced; all else turns white.
    for (int y = 0; y < mask.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(traced.scanLine(y));
        for (int x = 0; x < mask.width(); ++x)
            out[x] = (in[x] & 0x00FFFFFF) == (kInside & 0x00FFFFFF) ? 0xFF000000 : 0xFFFFFFFF;
    }
    return potrace(traced).replace(QStringLiteral("black"), QStringLiteral("#FFFFFF"));
}

// Colour depiction.

namespace {

constexpr QRgb kFrame = 0xFFF2F3F5;        // (242, 243, 245, 255)
constexpr QRgb kWaiting = 0x00FA0505;      // (250, 5, 5), compared without alpha
constexpr QRgb kTransparent = 0x00161616;  // (22, 22, 22, 0)
constexpr QRgb kRgbMask = 0x00FFFFFF;

// The colour is the average of the region that created the entry and is not changed by regions
// that join later; only count grows, and it is set to 0 once the entry is picked as a main colour.
struct PaletteEntry {
    int r, g, b;
    qint64 count;
};

bool within30(int r1, int g1, int b1, int r2, int g2, int b2) {
    return std::abs(r1 - r2) < 30 && std::abs(g1 - g2) < 30 && std::abs(b1 - b2) < 30;
}

bool waits(QRgb c) { return (c & kRgbMask) == kWaiting; }

// Sum of the three channel differences, from 0 to 765; alpha plays no part.
int l1(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

}  // namespace

std::pair<QByteArray, QList<QRgb>> ImageConversionUtils::doDepicting(const QByteArray& bytes) {
    debugLog(QStringLiteral("doDepicting"));
    const QImage picture = decodeOrThrow(bytes);
    const int w = picture.width();
    const int h = picture.height();
    const auto* p = reinterpret_cast<const QRgb*>(picture.constBits());
    const qsizetype pStride = picture.bytesPerLine() / 4;
    QImage work(w, h, QImage::Format_ARGB32);
    work.fill(kUnreached);
    auto* wb = reinterpret_cast<QRgb*>(work.bits());
    const qsizetype stride = work.bytesPerLine() / 4;
    auto W = [&](int x, int y) -> QRgb& { return wb[y * stride + x]; };
    auto P = [&](int x, int y) { return p[y * pStride + x]; };
    for (int x = 0; x < w; ++x) {
        W(x, 0) = kFrame;
        W(x, h - 1) = kFrame;
    }
    for (int y = 0; y < h; ++y) {
        W(0, y) = kFrame;
        W(w - 1, y) = kFrame;
    }

    // Region pass, column by column; every test is against the seed's colour.
    std::vector<PaletteEntry> palette;
    std::vector<int> region;
    region.reserve(1024);
    for (int x = 1; x + 1 < w; ++x) {
        for (int y = 1; y + 1 < h; ++y) {
            if (W(x, y) != kUnreached) continue;
            const QRgb seed = P(x, y);
            const int sr = qRed(seed), sg = qGreen(seed), sb = qBlue(seed);
            // Marked as soon as it is reached, so a pixel joins one region and only once.
            W(x, y) = (W(x, y) & 0xFF000000) | kWaiting;
            region.clear();
            region.push_back(y * w + x);
            qint64 sumR = 0, sumG = 0, sumB = 0;
            for (size_t head = 0; head < region.size(); ++head) {
                const int cx = region[head] % w;
                const int cy = region[head] / w;
                const QRgb c = P(cx, cy);
                sumR += qRed(c);
                sumG += qGreen(c);
                sumB += qBlue(c);
                const int nx[4] = {cx - 1, cx, cx, cx + 1};  // left, below, above, right
                const int ny[4] = {cy, cy + 1, cy - 1, cy};
                for (int i = 0; i < 4; ++i) {
                    QRgb& target = W(nx[i], ny[i]);  // the frame keeps every neighbour inside
                    if (target != kUnreached) continue;
                    const QRgb n = P(nx[i], ny[i]);
                    if (!within30(qRed(n), qGreen(n), qBlue(n), sr, sg, sb)) continue;
                    target = (target & 0xFF000000) | kWaiting;
                    region.push_back(ny[i] * w + nx[i]);
                }
            }
            const qint64 n = qint64(region.size());
            // The size decides: a lone pixel copies the one above it, which may itself be frame or
            // waiting; 2 to 20 pixels stay waiting for the neighbour pass; 21 or more get a
            // palette colour.
            if (n == 1) {
                W(x, y) = (W(x, y) & 0xFF000000) | (W(x, y - 1) & kRgbMask);
            } else if (n > 20) {
                const int ar = int(sumR / n), ag = int(sumG / n), ab = int(sumB / n);
                PaletteEntry* entry = nullptr;
                // The first entry within 30 on each channel wins, not the nearest: an average of
                // (120, 110, 95) joins an entry (100, 100, 100) and is painted in that colour. A
                // new entry therefore lies at least 30 away from each earlier one in some channel,
                // which the remapping relies on.
                for (PaletteEntry& e : palette) {
                    if (within30(e.r, e.g, e.b, ar, ag, ab)) {
                        entry = &e;
                        break;
                    }
                }
                if (entry) {
                    entry->count += n;
                } else {
                    palette.push_back({ar, ag, ab, n});
                    entry = &palette.back();
                }
                const QRgb colour = qRgb(entry->r, entry->g, entry->b);
                for (int pos : region) wb[(pos / w) * stride + pos % w] = colour;
            }
        }
    }

    // Neighbour pass, row by row: a waiting pixel takes the most typical of its settled neighbours.
    for (int y = 0; y < h; ++y) {
        // Changes are made in place, so a settled pixel helps the next. As row 0 is frame and each
        // row is settled before the one below, a waiting pixel has settled neighbours above it;
        // the k == 0 test only guards the division.
        for (int x = 0; x < w; ++x) {
            if (!waits(W(x, y))) continue;
            QRgb collected[9];
            int k = 0;
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || nx >= w || ny < 0 || ny >= h) continue;
                    const QRgb c = W(nx, ny);
                    if (!waits(c)) collected[k++] = c;
                }
            }
            if (k == 0) continue;
            int mr = 0, mg = 0, mb = 0;
            for (int i = 0; i < k; ++i) {
                mr += qRed(collected[i]);
                mg += qGreen(collected[i]);
                mb += qBlue(collected[i]);
            }
            // With (10, 10, 10) twice and (100, 100, 100) once the mean is 40 per channel, the
            // distances are 90, 90 and 180, and the first is taken. An existing colour is chosen,
            // so no new shade arises; if none is nearer than 200, the first one collected stays.
            const QRgb mean = qRgb(mr / k, mg / k, mb / k);
            int bound = 200;
            QRgb chosen = collected[0];
            for (int i = 0; i < k; ++i) {
                const int d = l1(collected[i], mean);
                if (d < bound) {
                    bound = d;
                    chosen = collected[i];
                }
            }
            W(x, y) = (W(x, y) & 0xFF000000) | (chosen & kRgbMask);
        }
    }

    // Main colours: the largest counts, the earliest entry among equals.
    QList<QRgb> mainColors;
    const size_t picks = std::min<size_t>(palette.size(), 10);
    // Each round takes the largest count left and sets it to 0, which also tells the remapping
    // below to pass over that entry.
    for (size_t i = 0; i < picks; ++i) {
        PaletteEntry* best = nullptr;
        for (PaletteEntry& e : palette)
            if (e.count > 0 && (!best || e.count > best->count)) best = &e;
        if (!best) break;
        mainColors.append(0xFF000000u + quint32(best->r) * 65536u + quint32(best->g) * 256u + quint32(best->b));
        best->count = 0;
    }

    // Remapping: entries never share a colour, so one colour -> main colour table serves every pixel.
    std::unordered_map<QRgb, QRgb> remap;
    // Only entries that were not picked get a mapping: (200, 10, 10) goes to (180, 20, 10) at
    // distance 30 rather than to (0, 0, 0) at 220. mainColors cannot be empty past the count test,
    // since a palette with an entry yields at least one pick.
    for (const PaletteEntry& e : palette) {
        if (e.count <= 0) continue;
        const QRgb colour = qRgb(e.r, e.g, e.b) & kRgbMask;
        QRgb nearest = mainColors.first();
        int best = l1(colour, nearest);
        for (QRgb m : mainColors) {
            const int d = l1(colour, m);
            if (d < best) {
                best = d;
                nearest = m;
            }
        }
        remap.emplace(colour, nearest & kRgbMask);
    }
    for (int y = 0; y < h; ++y) {
        QRgb* line = wb + y * stride;
        const QRgb* in = p + y * pStride;
        for (int x = 0; x < w; ++x) {
            if (!remap.empty()) {
                const auto it = remap.find(line[x] & kRgbMask);
                if (it != remap.end()) line[x] = (line[x] & 0xFF000000) | it->second;
            }
            // Comes after the remapping and reads the original's alpha, so transparent pixels lose
            // any region colour they were given.
            if (qAlpha(in[x]) == 0) line[x] = kTransparent;
        }
    }
    return {ImageCodec::encodeBmp(work, 4), mainColors};
}

QStringList ImageConversionUtils::importOriginalForDepict(const QByteArray& imageData, const QList<QRgb>& colorList) {
    QStringList svgs;
    if (colorList.isEmpty()) return svgs;
    const QImage depicted = decodeOrThrow(imageData);
    QImage mask(depicted.size(), QImage::Format_ARGB32);
    // One SVG per listed colour, in list order. The single mask can be reused because each round
    // writes every pixel.
    for (QRgb colour : colorList) {
        for (int y = 0; y < depicted.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(depicted.constScanLine(y));
            auto* out = reinterpret_cast<QRgb*>(mask.scanLine(y));
            for (int x = 0; x < depicted.width(); ++x) {
                // The pixel's own alpha is carried over and the colour match is exact, so only
                // colours that stand in the picture, such as those from doDepicting(), produce
                // black pixels.
                const QRgb a = in[x] & 0xFF000000;
                out[x] = a | ((in[x] & kRgbMask) == (colour & kRgbMask) ? 0x000000 : 0xFFFFFF);
            }
        }
        svgs.append(potrace(mask).replace(QStringLiteral("black"), rgbToHex(qRed(colour), qGreen(colour), qBlue(colour))));
    }
    return svgs;
}

QString ImageConversionUtils::rgbToHex(int red, int green, int blue) {
    // Two lowercase digits per channel from the low 8 bits: (30, 202, 211) gives #1ecad3.
    auto hex = [](int v) { return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')); };
    return QLatin1Char('#') + hex(red) + hex(green) + hex(blue);
}

// Colour cleaning.

namespace {

// Also recognises areas erased by an earlier call, whatever alpha they come back with.
constexpr QRgb kErased = 0x00FFFEFD;  // (255, 254, 253), compared without alpha

// Borrowed views for one cleaning run. pixels has stride entries per row, selected exactly w, so
// the two need different indexes. start is a copy and stays fixed while pixels are overwritten.
struct CleaningScope {
    const QRgb* pixels;
    qsizetype stride;
    int w, h;
    QRgb start;
    int threshold;
    std::vector<quint8>& selected;
};

bool isSimilarColor(const CleaningScope& s, QRgb pixel) {
    // Strictly below: threshold 1 selects exact matches only, and 0 selects nothing, not even the
    // start pixel.
    return ImageConversionUtils::getColorDistance(pixel, s.start) < s.threshold;
}

// The 4-connected area of similar pixels around the start pixel. A pixel is tested and marked when
// first reached, so the queue holds each pixel at most once (the same area as testing on removal).
void floodFill(CleaningScope& s, int startX, int startY) {
    auto reach = [&s](int x, int y, std::vector<int>& queue) {
        if (x < 0 || x >= s.w || y < 0 || y >= s.h) return;
        const size_t index = size_t(y) * size_t(s.w) + size_t(x);
        if (s.selected[index] || !isSimilarColor(s, s.pixels[y * s.stride + x])) return;
        s.selected[index] = 1;
        queue.push_back(y * s.w + x);
    };
    std::vector<int> queue;
    reach(startX, startY, queue);
    for (size_t head = 0; head < queue.size(); ++head) {
        const int x = queue[head] % s.w;
        const int y = queue[head] / s.w;
        reach(x + 1, y, queue);
        reach(x - 1, y, queue);
        reach(x, y + 1, queue);
        reach(x, y - 1, queue);
    }
}

}  // namespace

int ImageConversionUtils::getColorDistance(QRgb a, QRgb b) { return l1(a, b); }

// nullopt means there was nothing to clean: an unusable height, a click outside the picture, or
// one on an erased or transparent pixel. Undecodable data throws instead.
std::optional<QByteArray> ImageConversionUtils::doColorCleaning(const ColorCleaningRequest& request) {
    QImage picture = decodeOrThrow(request.imageData);
    // Erased pixels get alpha 0, which a picture in RGB32 could not hold.
    if (picture.format() != QImage::Format_ARGB32) picture.convertTo(QImage::Format_ARGB32);
    const int w = picture.width();
    const int h = picture.height();
    // A zero or unusable height would scale the click to infinity: nothing to clean.
    if (!(request.imgHeight > 0) || !std::isfinite(request.imgHeight)) return std::nullopt;
    // The height ratio serves both axes: a picture 1000 high shown at 250 gives 4, so a click at
    // (30, 50) hits pixel (120, 200).
    const double scale = double(h) / request.imgHeight;
    const double sx = request.startX * scale;
    const double sy = request.startY * scale;
    // Written as a negation so that NaN coordinates fail as well.
    if (!(sx >= 0 && sx < w && sy >= 0 && sy < h)) return std::nullopt;
    const int px = int(sx);
    const int py = int(sy);
    auto* bits = reinterpret_cast<QRgb*>(picture.bits());
    const qsizetype stride = picture.bytesPerLine() / 4;
    const QRgb start = bits[py * stride + px];
    if ((start & kRgbMask) == kErased || qAlpha(start) == 0) return std::nullopt;

    std::vector<quint8> selected(size_t(w) * size_t(h), 0);
    CleaningScope scope{bits, stride, w, h, start, request.threshold, selected};
    // Type 1 selects the area connected to the click, type 0 every similar pixel in the picture;
    // another type selects nothing, yet pixels erased before are still rewritten below.
    if (request.type == 1) {
        floodFill(scope, px, py);
    } else if (request.type == 0) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (isSimilarColor(scope, bits[y * stride + x])) selected[size_t(y) * size_t(w) + size_t(x)] = 1;
    }
    // Writing waits until the selection is complete, as similarity is read from these same pixels.
    for (int y = 0; y < h; ++y) {
        QRgb* line = bits + y * stride;
        for (int x = 0; x < w; ++x) {
            if (selected[size_t(y) * size_t(w) + size_t(x)] || (line[x] & kRgbMask) == kErased) line[x] = kErased;
        }
    }
    return ImageCodec::encodeBmp(picture, 4);
}
