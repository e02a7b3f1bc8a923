/*
 * Checks path booleans against areas, contour counts and points worked out by hand, and one engine
 * against another where no such answer is at hand. A shared table of squares, rings and degenerate
 * pairs goes through one checker twice, once per engine setting, so a new row is tested under
 * both. Other tests look at what area cannot show: that results keep curves, that these lie on the
 * operands' outlines, that contours do not touch themselves, and that non-finite input throws.
 */
#include "platform/matrix4.h"
#include "platform/path/path_measure.h"
#include "platform/path/path_ops.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

Path rect(double x, double y, double w, double h) { return Path().addRect(QRectF(x, y, w, h)); }
Path circle(double cx, double cy, double r) { return Path().addOval(QRectF(cx - r, cy - r, 2 * r, 2 * r)); }

// Zero means that the path is made of straight lines only, as a flattened result would be.
int curveCount(const Path& p) {
    int n = 0;
    for (PathVerb v : p.verbs())
        if (v == PathVerb::Quad || v == PathVerb::Conic || v == PathVerb::Cubic) ++n;
    return n;
}

// The lobes wind in opposite directions, so the signed area of the whole is 0 while each lobe
// covers 25. Winding is +1 or -1, so both fill rules fill both. The crossing point is not a vertex
// of the input; an operation has to find it.
Path figureEight() {
    // One contour crossing itself at (5, 5): two triangular lobes.
    return Path().addPolyline({{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true);
}

Path ring(PathFillType fill) {
    // Outer and inner square drawn the same way round.
    Path p = rect(0, 0, 30, 30);
    // The shared direction gives the inner square a winding of 2: non-zero fills it, for an area
    // of 900, and even-odd leaves a hole, for 800.
    p.addRect(QRectF(10, 10, 10, 10));
    p.setFillType(fill);
    return p;
}

struct Case {
    const char* name;
    Path a, b;
    PathOp op;
    double area;
    int contours;  // -1: not checked
    // Points are tested with the result's own fill rule. A point on an edge that the operation
    // should remove, such as (10, 5) between two joined squares, shows that no seam is left.
    std::vector<QPointF> inside, outside;
};

void checkCase(const Case& c, PathOps::Engine engine) {
    const Path r = PathOps::combine(c.a, c.b, c.op, engine);
    // The floor of 0.05 covers areas up to 25, including 0, where a relative limit would allow
    // nothing; 900 allows 1.8.
    EXPECT_NEAR(PathOps::area(r), c.area, std::max(0.05, c.area * 2e-3));
    if (c.contours >= 0) {
        EXPECT_EQ(r.contourCount(), c.contours);
    }
    // An answer with no area must have no contour either, so leftover slivers or back-and-forth
    // lines fail here even when their area is within the tolerance.
    EXPECT_EQ(PathOps::hasAnyContour(r), c.area > 0);
    for (const QPointF& p : c.inside) EXPECT_TRUE(r.contains(p.x(), p.y())) << p.x() << "," << p.y();
    for (const QPointF& p : c.outside) EXPECT_FALSE(r.contains(p.x(), p.y())) << p.x() << "," << p.y();
}

std::vector<Case> cases() {
    // The squares overlap in 5 by 5, which gives the first rows: union 100 + 100 - 25 = 175, xor
    // 175 - 25 = 150, either difference 75.
    const Path s1 = rect(0, 0, 10, 10), s2 = rect(5, 5, 10, 10);
    // The two ring rows show the fill rule of an operand at work: xor with a 2 by 2 square in the
    // middle adds it to the hole under even-odd, 800 + 4 = 804 in three contours, and cuts it out
    // under non-zero, 900 - 4 = 896 in two. The rows with -1 have pieces meeting at a corner
    // point, where the same area can be split into contours in more than one way.
    return {
        {"union", s1, s2, PathOp::Union, 175, 1, {{2, 2}, {12, 12}, {7, 7}}, {{12, 2}, {2, 12}}},
        {"intersect", s1, s2, PathOp::Intersect, 25, 1, {{7, 7}}, {{2, 2}, {12, 12}}},
        {"xor", s1, s2, PathOp::Xor, 150, -1, {{2, 2}, {12, 12}}, {{7, 7}, {20, 20}}},
        {"difference", s1, s2, PathOp::Difference, 75, 1, {{2, 2}}, {{7, 7}, {12, 12}}},
        {"reverse difference", s1, s2, PathOp::ReverseDifference, 75, 1, {{12, 12}}, {{7, 7}, {2, 2}}},
        {"xor of identical shapes is empty", s1, s1, PathOp::Xor, 0, 0, {}, {{5, 5}}},
        {"difference of identical shapes is empty", circle(0, 0, 5), circle(0, 0, 5), PathOp::Difference, 0, 0, {}, {}},
        {"union with an exact copy is the shape", s1, s1, PathOp::Union, 100, 1, {{5, 5}}, {{11, 5}}},
        {"intersect with an exact copy is the shape", s2, s2, PathOp::Intersect, 100, 1, {{10, 10}}, {{2, 2}}},
        {"coincident edge union", s1, rect(10, 0, 10, 10), PathOp::Union, 200, 1, {{10, 5}, {15, 5}}, {{25, 5}}},
        {"coincident edge intersect", s1, rect(10, 0, 10, 10), PathOp::Intersect, 0, 0, {}, {{5, 5}}},
        {"partly coincident edge difference", s1, rect(5, 0, 10, 5), PathOp::Difference, 75, 1, {{2, 2}, {7, 7}}, {{7, 2}}},
        {"touching corners union", s1, rect(10, 10, 10, 10), PathOp::Union, 200, -1, {{5, 5}, {15, 15}}, {{15, 5}}},
        {"touching corners intersect", s1, rect(10, 10, 10, 10), PathOp::Intersect, 0, 0, {}, {}},
        {"hole by difference", rect(0, 0, 30, 30), rect(10, 10, 10, 10), PathOp::Difference, 800, 2, {{5, 5}}, {{15, 15}}},
        {"filling a hole", ring(PathFillType::EvenOdd), rect(10, 10, 10, 10), PathOp::Union, 900, 1, {{15, 15}}, {}},
        {"ring operand, even-odd: hole stays", ring(PathFillType::EvenOdd), rect(12, 12, 2, 2), PathOp::Xor, 804, 3,
         {{5, 5}, {13, 13}}, {{17, 17}}},
        {"ring operand, non-zero: no hole", ring(PathFillType::NonZero), rect(12, 12, 2, 2), PathOp::Xor, 896, 2,
         {{5, 5}, {17, 17}}, {{13, 13}}},
        {"figure eight united with a copy", figureEight(), figureEight(), PathOp::Union, 50, 2, {{2, 5}, {8, 5}}, {{5, 2}, {5, 8}}},
        {"disjoint union", s1, rect(50, 50, 10, 10), PathOp::Union, 200, 2, {{5, 5}, {55, 55}}, {{30, 30}}},
        {"empty operand union", s1, Path(), PathOp::Union, 100, 1, {{5, 5}}, {}},
        {"empty operand intersect", s1, Path(), PathOp::Intersect, 0, 0, {}, {}},
        {"empty operand reverse difference", Path(), s1, PathOp::ReverseDifference, 100, 1, {{5, 5}}, {}},
    };
}

TEST(PathOps, DegenerateAndOrdinaryCasesAutoEngine) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        checkCase(c, PathOps::Engine::Auto);
    }
}

TEST(PathOps, DegenerateAndOrdinaryCasesPolygonEngine) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        checkCase(c, PathOps::Engine::Polygons);
    }
}

TEST(PathOps, TwoCirclesKeepCurves) {
    const double r = 50, d = 60;
    // Area common to two circles of radius r whose centres are d apart: 5000 * acos(0.6) - 30 *
    // 80, about 2236.5. The other expected areas follow from it and the disk's 7854, for example a
    // union of about 13471.5.
    const double lens = 2 * r * r * std::acos(d / (2 * r)) - (d / 2) * std::sqrt(4 * r * r - d * d);
    const double disk = std::numbers::pi * r * r;
    struct Row {
        PathOp op;
        double area;
    };
    for (const Row& row : {Row{PathOp::Union, 2 * disk - lens}, Row{PathOp::Intersect, lens},
                           Row{PathOp::Difference, disk - lens}, Row{PathOp::Xor, 2 * (disk - lens)}}) {
        SCOPED_TRACE(int(row.op));
        const Path res = PathOps::combine(circle(0, 0, r), circle(d, 0, r), row.op);
        // The outcome is asked for without naming a result, so read it before another combine is
        // run.
        EXPECT_EQ(PathOps::lastOutcome(), PathOps::Outcome::Curves);
        EXPECT_NEAR(PathOps::area(res), row.area, row.area * 2e-3);
        EXPECT_GT(curveCount(res), 0);
        EXPECT_LE(res.verbs().size(), 40u);  // curves, not hundreds of lines
    }
    // Union with an exact copy keeps the very same conics.
    const Path c = circle(0, 0, r);
    const Path same = PathOps::combine(c, c, PathOp::Union);
    EXPECT_EQ(same.verbs(), c.verbs());
    EXPECT_EQ(same.conicWeights(), c.conicWeights());
}

TEST(PathOps, FigureEightBecomesNonCrossingLoops) {
    const Path fixed = PathOps::simplify(figureEight());
    // The split below puts contour 0 in one path and whatever follows in the other, so it means
    // nothing unless there are exactly two.
    ASSERT_EQ(fixed.contourCount(), 2);
    // Each loop on its own is a clean triangle of area 25.
    Path first, second;
    int contour = -1;
    for (const PathSegment& s : fixed.segments()) {
        // Counting up before the segment is appended puts each Move with the contour it starts;
        // from -1, the first Move gives 0.
        if (s.verb == PathVerb::Move) ++contour;
        (contour == 0 ? first : second).appendSegment(s);
    }
    EXPECT_NEAR(PathOps::area(first), 25, 1e-3);
    EXPECT_NEAR(PathOps::area(second), 25, 1e-3);
    // The lobes share only the point (5, 5), so an overlap here would mean that the split did not
    // follow the crossing.
    EXPECT_NEAR(PathOps::area(PathOps::combine(first, second, PathOp::Intersect)), 0, 1e-6);
}

TEST(PathOps, TransformedOperandsAndMirroredOrientation) {
    // A mirrored operand runs the other way round; the result must not depend on orientation.
    const Path a = circle(0, 0, 20);
    // Mirroring about x = 10 maps x to 20 - x, which takes this circle onto itself: its rightmost
    // point 30 becomes -10. Only the direction of travel changes, so the unmirrored circle below
    // serves as reference.
    const Path b = circle(10, 0, 20).transformed(Matrix4::aboutPivot(Matrix4::scaling(-1, 1), 10, 0));
    const Path u = PathOps::combine(a, b, PathOp::Union);
    const Path ref = PathOps::combine(a, circle(10, 0, 20), PathOp::Union);
    EXPECT_NEAR(PathOps::area(u), PathOps::area(ref), 0.5);
}

TEST(PathOps, NonFiniteInputThrows) {
    const Path good = rect(0, 0, 10, 10);
    const Path nan = Path().moveTo(0, 0).lineTo(std::nanf(""), 5).lineTo(5, 5).close();
    // The points are finite here and only the conic weight is not, so a check of coordinates alone
    // would miss it.
    const Path inf = Path().moveTo(0, 0).conicTo(5, 5, 10, 0, INFINITY).close();
    for (PathOp op : {PathOp::Union, PathOp::Intersect, PathOp::Xor, PathOp::Difference, PathOp::ReverseDifference}) {
        // The bad path is the second operand here and the first below, so both positions are
        // covered for each operation.
        EXPECT_THROW(PathOps::combine(good, nan, op), PathOpsError);
        EXPECT_THROW(PathOps::combine(inf, good, op), PathOpsError);
    }
    EXPECT_THROW(PathOps::simplify(nan), PathOpsError);
}

TEST(PathOps, HasAnyContour) {
    struct Row {
        const char* name;
        Path p;
        bool expected;
    };
    // A contour needs length, not area: a single open line counts, while moves and a line back to
    // its own start do not. The checks for empty results elsewhere rely on this.
    const std::vector<Row> rows = {
        {"empty", Path(), false},
        {"lone moves", Path().moveTo(1, 1).close().moveTo(2, 2), false},
        {"zero-length line", Path().moveTo(1, 1).lineTo(1, 1), false},
        {"line", Path().moveTo(1, 1).lineTo(2, 1), true},
        {"rect", rect(0, 0, 1, 1), true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(PathOps::hasAnyContour(r.p), r.expected);
    }
}

TEST(PathOps, CurveAndPolygonEnginesAgreeOnMixedShapes) {
    // A rounded rectangle, an oval and a cubic blob, shifted against each other.
    Path blob;
    blob.moveTo(0, 0).cubicTo(40, -30, 80, 30, 60, 60).quadTo(20, 80, 0, 0).close();
    const std::vector<Path> shapes = {Path().addRRect(QRectF(0, 0, 60, 40), 10, 10),
                                      Path().addOval(QRectF(20, 10, 70, 50)), blob};
    for (size_t i = 0; i < shapes.size(); ++i)
        for (size_t j = 0; j < shapes.size(); ++j) {
            // Both orders of a pair are run, since the two differences depend on which operand
            // comes first.
            if (i == j) continue;
            for (PathOp op : {PathOp::Union, PathOp::Intersect, PathOp::Xor, PathOp::Difference, PathOp::ReverseDifference}) {
                SCOPED_TRACE(testing::Message() << i << " " << j << " op " << int(op));
                const double curves = PathOps::area(PathOps::combine(shapes[i], shapes[j], op));
                const double polys = PathOps::area(PathOps::combine(shapes[i], shapes[j], op, PathOps::Engine::Polygons));
                EXPECT_NEAR(curves, polys, std::max(1.0, polys * 5e-3));
            }
        }
}

}  // namespace

namespace {

// Largest distance from points along `result` to the nearest outline of the operands.
double offOutline(const Path& result, const std::vector<Path>& operands) {
    // The operands' outlines as short chords, pooled, because a result may follow either operand
    // at any point.
    std::vector<std::pair<QPointF, QPointF>> edges;
    for (const Path& op : operands) {
        const PathMeasure m(op, true);
        for (const ContourMeasure& c : m.contours()) {
            PathPoint prev, p;
            c.getPosTan(0, &prev, nullptr);
            // Chord k joins the positions (k - 1)/3000 and k/3000 of the way along the contour, so
            // the chords stay close to the curve and their error is small beside the distances
            // compared.
            for (int k = 1; k <= 3000; ++k) {
                c.getPosTan(c.length() * k / 3000.0, &p, nullptr);
                edges.push_back({QPointF(prev.x, prev.y), QPointF(p.x, p.y)});
                prev = p;
            }
        }
    }
    double worst = 0;
    const PathMeasure measure(result, true);
    for (const ContourMeasure& c : measure.contours())
        for (int k = 0; k < 200; ++k) {
            PathPoint p;
            c.getPosTan(c.length() * k / 200.0, &p, nullptr);
            // If the operands had no edges this start value would survive and fail the caller's
            // limit; an empty result, with no points to sample, gives 0.
            double best = 1e9;
            for (const auto& [a, b] : edges) {
                const QPointF ab = b - a, ap = QPointF(p.x, p.y) - a;
                const double len2 = QPointF::dotProduct(ab, ab);
                // Position of the nearest point along the chord, held to its ends: for a chord
                // from (0, 0) to (10, 0) and a point (13, 4), 1.3 becomes 1 and the distance is 5.
                // The length test avoids dividing by zero on a chord whose ends coincide.
                const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(ap, ab) / len2, 0.0, 1.0) : 0.0;
                const QPointF d = ap - ab * t;
                best = std::min(best, std::hypot(d.x(), d.y()));
            }
            // The measure runs one way, from the result to the operands. The reverse would fail on
            // correct answers, since an operation drops parts of the outlines.
            worst = std::max(worst, best);
        }
    return worst;
}

TEST(PathOps, PolygonResultsGetTheirCurvesBack) {
    // Shapes the curve engine cannot take (a shared straight edge) and ones it can.
    Path blob;
    blob.moveTo(0, 0).cubicTo(40, -30, 80, 30, 60, 60).quadTo(20, 80, 0, 0).close();
    struct Row {
        const char* name;
        Path a, b;
    };
    // In the first row the shapes share the top edge from x = 10, where the rounded corner ends,
    // to x = 15.
    const std::vector<Row> rows = {
        {"rounded rect and a rect on its top edge", Path().addRRect(QRectF(0, 0, 60, 40), 10, 10), rect(5, 0, 10, 10)},
        {"oval and rounded rect", Path().addOval(QRectF(20, 10, 70, 50)), Path().addRRect(QRectF(0, 0, 60, 40), 10, 10)},
        {"cubic blob and oval", blob, Path().addOval(QRectF(20, 10, 70, 50))},
        {"mirrored oval (runs the other way)", Path().addOval(QRectF(0, 0, 50, 30)).transformed(Matrix4::scaling(-1, 1)),
         Path().addOval(QRectF(-30, 10, 50, 30))},
    };
    for (const Row& r : rows) {
        for (PathOp op : {PathOp::Union, PathOp::Intersect, PathOp::Xor, PathOp::Difference, PathOp::ReverseDifference}) {
            SCOPED_TRACE(testing::Message() << r.name << " op " << int(op));
            const Path poly = PathOps::combine(r.a, r.b, op, PathOps::Engine::Polygons);
            const Path automatic = PathOps::combine(r.a, r.b, op);
            EXPECT_NEAR(PathOps::area(poly), PathOps::area(automatic), std::max(0.5, PathOps::area(poly) * 1e-3));
            // An empty answer has no curves to count or outline to follow; its area has been
            // compared by now.
            if (!PathOps::hasAnyContour(poly)) continue;
            EXPECT_GT(curveCount(poly), 0);
            EXPECT_LT(poly.verbs().size(), 40u);
            // Curves fitted loosely through the polygon's points could pass the area check, so
            // they must also lie on the operands' outlines.
            EXPECT_LT(offOutline(poly, {r.a, r.b}), 0.05);
        }
    }
}

TEST(PathOps, LargeOperandsKeepCurves) {
    // Two rings of 4,000 cubic segments each.
    auto ring = [](double cx, int waves) {
        Path p;
        const int n = 4000;
        auto at = [&](int i) {
            const double t = 2 * std::numbers::pi * i / n, r = 100 + 4 * std::sin(waves * t);
            return PathPoint{float(cx + r * std::cos(t)), float(r * std::sin(t))};
        };
        p.moveTo(at(0));
        for (int i = 1; i <= n; ++i) {
            // The index wraps at n, so the last segment ends on exactly the floats the ring
            // started from and closing adds no tiny edge.
            const PathPoint a = at(i - 1), b = at(i % n);
            const float dx = (b.x - a.x) / 3, dy = (b.y - a.y) / 3;
            // The controls sit at thirds of the chord, both moved to the same side by a fifteenth
            // of its length, so the segment bulges by a twentieth. Without that shift each cubic
            // would trace a straight line.
            p.cubicTo(a.x + dx - dy * 0.2f, a.y + dy + dx * 0.2f, b.x - dx - dy * 0.2f, b.y - dy + dx * 0.2f, b.x, b.y);
        }
        return p.close();
    };
    const Path a = ring(0, 37), b = ring(30, 41);
    const Path r = PathOps::combine(a, b, PathOp::Intersect);
    // Ignoring the waves, two circles of radius 100 with centres 30 apart each keep about 163
    // degrees of outline, some 1,800 of 4,000 segments, so about 3,600 curves are expected in all.
    EXPECT_GT(curveCount(r), 3000);
    EXPECT_LT(r.verbs().size(), 8000u);
    EXPECT_NEAR(PathOps::area(r), PathOps::area(PathOps::combine(a, b, PathOp::Intersect, PathOps::Engine::Curves)), 5.0);
}

TEST(PathOps, NoResultContourTouchesItself) {
    // Xor of two overlapping squares: two L shapes meeting at two corners.
    const Path r = PathOps::combine(rect(0, 0, 10, 10), rect(5, 5, 10, 10), PathOp::Xor);
    EXPECT_NEAR(PathOps::area(r), 150, 1e-6);
    int contour = -1;
    std::vector<std::vector<PathPoint>> pts;
    for (const PathSegment& s : r.segments()) {
        if (s.verb == PathVerb::Move) {
            ++contour;
            pts.emplace_back();
        }
        // Collects where each segment ends. The Move enters the start once, and Close is left out
        // so that the return to it does not look like a second visit.
        if (s.verb != PathVerb::Close) pts.back().push_back(s.points[s.pointCount() - 1]);
    }
    for (auto& c : pts) {
        // Sorting by x, then y, brings equal points together, so adjacent_find sees a vertex
        // visited twice at any distance along the contour. The corners (10, 5) and (5, 10) may
        // appear in both contours, as each list is searched alone.
        std::sort(c.begin(), c.end(), [](PathPoint a, PathPoint b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
        EXPECT_EQ(std::adjacent_find(c.begin(), c.end()), c.end());
    }
}

}  // namespace

namespace {

TEST(PathOps, WorksAtExtremeScales) {
    for (double scale : {1e-4, 1.0, 1e6, 1e15}) {
        SCOPED_TRACE(scale);
        const Matrix4 m = Matrix4::scaling(scale, scale);
        // Scaling the finished circles also scales the distance between them, so the overlap keeps
        // its shape and its area grows with the square of the scale.
        const Path a = circle(0, 0, 50).transformed(m), b = circle(60, 0, 50).transformed(m);
        const Path r = PathOps::combine(a, b, PathOp::Intersect);
        ASSERT_TRUE(r.isFinite());
        EXPECT_GT(curveCount(r), 0);
        const double lens = 2 * 2500 * std::acos(0.6) - 30 * std::sqrt(10000.0 - 3600.0);
        // Dividing by the squared scale brings each area back to about 2236.5, so one relative
        // tolerance serves areas from about 2e-5 to 2e33.
        EXPECT_NEAR(PathOps::area(r) / (scale * scale), lens, lens * 5e-3);
    }
}

}  // namespace
