/*
 * Checks arc-length measuring of paths against lengths and points worked out by hand. A
 * PathMeasure splits a path into one ContourMeasure for each contour that has length, and the
 * tests then ask those for lengths, sub-paths between two distances, and positions with tangents.
 * Extracted pieces are often measured again, so that extraction and measuring check each other.
 */
#include "platform/path/path_measure.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

double dist(PathPoint a, double x, double y) { return std::hypot(a.x - x, a.y - y); }

TEST(PathMeasure, ContourLengths) {
    struct Row {
        const char* name;
        Path path;
        // Forced closing adds the segment from the last point back to the first: the polyline of
        // length 20 gains the diagonal from (10, 10) to (0, 0), sqrt(200), for about 34.14 in all.
        bool forceClosed;
        std::vector<double> lengths;
        // Tight where the result is a straight run, looser for curves; loosest for the quarter
        // circle, since its cubic only approximates the arc that the expected length describes.
        double eps;
    };
    const std::vector<Row> rows = {
        {"closed rect", Path().addRect(QRectF(0, 0, 10, 20)), false, {60}, 1e-9},
        {"open polyline", Path().addPolyline({{0, 0}, {10, 0}, {10, 10}}), false, {20}, 1e-9},
        {"open polyline, forced closing", Path().addPolyline({{0, 0}, {10, 0}, {10, 10}}), true, {20 + std::sqrt(200.0)}, 1e-6},
        {"circle of conics", Path().addOval(QRectF(-10, -10, 20, 20)), false, {2 * kPi * 10}, 1e-3},
        {"rounded rect", Path().addRRect(QRectF(0, 0, 40, 20), 5, 5), false, {2 * (40 + 20) - 8 * 5 + 2 * kPi * 5}, 1e-3},
        {"straight cubic", Path().moveTo(0, 0).cubicTo(1, 0, 2, 0, 3, 0), false, {3}, 1e-9},
        {"quarter circle from a cubic", Path().moveTo(10, 0).cubicTo(10, 5.5228475f, 5.5228475f, 10, 0, 10), false, {kPi * 5}, 5e-3},
        // H + i: three contours; a lone move and a zero-length contour in between are skipped.
        {"glyph-like contours in order",
         Path()
             .addRect(QRectF(0, 0, 2, 10))
             .addRect(QRectF(4, 0, 2, 10))
             .moveTo(7, 7)
             .lineTo(7, 7)
             .addRect(QRectF(8, 0, 1, 1))
             .moveTo(50, 50),
         true, {24, 24, 4}, 1e-9},
        {"empty", Path(), true, {}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const PathMeasure m(r.path, r.forceClosed);
        // Must stop the test on a mismatch, as the loop below indexes both lists by the same
        // count.
        ASSERT_EQ(m.contours().size(), r.lengths.size());
        for (size_t i = 0; i < r.lengths.size(); ++i) EXPECT_NEAR(m.contours()[i].length(), r.lengths[i], r.eps);
    }
    // Forced closing does not bring back a contour of no length: nothing is left to measure.
    EXPECT_TRUE(PathMeasure(Path().moveTo(1, 1).lineTo(1, 1), true).isEmpty());
}

TEST(PathMeasure, ExtractWholeContourKeepsCurveVerbsAndWeights) {
    Path circle;
    circle.addOval(QRectF(-10, -10, 20, 20));
    const PathMeasure m(circle, true);
    ASSERT_EQ(m.contours().size(), 1u);
    const ContourMeasure& c = m.contours()[0];
    EXPECT_TRUE(c.isClosed());
    const Path whole = c.extract(0, c.length());
    EXPECT_EQ(whole.verbs(), circle.verbs());
    ASSERT_EQ(whole.conicWeights().size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(whole.conicWeights()[i], circle.conicWeights()[i], 1e-6);
    for (size_t i = 0; i < whole.points().size(); ++i) {
        EXPECT_NEAR(whole.points()[i].x, circle.points()[i].x, 1e-4);
        EXPECT_NEAR(whole.points()[i].y, circle.points()[i].y, 1e-4);
    }
}

TEST(PathMeasure, ExtractRanges) {
    Path circle;
    circle.addOval(QRectF(-10, -10, 20, 20));  // starts at (10, 0), then goes through (0, 10)
    // Copied out, because the PathMeasure is a temporary that is gone after this statement.
    const ContourMeasure c = PathMeasure(circle).contours()[0];
    const double len = c.length();

    // The quarter points fall on the joints between the oval's four conics, so the half is two
    // whole conics with no slivers at its ends.
    const Path half = c.extract(len / 4, 3 * len / 4);
    EXPECT_EQ(half.verbs(), (std::vector<PathVerb>{PathVerb::Move, PathVerb::Conic, PathVerb::Conic}));
    EXPECT_LT(dist(half.points().front(), 0, 10), 0.02);
    EXPECT_LT(dist(half.points().back(), 0, -10), 0.02);
    EXPECT_NEAR(PathMeasure(half).contours()[0].length(), len / 2, 0.01);

    // Across a corner of a rectangle: lines, chopped at both ends.
    const ContourMeasure r = PathMeasure(Path().addRect(QRectF(0, 0, 10, 10))).contours()[0];
    // Distance 5 is (5, 0), the corner (10, 0) comes at 10, and 15 is 5 further along the next
    // side, at (10, 5).
    const Path corner = r.extract(5, 15);
    EXPECT_EQ(corner.verbs(), (std::vector<PathVerb>{PathVerb::Move, PathVerb::Line, PathVerb::Line}));
    EXPECT_EQ(corner.points(), (std::vector<PathPoint>{{5, 0}, {10, 0}, {10, 5}}));
    // Over the closing segment of a forced-closed polyline.
    const ContourMeasure open = PathMeasure(Path().addPolyline({{0, 0}, {10, 0}, {10, 10}}), true).contours()[0];
    // The two drawn lines use up the first 20, so this range is the added diagonal alone.
    const Path closing = open.extract(20, open.length());
    EXPECT_LT(dist(closing.points().front(), 10, 10), 1e-5);
    EXPECT_LT(dist(closing.points().back(), 0, 0), 1e-5);

    // A cubic keeps its verb; the first half's end point lies on the curve.
    const Path cubic = Path().moveTo(0, 0).cubicTo(0, 30, 30, 30, 30, 0);
    const ContourMeasure cm = PathMeasure(cubic).contours()[0];
    const Path firstHalf = cm.extract(0, cm.length() / 2);
    EXPECT_EQ(firstHalf.verbs(), (std::vector<PathVerb>{PathVerb::Move, PathVerb::Cubic}));
    // At t = 0.5 the weights are 1, 3, 3, 1 over 8: x = (90 + 30) / 8 = 15 and y = (90 + 90) / 8 =
    // 22.5.
    EXPECT_LT(dist(firstHalf.points().back(), 15, 22.5), 0.02);  // symmetric: the middle is t = 0.5
    EXPECT_NEAR(PathMeasure(firstHalf).contours()[0].length(), cm.length() / 2, 0.01);

    // Dash-like pieces laid end to end add up to the whole.
    double total = 0;
    // The circle is about 62.83 long, so there are 17 pieces; the last is cut to about 3.63 by the
    // min.
    for (double d = 0; d < len; d += 3.7) {
        const Path dash = c.extract(d, std::min(d + 3.7, len));
        total += PathMeasure(dash).contours()[0].length();
    }
    EXPECT_NEAR(total, len, 0.01);

    Path dst;
    // A range whose start lies past its end is refused, and the destination stays empty.
    EXPECT_FALSE(c.getSegment(5, 4, dst));
    EXPECT_TRUE(dst.isEmpty());
}

TEST(PathMeasure, PositionAndTangent) {
    const ContourMeasure c = PathMeasure(Path().addRect(QRectF(0, 0, 10, 10))).contours()[0];
    PathPoint pos, tan;
    ASSERT_TRUE(c.getPosTan(15, &pos, &tan));
    EXPECT_LT(dist(pos, 10, 5), 1e-5);
    EXPECT_LT(dist(tan, 0, 1), 1e-5);
    // The perimeter is 40 and the contour closed, so its end is its start point, (0, 0). The
    // tangent may be left out by passing null.
    ASSERT_TRUE(c.getPosTan(1000, &pos, nullptr));  // clamped to the end
    EXPECT_LT(dist(pos, 0, 0), 1e-5);
}

}  // namespace
