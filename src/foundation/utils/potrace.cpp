// The tracer's entry point, the ink bitmap and the path decomposition.
#include "foundation/utils/potrace.h"

#include <bit>
#include <cstring>

#include "foundation/utils/potrace_stages.h"

namespace PotraceStages {

_Bitmap _Bitmap::fromImg(const QImage& image) {
    _Bitmap bm;
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return bm;
    // Channels as stored: a premultiplied form would darken transparent white into ink.
    const QImage rgb = (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32)
                           ? image
                           : image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                          : QImage::Format_RGB32);
    bm.width = rgb.width();
    bm.height = rgb.height();
    // Widened before multiplying, so a large image does not overflow int.
    bm.size = int64_t(bm.width) * bm.height;
    bm.pixels.assign(size_t(bm.size), 0);
    uint8_t* out = bm.pixels.data();
    for (int y = 0; y < bm.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < bm.width; ++x) {
            const QRgb c = line[x];
            // The weights add up to 1, so luma stays within 0 to 255: pure red gives about 54 and
            // is ink, pure green about 182 and is not. Alpha plays no part.
            const double luma = (0.2126 * qRed(c) + 0.7153 * qGreen(c)) + 0.0721 * qBlue(c);
            *out++ = luma < 128 ? 1 : 0;
        }
    }
    return bm;
}

_Path _Path::fromPoints(std::vector<_Point> points, char sign) {
    _Path p;
    p.n = int(points.size());
    p.sign = sign;
    // Sums -x * dy over the closed outline; the modulo adds the edge back to the first point. The
    // square (0,0), (0,1), (1,1), (1,0) gets its area of 1 from the upward edge at x = 1.
    for (int i = 0; i < p.n; ++i) {
        const _Point& a = points[size_t(i)];
        const _Point& b = points[size_t((i + 1) % p.n)];
        p.maxX = std::max(p.maxX, a.x);
        p.area -= int64_t(b.x) * (b.y - a.y);
    }
    p.pt = std::move(points);
    return p;
}

namespace {

// First index at or after i whose byte is set, or size; eight bytes at a time over empty runs.
int64_t nextSet(const uint8_t* px, int64_t i, int64_t size) {
    while (i + 8 <= size) {
        uint64_t word;
        std::memcpy(&word, px + i, 8);
        if (word) {
            // In little-endian order the lowest address is the lowest byte, so 16 trailing zero
            // bits mean index i + 2. Other byte orders leave the loop and search bytewise.
            if constexpr (std::endian::native == std::endian::little) return i + std::countr_zero(word) / 8;
            break;
        }
        i += 8;
    }
    while (i < size && px[i] != 1) ++i;
    return i;
}

}  // namespace

// Each round traces the outline at the first set pixel, then inverts everything inside it. That
// clears the pixel, so the scan can go on from the same index, and it turns holes into set pixels
// that later rounds trace as outlines of their own.
std::vector<_Path> _BitmapToPathlist::run() {
    std::vector<_Path> list;
    if (_work.size == 0) return list;
    _Path scratch;
    int64_t i = 0;
    while (true) {
        i = nextSet(_work.pixels.data(), i, _work.size);
        if (i >= _work.size) return list;
        findPathInto(_work.index(i), scratch);
        xorPath(scratch);
        // Specks of one or two pixels are dropped only after xorPath, since otherwise the scan
        // would find them again forever.
        if (scratch.area > 2) {
            list.push_back(std::move(scratch));
            scratch = _Path();
        }
    }
}

_Path _BitmapToPathlist::findPath(_Point start) {
    _Path path;
    findPathInto(start, path);
    return path;
}

// Walks pixel corners in unit steps, starting downwards from the start pixel's top-left corner and
// keeping set pixels on the left hand until it is back at the start.
void _BitmapToPathlist::findPathInto(_Point start, _Path& path) {
    path.pt.clear();
    path.n = 0;
    path.area = 0;
    path.maxX = -1;
    // Read from _source because _work is inverted along the way: a hole is set in _work but clear
    // in _source, which gives '-'.
    path.sign = _source.set(start.x, start.y) ? '+' : '-';
    int x = start.x, y = start.y;
    int dx = 0, dy = 1;
    while (true) {
        path.pt.push_back({x, y});
        if (x > path.maxX) path.maxX = x;
        x += dx;
        y += dy;
        path.area -= int64_t(x) * dy;
        if (x == start.x && y == start.y) break;
        const bool left = _work.set(x + (dx + dy - 1) / 2, y + (dy - dx - 1) / 2);
        const bool right = _work.set(x + (dx - dy - 1) / 2, y + (dy + dx - 1) / 2);
        int ndx, ndy;
        // Only the pixel ahead on the right is set, so two set pixels touch at a corner. A left
        // turn keeps them apart, a right turn joins them in one outline; majority() picks the left
        // turn where set pixels prevail nearby.
        if (right && !left) {
            if (majority(x, y)) {
                ndx = dy;
                ndy = -dx;
            } else {
                ndx = -dy;
                ndy = dx;
            }
        } else if (right) {
            ndx = -dy;
            ndy = dx;
        } else if (!left) {
            ndx = dy;
            ndy = -dx;
        } else {
            continue;
        }
        dx = ndx;
        dy = ndy;
    }
    path.n = int(path.pt.size());
}

// Counts square rings around the corner, 12 pixels for r = 2, then 20 and 28. The first ring
// without a tie decides; three ties give false.
bool _BitmapToPathlist::majority(int x, int y) const {
    for (int r = 2; r < 5; ++r) {
        int ct = 0;
        for (int a = -r + 1; a <= r - 1; ++a) {
            ct += _work.set(x + a, y + r - 1) ? 1 : -1;
            ct += _work.set(x + r - 1, y + a - 1) ? 1 : -1;
            ct += _work.set(x + a - 1, y - r) ? 1 : -1;
            ct += _work.set(x - r, y + a) ? 1 : -1;
        }
        if (ct > 0) return true;
        if (ct < 0) return false;
    }
    return false;
}

// Each vertical step flips its row from x up to maxX, so pixels right of the outline flip twice
// and stay unchanged. With edges at 2 and 5 and maxX 8, 2..7 and 5..7 flip, leaving 2..4 inverted.
// The closing edge is skipped: for outlines found by run() it is horizontal.
void _BitmapToPathlist::xorPath(const _Path& path) {
    if (path.n == 0) return;
    uint8_t* px = _work.pixels.data();
    int y1 = path.pt[0].y;
    for (int i = 1; i < path.n; ++i) {
        const int x = path.pt[size_t(i)].x;
        const int y = path.pt[size_t(i)].y;
        if (y != y1) {
            uint8_t* row = px + int64_t(std::min(y1, y)) * _work.width;
            for (int j = x; j < path.maxX; ++j) row[j] ^= 1;  // bytes are only ever 0 or 1
            y1 = y;
        }
    }
}

}  // namespace PotraceStages

QString potrace(const QImage& image) {
    using namespace PotraceStages;
    const _Bitmap bitmap = _Bitmap::fromImg(image);
    // The decomposition uses up its copy; the untouched bitmap is still needed for the SVG.
    _BitmapToPathlist decomposition(bitmap, bitmap.copy());
    std::vector<_Path> paths = decomposition.run();
    _ProcessPath().run(paths);
    return _GetSVG(bitmap, paths).run();
}
