/*
 * Copies rows within the image's own buffer, then clears what the move uncovered, so no second
 * image is needed.
 */
#include "core/utils/image_shift.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

QRegion shiftImageInPlace(QImage& image, int dx, int dy) {
    const int w = image.width(), h = image.height();
    const qsizetype bpl = image.bytesPerLine();
    uchar* bits = image.bits();
    const int cols = w - std::abs(dx);
    auto moveRow = [&](int y) {
        const int sy = y - dy;
        if (sy < 0 || sy >= h) return;
        // Source and target overlap within one row when dy is 0, which memmove allows and memcpy
        // does not. The factor 4 is the bytes per pixel.
        std::memmove(bits + qsizetype(y) * bpl + 4 * std::max(dx, 0),
                     bits + qsizetype(sy) * bpl + 4 * std::max(-dx, 0), std::size_t(cols) * 4);
    };
    // Rows are taken from above when moving down: go bottom-up so none is overwritten first.
    if (dy > 0) {
        for (int y = h - 1; y >= 0; --y) moveRow(y);
    } else {
        for (int y = 0; y < h; ++y) moveRow(y);
    }
    // The region merges the column and row strips, so a corner shared by both is cleared once.
    QRegion exposed;
    if (dx > 0) exposed += QRect(0, 0, dx, h);
    if (dx < 0) exposed += QRect(w + dx, 0, -dx, h);
    if (dy > 0) exposed += QRect(0, 0, w, dy);
    if (dy < 0) exposed += QRect(0, h + dy, w, -dy);
    for (const QRect& r : exposed) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memset(bits + qsizetype(y) * bpl + 4 * r.left(), 0, std::size_t(r.width()) * 4);
    }
    return exposed;
}
