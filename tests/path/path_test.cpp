/*
 * Checks Path from building to measuring, together with the Matrix4 that transforms it. Paths are
 * built with chained calls, read back as segments() and rebuilt with Path::fromSegments. That
 * rebuild also serves as the reference for kept state: a freshly built path has not been measured
 * yet, so its bounds show whether an edited one still returns old ones. Further tests cover
 * transforms, inside tests under both fill rules, conversion to and from QPainterPath, and
 * non-finite input.
 */
#include "platform/matrix4.h"
#include "platform/path/path.h"

#include <QPainterPath>
#include <cmath>
#include <functional>
#include <thread>
#include <gtest/gtest.h>
#include <numbers>

namespace {

// The square root of one half, which is cos 45 degrees: a conic with this weight and a
// right-angled, symmetric control point is an exact quarter circle.
constexpr float kW = 0.70710678118654752f;

// Takes the four edges, not x, y, width and height as the QRectF constructor does, so callers pass
// right() and bottom(). For QRectF(1, 2, 3, 4) the expected edges are 1, 2, 4 and 6.
void expectRect(const QRectF& r, double l, double t, double rt, double b, double eps = 1e-4) {
    EXPECT_NEAR(r.left(), l, eps);
    EXPECT_NEAR(r.top(), t, eps);
    EXPECT_NEAR(r.right(), rt, eps);
    EXPECT_NEAR(r.bottom(), b, eps);
}

TEST(Path, IterationYieldsVerbsStartPointsAndWeights) {
    Path p;
    p.moveTo(1, 2).lineTo(3, 4).quadTo(5, 6, 7, 8).conicTo(9, 10, 11, 12, 0.5f).cubicTo(13, 14, 15, 16, 17, 18).close();
    const auto segs = p.segments();
    ASSERT_EQ(segs.size(), 6u);
    struct Row {
        PathVerb verb;
        std::vector<PathPoint> pts;
        float weight;
    };
    // A drawing segment repeats the end of the one before as points[0], so it can be used without
    // tracking a current point. Close holds the closing edge, from the last point (17, 18) back to
    // the start (1, 2). Weight is 1 except on the conic.
    const std::vector<Row> expected = {
        {PathVerb::Move, {{1, 2}}, 1},
        {PathVerb::Line, {{1, 2}, {3, 4}}, 1},
        {PathVerb::Quad, {{3, 4}, {5, 6}, {7, 8}}, 1},
        {PathVerb::Conic, {{7, 8}, {9, 10}, {11, 12}}, 0.5f},
        {PathVerb::Cubic, {{11, 12}, {13, 14}, {15, 16}, {17, 18}}, 1},
        {PathVerb::Close, {{17, 18}, {1, 2}}, 1},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(segs[i].verb, expected[i].verb);
        ASSERT_EQ(segs[i].pointCount(), int(expected[i].pts.size()));
        for (size_t k = 0; k < expected[i].pts.size(); ++k) EXPECT_EQ(segs[i].points[k], expected[i].pts[k]);
        EXPECT_EQ(segs[i].weight, expected[i].weight);
    }
}

TEST(Path, ContoursStartWhereExpected) {
    Path p;
    p.lineTo(5, 5);  // no move: starts at the origin
    p.close();
    p.lineTo(7, 0);  // after close: starts at the closed contour's start
    p.moveTo(1, 1).moveTo(2, 2).lineTo(3, 3);  // a second move replaces the first
    const auto segs = p.segments();
    // Seven segments: Move, Line and Close; an implied Move and its Line to (7, 0); then the Move
    // to (2, 2) and its Line. The Move to (1, 1) leaves nothing behind, so the contour count is
    // three.
    ASSERT_EQ(segs.size(), 7u);
    EXPECT_EQ(segs[0].verb, PathVerb::Move);
    EXPECT_EQ(segs[0].points[0], (PathPoint{0, 0}));
    EXPECT_EQ(segs[3].verb, PathVerb::Move);
    EXPECT_EQ(segs[3].points[0], (PathPoint{0, 0}));
    EXPECT_EQ(segs[5].points[0], (PathPoint{2, 2}));
    EXPECT_EQ(p.contourCount(), 3);
    EXPECT_FALSE(p.isLastContourClosed());
}

TEST(Path, RebuildingACircleOfConicsKeepsWeightsAfterAnEdit) {
    Path circle;
    circle.addOval(QRectF(0, 0, 100, 100));
    auto segs = circle.segments();
    ASSERT_EQ(std::count_if(segs.begin(), segs.end(), [](auto& s) { return s.verb == PathVerb::Conic; }), 4);
    EXPECT_EQ(Path::fromSegments(segs), circle);
    // Drag one on-curve point: the next segment's start follows, weights stay.
    segs[1].points[2] = {50, 120};
    // The end of segment 1 and the start of segment 2 are one point held twice, so both copies
    // change.
    segs[2].points[0] = {50, 120};
    const Path edited = Path::fromSegments(segs, PathFillType::EvenOdd);
    EXPECT_EQ(edited.fillType(), PathFillType::EvenOdd);
    for (const auto& s : edited.segments())
        if (s.verb == PathVerb::Conic) {
            EXPECT_FLOAT_EQ(s.weight, kW);
        }
    EXPECT_EQ(edited.segments()[2].points[0], (PathPoint{50, 120}));
    // Rebuilding without the last segment drops only that one.
    segs.pop_back();
    EXPECT_EQ(Path::fromSegments(segs).verbs().size(), circle.verbs().size() - 1);
}

TEST(Path, AppendSegmentIgnoresItsFirstPoint) {
    Path p;
    p.moveTo(0, 0);
    PathSegment s;
    s.verb = PathVerb::Line;
    // A value far from the path's current point (0, 0), so it would show in the result if the
    // segment's own start were used.
    s.points[0] = {99, 99};
    s.points[1] = {10, 0};
    p.appendSegment(s);
    EXPECT_EQ(p.segments()[1].points[0], (PathPoint{0, 0}));
    EXPECT_EQ(p.segments()[1].points[1], (PathPoint{10, 0}));
}

TEST(Path, Builders) {
    struct Row {
        const char* name;
        Path path;
        std::vector<PathVerb> verbs;
        QRectF tight;
    };
    using V = PathVerb;
    // Close draws the last edge of the rect, so four sides need just three Lines. The rounded rect
    // alternates four Lines with four corner Conics, and with zero radii it takes the plain rect
    // form. An empty polyline adds no Move, which leaves the path empty.
    std::vector<Row> rows = {
        {"rect", Path().addRect(QRectF(1, 2, 3, 4)), {V::Move, V::Line, V::Line, V::Line, V::Close}, QRectF(1, 2, 3, 4)},
        {"oval", Path().addOval(QRectF(0, 0, 20, 10)), {V::Move, V::Conic, V::Conic, V::Conic, V::Conic, V::Close}, QRectF(0, 0, 20, 10)},
        {"rrect", Path().addRRect(QRectF(0, 0, 20, 10), 3, 2),
         {V::Move, V::Line, V::Conic, V::Line, V::Conic, V::Line, V::Conic, V::Line, V::Conic, V::Close}, QRectF(0, 0, 20, 10)},
        {"rrect zero radius", Path().addRRect(QRectF(0, 0, 20, 10), 0, 0), {V::Move, V::Line, V::Line, V::Line, V::Close}, QRectF(0, 0, 20, 10)},
        {"polyline", Path().addPolyline({{0, 0}, {5, 5}, {10, 0}}), {V::Move, V::Line, V::Line}, QRectF(0, 0, 10, 5)},
        {"closed polyline", Path().addPolyline({{0, 0}, {5, 5}, {10, 0}}, true), {V::Move, V::Line, V::Line, V::Close}, QRectF(0, 0, 10, 5)},
        {"empty polyline", Path().addPolyline({}), {}, QRectF()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.path.verbs(), r.verbs);
        const QRectF b = r.path.tightBounds();
        expectRect(b, r.tight.left(), r.tight.top(), r.tight.right(), r.tight.bottom());
    }
}

TEST(Path, TightBoundsFindCurveExtrema) {
    struct Row {
        const char* name;
        Path path;
        // control also covers the handles, while tight covers just the curve: the quad row reaches
        // y = 10 by its handle but 5 by its curve.
        QRectF control, tight;
    };
    std::vector<Row> rows = {
        // Quad peak at t = 0.5: y = 0.5 * 10 = 5.
        {"quad", Path().moveTo(0, 0).quadTo(5, 10, 10, 0), QRectF(0, 0, 10, 10), QRectF(0, 0, 10, 5)},
        // Cubic with symmetric handles: peak y = 0.75 * 10.
        {"cubic", Path().moveTo(0, 0).cubicTo(0, 10, 10, 10, 10, 0), QRectF(0, 0, 10, 10), QRectF(0, 0, 10, 7.5)},
        // Quarter-circle conic: exact arc, no overshoot.
        {"conic quarter circle", Path().moveTo(10, 0).conicTo(10, 10, 0, 10, kW), QRectF(0, 0, 10, 10), QRectF(0, 0, 10, 10)},
        // Conic with weight 1 is the quad: the peak is the quad's.
        {"conic weight 1", Path().moveTo(0, 0).conicTo(5, 10, 10, 0, 1.0f), QRectF(0, 0, 10, 10), QRectF(0, 0, 10, 5)},
        // Weight 0.5: symmetric, peak at t = 0.5 with y = 2.5 / 0.75.
        {"conic mid", Path().moveTo(0, 0).conicTo(5, 10, 10, 0, 0.5f), QRectF(0, 0, 10, 10), QRectF(0, 0, 10, 10.0 / 3.0)},
        {"empty", Path(), QRectF(), QRectF()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QRectF c = r.path.controlBounds(), t = r.path.tightBounds();
        expectRect(c, r.control.left(), r.control.top(), r.control.right(), r.control.bottom());
        expectRect(t, r.tight.left(), r.tight.top(), r.tight.right(), r.tight.bottom());
    }
    // A rotated oval's tight bounds are those of the rotated ellipse, not of its control points.
    Path oval;
    oval.addOval(QRectF(-20, -10, 40, 20));
    const Path rotated = oval.transformed(Matrix4::rotationZ(std::numbers::pi / 4));
    // With a = 20, b = 10 and 45 degrees this is sqrt(250), about 15.81. The rotated corner handle
    // (20, 10) reaches 30 / sqrt(2), about 21.21, so bounds taken from handles would fail.
    const double half = std::sqrt((400.0 + 100.0) / 2.0);  // sqrt(a^2 cos^2 + b^2 sin^2)
    expectRect(rotated.tightBounds(), -half, -half, half, half, 1e-3);
}

// Bounds are kept once measured: every change after that must measure them again. The edit stamp
// (what a painter checks instead of every point) must change with every change too.
TEST(Path, TightBoundsAndEditStampFollowEveryChange) {
    struct Row {
        const char* name;
        std::function<void(Path&)> change;
    };
    Path other;
    other.moveTo(-40, 5).cubicTo(-60, 0, -60, 30, -40, 25);
    // Each change has to move the tight bounds as well as the stamp. The first row just replaces
    // the pending Move, so a lone Move point counts towards the bounds.
    const std::vector<Row> rows = {
        {"move replacing the pending start", [](Path& p) { p.moveTo(-70, -80); }},
        {"line", [](Path& p) { p.lineTo(90, -20); }},
        {"quad", [](Path& p) { p.quadTo(60, 90, 70, 70); }},
        {"conic", [](Path& p) { p.conicTo(60, 90, 70, 70, 0.5f); }},
        {"conic of no weight (a line)", [](Path& p) { p.conicTo(60, 90, 70, 70, 0); }},
        {"cubic", [](Path& p) { p.cubicTo(60, 90, 80, 90, 70, 70); }},
        {"rect", [](Path& p) { p.addRect(QRectF(-5, -5, 2, 200)); }},
        {"oval", [](Path& p) { p.addOval(QRectF(100, 100, 20, 10)); }},
        {"path", [&](Path& p) { p.addPath(other); }},
        {"segment", [](Path& p) { p.appendSegment({PathVerb::Line, {{{0, 0}, {-3, 300}}}, 1}); }},
        {"transform", [](Path& p) { p.transform(Matrix4::rotationZ(std::numbers::pi / 5)); }},
        {"offset", [](Path& p) { p.offset(7.5f, -2.25f); }},
        {"reset", [](Path& p) { p.reset(); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Path p;
        p.moveTo(0, 0).quadTo(20, 40, 40, 0).lineTo(30, 10).moveTo(50, 50);  // ends on a pending move
        // Measuring here is what makes the path keep its bounds; without it the later call would
        // measure for the first time and could not return old ones.
        const QRectF before = p.tightBounds();
        const std::uint64_t stamp = p.editStamp();
        EXPECT_EQ(p.editStamp(), stamp);
        r.change(p);
        const QRectF fresh = Path::fromSegments(p.segments(), p.fillType()).tightBounds();
        EXPECT_EQ(p.tightBounds(), fresh);
        // Guards the row itself: if the change left the bounds as they were, old bounds would pass
        // the check above.
        EXPECT_NE(fresh, before);
        EXPECT_NE(p.editStamp(), stamp);
    }
    // A copy keeps them and then goes its own way; a moved-from path measures what it holds.
    Path a;
    a.moveTo(0, 0).cubicTo(0, 10, 10, 10, 10, 0);
    const QRectF aBounds = a.tightBounds();
    const std::uint64_t aStamp = a.editStamp();
    Path b = a;
    EXPECT_EQ(b.tightBounds(), aBounds);
    EXPECT_EQ(b.editStamp(), aStamp);
    // The copy changes and the original must not notice. The cubic peaks at y = 0.75 * 10 = 7.5,
    // so the new corner (50, 50) sets the far edges of b.
    b.lineTo(50, 50);
    EXPECT_EQ(a.tightBounds(), aBounds);
    EXPECT_EQ(a.editStamp(), aStamp);
    EXPECT_NE(b.editStamp(), aStamp);
    EXPECT_EQ(b.tightBounds(), QRectF(QPointF(0, 0), QPointF(50, 50)));
    const std::uint64_t bStamp = b.editStamp();
    Path c = std::move(b);
    EXPECT_EQ(c.tightBounds(), QRectF(QPointF(0, 0), QPointF(50, 50)));
    EXPECT_EQ(c.editStamp(), bStamp);
    // The stamp went with the contents into c, so b needs another one. What b still holds is left
    // open: the next check compares it with its own segments.
    EXPECT_NE(b.editStamp(), bStamp);
    EXPECT_EQ(b.tightBounds(), Path::fromSegments(b.segments()).tightBounds());
    // Two paths built apart never share a stamp, even holding the same.
    EXPECT_NE(Path::fromSegments(a.segments()).editStamp(), Path::fromSegments(a.segments()).editStamp());
}

TEST(Path, TightBoundsMeasuredOnSeveralThreadsAtOnceAgree) {
    Path p;
    for (int i = 0; i < 200; ++i) p.moveTo(float(i), 0).cubicTo(float(i), 10, float(i) + 10, 10, float(i) + 10, float(-i));
    // Measured on a rebuilt copy so that p itself stays unmeasured until the threads start;
    // otherwise they would just read a value already kept.
    const QRectF expected = Path::fromSegments(p.segments()).tightBounds();
    std::vector<QRectF> seen(8);
    std::vector<std::thread> threads;
    for (QRectF& s : seen) threads.emplace_back([&p, &s] { s = p.tightBounds(); });
    for (std::thread& t : threads) t.join();
    for (const QRectF& s : seen) EXPECT_EQ(s, expected);
}

TEST(Path, TransformsFromMatrices) {
    const double pi = std::numbers::pi;
    struct Row {
        const char* name;
        Matrix4 m;
        PathPoint in, out;
    };
    // aboutPivot moves the pivot to the origin, applies the matrix and moves back: (0, 0) becomes
    // (-5, -5), then (5, 5), then (10, 10). In a product the right factor acts first, so (1, 1)
    // scales to (2, 2) and then shifts to (3, 2); translate().scale() builds the same product.
    std::vector<Row> rows = {
        {"identity", Matrix4(), {3, 4}, {3, 4}},
        {"translate", Matrix4::translation(10, -5), {3, 4}, {13, -1}},
        {"non-uniform scale", Matrix4::scaling(2, 3), {3, 4}, {6, 12}},
        {"negative scale (mirror)", Matrix4::scaling(-1, 1), {3, 4}, {-3, 4}},
        {"rotate 90", Matrix4::rotationZ(pi / 2), {1, 0}, {0, 1}},
        {"pivot rotate 180 about (5,5)", Matrix4::aboutPivot(Matrix4::rotationZ(pi), 5, 5), {0, 0}, {10, 10}},
        {"pivot scale 2 about (1,1)", Matrix4::aboutPivot(Matrix4::scaling(2, 2), 1, 1), {2, 2}, {3, 3}},
        {"scale then translate (column vectors)", Matrix4::translation(1, 0) * Matrix4::scaling(2, 2), {1, 1}, {3, 2}},
        {"chained post-multiplication", Matrix4().translate(1, 0).scale(2, 2), {1, 1}, {3, 2}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Path p;
        // Start, handle and end sit on the same input point, so one expected value fits the three
        // results. The weight must come through unchanged.
        p.moveTo(r.in).conicTo(r.in, r.in, 0.3f);
        const Path t = p.transformed(r.m);
        for (const PathPoint& q : t.points()) {
            EXPECT_NEAR(q.x, r.out.x, 1e-5);
            EXPECT_NEAR(q.y, r.out.y, 1e-5);
        }
        EXPECT_FLOAT_EQ(t.conicWeights()[0], 0.3f);
    }
    // Column-major storage: translation in elements 12 and 13.
    EXPECT_EQ(Matrix4::translation(7, 8)[12], 7);
    // at takes row, then column: row 1, column 3 is element 3 * 4 + 1 = 13.
    EXPECT_EQ(Matrix4::translation(7, 8).at(1, 3), 8);
}

TEST(Matrix4, InverseAndIdentity) {
    const Matrix4 m = Matrix4::aboutPivot(Matrix4::rotationZ(0.3) * Matrix4::scaling(2, -3), 4, 5);
    const auto inv = m.inverted();
    ASSERT_TRUE(inv.has_value());
    const Matrix4 prod = m * *inv;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(prod[i], Matrix4()[i], 1e-12);
    EXPECT_TRUE(Matrix4().isIdentity());
    EXPECT_FALSE(m.isIdentity());
    EXPECT_FALSE(Matrix4::scaling(0, 1).inverted().has_value());
    EXPECT_NEAR(Matrix4::scaling(2, -3).determinant(), -6, 1e-12);
    std::array<double, 16> nan{};
    // NaN compares unequal to everything, so a determinant test of the form det == 0 would let
    // this matrix through.
    nan.fill(std::nan(""));
    EXPECT_FALSE(Matrix4(nan).inverted().has_value());
}

TEST(Path, ContainmentUnderBothFillRules) {
    // Two nested rectangles drawn the same way round: non-zero fills the hole, even-odd does not.
    Path nested;
    nested.addRect(QRectF(0, 0, 100, 100)).addRect(QRectF(25, 25, 50, 50));
    Path circle;
    circle.addOval(QRectF(0, 0, 100, 100));
    struct Row {
        const char* name;
        const Path* path;
        double x, y;
        bool nonZero, evenOdd;
    };
    // The centre of the nested rects has winding number 2: not zero, but even. A point on the edge
    // counts as inside. The arc point lies 49.9 from the centre of a circle of radius 50, while
    // (2, 2) lies 48 * sqrt(2), about 67.9, away and is inside just the box.
    const std::vector<Row> rows = {
        {"ring inside hole", &nested, 50, 50, true, false},
        {"ring body", &nested, 10, 10, true, true},
        {"ring outside", &nested, 150, 50, false, false},
        {"on the outer edge", &nested, 0, 50, true, true},
        {"circle centre", &circle, 50, 50, true, true},
        {"circle just inside the arc", &circle, 50 + 49.9 * std::cos(0.7), 50 + 49.9 * std::sin(0.7), true, true},
        {"circle corner of its box", &circle, 2, 2, false, false},
        {"NaN point", &circle, std::nan(""), 50, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.path->contains(r.x, r.y, PathFillType::NonZero), r.nonZero);
        EXPECT_EQ(r.path->contains(r.x, r.y, PathFillType::EvenOdd), r.evenOdd);
    }
    // The path's own rule applies when contains gets no fill type; the calls above pass one and so
    // override it.
    Path eo = nested;
    eo.setFillType(PathFillType::EvenOdd);
    EXPECT_FALSE(eo.contains(50, 50));
    EXPECT_TRUE(nested.contains(50, 50));
    // An open contour is filled as if closed.
    EXPECT_TRUE(Path().addPolyline({{0, 0}, {10, 0}, {10, 10}}).contains(8, 2));
}

TEST(Path, PainterPathConversion) {
    Path p;
    p.addOval(QRectF(0, 0, 100, 100));
    p.setFillType(PathFillType::EvenOdd);
    const QPainterPath q = p.toPainterPath();
    EXPECT_EQ(q.fillRule(), Qt::OddEvenFill);
    // Conics become quads (stored by Qt as cubics) that stay on the circle.
    const QRectF b = q.boundingRect();
    expectRect(b, 0, 0, 100, 100, 0.05);
    // Dividing by 6.3 keeps the argument within the 0 to 1 that pointAtPercent accepts: a ends
    // near 6.2, giving about 0.98.
    for (double a = 0; a < 6.28; a += 0.1) {
        const QPointF on = q.pointAtPercent(a / 6.3);
        EXPECT_NEAR(std::hypot(on.x() - 50, on.y() - 50), 50, 0.25);
    }
    EXPECT_TRUE(q.contains(QPointF(50, 50)));
    EXPECT_FALSE(q.contains(QPointF(3, 3)));
    const Path back = Path::fromPainterPath(q);
    EXPECT_EQ(back.fillType(), PathFillType::EvenOdd);
    expectRect(back.tightBounds(), 0, 0, 100, 100, 0.05);
}

TEST(Path, Finiteness) {
    EXPECT_TRUE(Path().addOval(QRectF(0, 0, 1, 1)).isFinite());
    EXPECT_FALSE(Path().moveTo(0, 0).lineTo(std::nanf(""), 1).isFinite());
    // The points here are finite; the weight alone must make the path non-finite.
    EXPECT_FALSE(Path().moveTo(0, 0).conicTo(1, 1, 2, 0, INFINITY).isFinite());
    EXPECT_FALSE(Path().moveTo(0, 0).conicTo(1, 1, 2, 0, std::nanf("")).isFinite());
    // Zero or negative weights give the chord.
    EXPECT_EQ(Path().moveTo(0, 0).conicTo(1, 1, 2, 0, 0.0f).verbs(), (std::vector<PathVerb>{PathVerb::Move, PathVerb::Line}));
    // The chord drops the handle (1, 1), so the last point is the end (2, 0).
    EXPECT_EQ(Path().moveTo(0, 0).conicTo(1, 1, 2, 0, -3.0f).points().back(), (PathPoint{2, 0}));
}

}  // namespace
