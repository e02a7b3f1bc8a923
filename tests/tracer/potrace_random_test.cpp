// Seeded random pictures: the decomposition accounts for every ink pixel, the traced fill covers the
// ink but for its edges, the path data has only M, C and L, and concurrent calls agree.
#include <gtest/gtest.h>

#include <QPainter>
#include <QRandomGenerator>
#include <QSvgRenderer>
#include <QtConcurrent>

#include "foundation/utils/potrace.h"
#include "support/tracer_pictures.h"
#include "tracer_fixtures.h"

using namespace PotraceStages;
using namespace tracertest;

namespace {

// Pixels inside an odd number of the paths' outlines (pixel centres against the grid polygons).
std::vector<uint8_t> insideOfPaths(const std::vector<_Path>& paths, int w, int h) {
    std::vector<uint8_t> inside(size_t(w) * size_t(h), 0);
    for (const _Path& p : paths) {
        for (int y = 0; y < h; ++y) {
            const double cy = y + 0.5;
            for (int i = 0; i < p.n; ++i) {
                const _Point a = p.pt[size_t(i)], b = p.pt[size_t((i + 1) % p.n)];
                if (a.x != b.x || (a.y < cy) == (b.y < cy)) continue;
                for (int x = a.x; x < w; ++x) inside[size_t(y) * size_t(w) + size_t(x)] ^= 1;
            }
        }
    }
    return inside;
}

// Sizes of the 4-connected groups of set bytes.
std::vector<int> groupSizes(std::vector<uint8_t> set, int w, int h) {
    std::vector<int> sizes;
    for (int start = 0; start < w * h; ++start) {
        if (!set[size_t(start)]) continue;
        std::vector<int> stack{start};
        set[size_t(start)] = 0;
        int n = 0;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            ++n;
            const int x = i % w, y = i / w;
            const int nb[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& q : nb) {
                if (q[0] < 0 || q[0] >= w || q[1] < 0 || q[1] >= h || !set[size_t(q[1] * w + q[0])]) continue;
                set[size_t(q[1] * w + q[0])] = 0;
                stack.push_back(q[1] * w + q[0]);
            }
        }
        sizes.push_back(n);
    }
    return sizes;
}

TEST(RandomPictures, KeptOutlinesReproduceTheInkButForDroppedSpecks) {
    for (quint32 seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        const QImage img = tracerpictures::randomPicture(seed);
        const _Bitmap bm = _Bitmap::fromImg(img);
        const std::vector<_Path> paths = decompose(img);
        std::vector<uint8_t> diff = insideOfPaths(paths, bm.width, bm.height);
        for (size_t i = 0; i < diff.size(); ++i) diff[i] ^= bm.pixels[i];
        for (int size : groupSizes(diff, bm.width, bm.height)) EXPECT_LE(size, 2);
        for (const _Path& p : paths) EXPECT_GT(p.area, 2);
    }
}

TEST(RandomPictures, PathDataUsesOnlyMoveCurveAndLineWithThreeDecimals) {
    const QRegularExpression number(QStringLiteral("-?\\d+\\.\\d{3}"));
    const QString pair = QStringLiteral("%1 %1").arg(number.pattern());
    const QRegularExpression grammar(QStringLiteral("^(M%1 (C %1,%1,%1 |L %1 %1 )+)*$").arg(pair));
    for (quint32 seed = 1; seed <= 150; ++seed) {
        const QString d = pathData(potrace(tracerpictures::randomPicture(seed)));
        EXPECT_TRUE(grammar.match(d).hasMatch()) << seed << ": " << d.toStdString();
    }
}

// Renders the traced document and counts pixels whose fill disagrees with the ink.
struct Coverage {
    int ink = 0;
    int disagree = 0;
    int farFromEdge = 0;  // disagreements more than one pixel from any ink/white boundary
};

Coverage coverage(const QImage& picture, const QString& svg) {
    QImage rendered(picture.size(), QImage::Format_RGB32);
    rendered.fill(Qt::white);
    QSvgRenderer renderer(svg.toUtf8());
    QPainter p(&rendered);
    renderer.render(&p, QRectF(QPointF(0, 0), picture.size()));
    p.end();
    const _Bitmap ink = _Bitmap::fromImg(picture);
    const _Bitmap fill = _Bitmap::fromImg(rendered);
    Coverage c;
    for (int y = 0; y < ink.height; ++y) {
        for (int x = 0; x < ink.width; ++x) {
            const bool a = ink.set(x, y);
            c.ink += a;
            if (a == fill.set(x, y)) continue;
            ++c.disagree;
            bool nearEdge = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    nearEdge = nearEdge || (x + dx >= 0 && x + dx < ink.width && y + dy >= 0 && y + dy < ink.height &&
                                            ink.set(x + dx, y + dy) != a);
            c.farFromEdge += !nearEdge;
        }
    }
    return c;
}

TEST(RandomPictures, TheFillCoversTheInkDifferingOnlyAlongEdges) {
    // Stems of one or two pixels become slivers thinner than the pixels, so disagreements are many
    // along edges; away from them nothing may differ.
    const QImage page = tracerpictures::scanPage(400, 300, 7, 14);
    const Coverage c = coverage(page, potrace(page));
    ASSERT_GT(c.ink, 1000);
    EXPECT_EQ(c.farFromEdge, 0);
}

TEST(RandomPictures, EightConcurrentCallsGiveTheSameDocumentsAsOneAtATime) {
    std::vector<QImage> pictures;
    for (quint32 seed = 0; seed < 8; ++seed) pictures.push_back(tracerpictures::scanPage(240, 180, seed));
    std::vector<QString> alone;
    for (const QImage& img : pictures) alone.push_back(potrace(img));
    const QList<QString> together = QtConcurrent::blockingMapped<QList<QString>>(
        pictures, [](const QImage& img) { return potrace(img); });
    ASSERT_EQ(together.size(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(together[i], alone[size_t(i)]) << i;
}

}  // namespace
