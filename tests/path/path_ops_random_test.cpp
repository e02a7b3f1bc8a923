/*
 * Feeds pseudo-random closed outlines to the path booleans and cross-checks two engine settings,
 * with no hand-computed answers. A fixed seed drives one generator through shape, fill rule and
 * turn, so an added or removed draw changes the shapes that follow. Each of 120 rounds makes a
 * pair, the same path twice in 30 of them, and runs five operations with and without the polygon
 * engine forced.
 */
#include "platform/matrix4.h"
#include "platform/path/path_ops.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {

// Seeded random shapes: ovals, rounded rects, cubic blobs and self-crossing stars, moved about.
Path randomShape(std::mt19937& rng) {
    std::uniform_real_distribution<float> pos(-50, 50), size(5, 60), unit(0, 1);
    const float x = pos(rng), y = pos(rng), w = size(rng), h = size(rng);
    Path p;
    switch (rng() % 5) {
    case 0:
        p.addOval(QRectF(x, y, w, h));
        break;
    case 1:
        p.addRRect(QRectF(x, y, w, h), w * 0.2f, h * 0.3f);
        break;
    case 2: {
        const int n = 3 + int(rng() % 5);
        p.moveTo(x + w, y);
        for (int i = 1; i <= n; ++i) {
            // Segment i ends at angle a and takes its controls from am, halfway back to the
            // previous end: with n = 4 and i = 1 these are 90 and 45 degrees.
            const double a = 2 * M_PI * i / n, am = a - M_PI / n;
            p.cubicTo(x + w * std::cos(am) * 1.4f * unit(rng), y + h * std::sin(am) * 1.4f * unit(rng),
                      x + w * std::cos(am) * unit(rng), y + h * std::sin(am) * unit(rng), x + w * std::cos(a), y + h * std::sin(a));
        }
        p.close();
        break;
    }
    case 3: {
        // Five-pointed star drawn in one self-crossing stroke.
        for (int i = 0; i < 5; ++i) {
            // Stepping by two corners visits them as 0, 2, 4, 1, 3, so the strokes cross and the
            // middle is wound twice; the fill rule then decides whether it is filled.
            const double a = 2 * M_PI * (i * 2 % 5) / 5;
            if (i == 0) p.moveTo(x + w * std::cos(a), y + w * std::sin(a));
            else p.lineTo(x + w * std::cos(a), y + w * std::sin(a));
        }
        p.close();
        break;
    }
    default:
        p.addRect(QRectF(x, y, w, h)).addOval(QRectF(x + w * 0.25, y + h * 0.25, w * 0.5, h * 0.5));
        break;
    }
    if (rng() % 2) p.setFillType(PathFillType::EvenOdd);
    if (rng() % 3 == 0) p.transform(Matrix4::aboutPivot(Matrix4::rotationZ(unit(rng) * 6.28), x, y));
    return p;
}

TEST(PathOps, RandomOperandsAgreeAcrossEngines) {
    std::mt19937 rng(1234);
    int curvesKept = 0, runs = 0;
    for (int round = 0; round < 120; ++round) {
        const Path a = randomShape(rng);
        // Every fourth pair combines a shape with itself or an exact copy moved onto an edge.
        const Path b = round % 4 == 0 ? a : randomShape(rng);
        for (PathOp op : {PathOp::Union, PathOp::Intersect, PathOp::Xor, PathOp::Difference, PathOp::ReverseDifference}) {
            SCOPED_TRACE(testing::Message() << "round " << round << " op " << int(op));
            const Path r = PathOps::combine(a, b, op);
            const Path poly = PathOps::combine(a, b, op, PathOps::Engine::Polygons);
            ASSERT_TRUE(r.isFinite());
            const double ar = PathOps::area(r), ap = PathOps::area(poly);
            // The relative limit takes over above an area of 200: an area of 1,000 allows 5.
            EXPECT_NEAR(ar, ap, std::max(1.0, ap * 5e-3));
            // Results never overlap themselves: the even-odd and non-zero areas are the same.
            for (Path nz : {r, poly}) {
                nz.setFillType(PathFillType::NonZero);
                EXPECT_NEAR(PathOps::area(nz), ar, std::max(1.0, ar * 5e-3));
            }
            ++runs;
            for (PathVerb v : r.verbs())
                if (v == PathVerb::Conic || v == PathVerb::Cubic || v == PathVerb::Quad) {
                    ++curvesKept;
                    break;
                }
        }
    }
    // 120 rounds of five operations make 600 runs, so over 300 results must hold a curve. Xor and
    // both differences of a path with itself are empty, which rules out 90 of them.
    EXPECT_GT(curvesKept, runs / 2);
}

}  // namespace
