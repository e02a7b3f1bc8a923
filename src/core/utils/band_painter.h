#pragma once
// A raster painted anew in bands of rows on the shared workers and the calling thread.
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>

#include "core/utils/parallel_workers.h"

// One band a thread, taken by whoever is free (this thread after `meanwhile`): a shape across a band
// edge is flattened and rasterised once for each band, which cost more than twice as many bands
// gained in balance. Each band clears its own rows and paints through an image of its own over the
// same pixels, clipped to its rows: the bands write disjoint pixels, and a clip changes no pixel
// inside it. `meanwhile` runs on this thread once the workers have started.
inline void paintInBands(QImage& image, QPainter::RenderHints hints,
                         const std::function<void(QPainter&, const QRectF& band)>& paint,
                         const std::function<void()>& meanwhile = {}) {
    uchar* bits = image.bits();
    const int w = image.width(), h = image.height();
    const qsizetype stride = image.bytesPerLine();
    const QImage::Format format = image.format();
    ParallelWorkers& workers = ParallelWorkers::instance();
    const int bands = std::max(1, std::min(h, workers.count() + 1));
    std::atomic<int> next{0};
    const std::function<void()> paintBands = [&, bits] {
        for (int k = next++; k < bands; k = next++) {
            const int y0 = h * k / bands, y1 = h * (k + 1) / bands;
            std::memset(bits + y0 * stride, 0, std::size_t(y1 - y0) * std::size_t(stride));
            QImage view(bits, w, h, stride, format);
            QPainter p(&view);
            p.setRenderHints(hints);
            p.setClipRect(QRect(0, y0, w, y1 - y0));
            paint(p, QRectF(0, y0, w, y1 - y0));
        }
    };
    workers.start(paintBands);
    if (meanwhile) meanwhile();
    paintBands();
    workers.wait();
}
