#pragma once
// A raster painted anew in bands of rows on the shared workers and the calling thread.
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <vector>

#include "core/utils/parallel_workers.h"

// Row edges (first 0, last the row count) of `bands` bands that share the rows' costs about evenly:
// a design over a part of the view would otherwise leave most bands with nothing to paint and a few
// with all of it. Every band keeps at least one row.
inline std::vector<int> balancedBandEdges(const std::vector<double>& rowCost, int bands) {
    const int h = int(rowCost.size());
    bands = std::max(1, std::min(bands, h));
    std::vector<int> edges(std::size_t(bands) + 1, h);
    edges[0] = 0;
    double total = 0;
    for (double c : rowCost) total += c;
    double sum = 0;
    int row = 0;
    for (int k = 1; k < bands; ++k) {
        const double target = total * k / bands;
        while (row < h && sum + rowCost[std::size_t(row)] <= target) sum += rowCost[std::size_t(row++)];
        const int edge = std::clamp(row, edges[std::size_t(k) - 1] + 1, h - (bands - k));
        while (row < edge) sum += rowCost[std::size_t(row++)];
        while (row > edge) sum -= rowCost[std::size_t(--row)];
        edges[std::size_t(k)] = edge;
    }
    return edges;
}

// One band a thread, taken by whoever is free (this thread after `meanwhile`): a shape across a band
// edge is flattened and rasterised once for each band, which cost more than twice as many bands
// gained in balance. Each band clears its own rows and paints through an image of its own over the
// same pixels, clipped to its rows: the bands write disjoint pixels, and a clip changes no pixel
// inside it. `meanwhile` runs on this thread once the workers have started. With `rowCost` (one
// value a row) the bands share it evenly; without, they are of equal height.
inline void paintInBands(QImage& image, QPainter::RenderHints hints,
                         const std::function<void(QPainter&, const QRectF& band)>& paint,
                         const std::function<void()>& meanwhile = {}, const std::vector<double>* rowCost = nullptr) {
    uchar* bits = image.bits();
    const int w = image.width(), h = image.height();
    const qsizetype stride = image.bytesPerLine();
    const QImage::Format format = image.format();
    ParallelWorkers& workers = ParallelWorkers::instance();
    const int bands = std::max(1, std::min(h, workers.count() + 1));
    std::vector<int> edges;
    if (rowCost && int(rowCost->size()) == h) {
        edges = balancedBandEdges(*rowCost, bands);
    } else {
        for (int k = 0; k <= bands; ++k) edges.push_back(h * k / bands);
    }
    std::atomic<int> next{0};
    const std::function<void()> paintBands = [&, bits] {
        for (int k = next++; k < bands; k = next++) {
            const int y0 = edges[std::size_t(k)], y1 = edges[std::size_t(k) + 1];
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
