// Booleans on inputs real designs produce: the same circle drawn two ways, a hole redrawn from
// another start point, a copy rotated by a hair, long jagged outlines, a self-crossing figure eight,
// a wedge touching itself. Areas are checked against a scanline integration of the operands done
// here, and every result against crossings and self-touching.
#include "platform/matrix4.h"
#include "platform/path/path_ops.h"
#include "platform/path/path_svg.h"
#include "support/boolean_checks.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <random>

using namespace boolean_checks;

namespace {

// A star-shaped outline of `n` vertices whose radius jumps at random between r - amp and r.
Path jagged(int n, double cx, double cy, double r, double amp, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jump(r - amp, r);
    std::vector<PathPoint> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n, rr = jump(rng);
        pts.push_back({float(cx + rr * std::cos(a)), float(cy + rr * std::sin(a))});
    }
    return Path().addPolyline(pts, true);
}

// A figure eight of cubics: one contour through its centre twice.
Path cubicFigureEight(double cx, double cy, double w, double h) {
    Path p;
    p.moveTo(float(cx), float(cy));
    p.cubicTo(float(cx + w * 0.6), float(cy - h), float(cx + w * 1.3), float(cy - h), float(cx + w * 1.3), float(cy));
    p.cubicTo(float(cx + w * 1.3), float(cy + h), float(cx + w * 0.6), float(cy + h), float(cx), float(cy));
    p.cubicTo(float(cx - w * 0.6), float(cy - h), float(cx - w * 1.3), float(cy - h), float(cx - w * 1.3), float(cy));
    p.cubicTo(float(cx - w * 1.3), float(cy + h), float(cx - w * 0.6), float(cy + h), float(cx), float(cy));
    return p.close();
}

}  // namespace

TEST(PathOpsPrecision, AreaIsExactForLinesAndCloseForCurves) {
    struct Row {
        const char* name;
        Path path;
    };
    Path ring = Path().addOval(QRectF(0, 0, 100, 100));
    ring.addOval(QRectF(30, 30, 40, 40));  // same turn: a hole only under even-odd
    ring.setFillType(PathFillType::EvenOdd);
    Path quads;
    quads.moveTo(0, 0).quadTo(50, -40, 100, 0).quadTo(140, 50, 100, 100).lineTo(0, 100).close();
    const Row rows[] = {
        {"rect", Path().addRect(QRectF(0.5, 0.25, 33.125, 7.5))},
        {"conic circle", Path().addOval(QRectF(-50, -50, 100, 100))},
        {"cubic circle", fourCubicCircle(3, 4, 50)},
        {"arc circle", arcCircle(10, 10, 40)},
        {"rounded rect", Path().addRRect(QRectF(0, 0, 120, 60), 15, 25)},
        {"quads", quads},
        {"even-odd ring", ring},
        {"jagged", jagged(2000, 0, 0, 100, 10, 7)},
        {"flat conic", Path().moveTo(0, 0).conicTo(50, 80, 100, 0, 0.05f).lineTo(50, -20).close()},
        {"sharp conic", Path().moveTo(0, 0).conicTo(50, 80, 100, 0, 3.0f).lineTo(50, -20).close()},
        {"very sharp conic", Path().moveTo(0, 0).conicTo(50, 80, 100, 0, 40.0f).lineTo(50, -20).close()},
        {"near-parabola conic", Path().moveTo(0, 0).conicTo(50, 80, 100, 0, 0.995f).conicTo(50, -30, 0, 0, 1.01f).close()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QRectF b = r.path.controlBounds();
        double expected = std::fabs(shoelace(r.path));
        if (r.path.fillType() == PathFillType::EvenOdd && r.path.contourCount() == 2) {
            // Both contours run the same way: the hole is taken away, not added.
            Path outer, inner;
            bool second = false;
            for (const PathSegment& s : r.path.iter()) {
                if (s.verb == PathVerb::Move && !outer.isEmpty()) second = true;
                (second ? inner : outer).appendSegment(s);
            }
            expected = std::fabs(shoelace(outer)) - std::fabs(shoelace(inner));
        }
        EXPECT_NEAR(PathOps::area(r.path), expected, 1e-6 * b.width() * b.height());
    }
    // Straight edges: exact.
    EXPECT_DOUBLE_EQ(PathOps::area(Path().addRect(QRectF(0.5, 0.25, 33.125, 7.5))), 33.125 * 7.5);
    // Under non-zero the same-turn ring has no hole.
    ring.setFillType(PathFillType::NonZero);
    EXPECT_NEAR(PathOps::area(ring), 2500 * std::numbers::pi, 1e-6 * 1e4);
    // A self-crossing figure eight covers both lobes.
    const Path eight = cubicFigureEight(0, 0, 40, 30);
    const double lobes = scanArea(eight, Path(), PathOp::Union, 20000);
    EXPECT_NEAR(PathOps::area(eight), lobes, 2e-5 * boundsArea(eight, eight));
}

TEST(PathOpsPrecision, TheSameCircleDrawnTwoWaysIsOneCircle) {
    const double area = 2500 * std::numbers::pi;
    const Path arcs = arcCircle(50, 50, 50);
    const Path truth = Path().addOval(QRectF(0, 0, 100, 100));
    struct Row {
        const char* name;
        Path a, b;
    };
    const Row rows[] = {
        {"arcs vs four cubics", arcs, fourCubicCircle(50, 50, 50)},
        {"true circle vs four cubics from the top", truth, fourCubicCircle(50, 50, 50, 1)},
        {"four cubics vs arcs running the other way", fourCubicCircle(50, 50, 50, 2), arcCircle(50, 50, 50, true)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        for (PathOp op : kOps) {
            SCOPED_TRACE(int(op));
            const Path res = PathOps::combine(r.a, r.b, op);
            const bool whole = op == PathOp::Union || op == PathOp::Intersect;
            if (whole) {
                // The first operand's drawing is kept (four cubics sit up to 2.7e-4 of the radius out).
                EXPECT_NEAR(checkedArea(res), PathOps::area(r.a), 1e-6 * 1e4);
                EXPECT_NEAR(checkedArea(res), area, 5e-4 * area);
                EXPECT_EQ(res.contourCount(), 1);
            } else {
                EXPECT_FALSE(PathOps::hasAnyContour(res)) << PathOps::area(res);
            }
            EXPECT_EQ(outlineFaults(res), "");
        }
    }
}

TEST(PathOpsPrecision, ARingWithARedrawnHole) {
    // Outer circle and an opposite-running hole; the disk is the hole drawn again from another start.
    Path ring = Path().addOval(QRectF(0, 0, 100, 100));
    ring.addPath(fourCubicCircle(50, 50, 20, 0));  // runs against the conic outer circle
    const Path disk = fourCubicCircle(50, 50, 20, 2);
    const double outer = 2500 * std::numbers::pi, hole = std::fabs(shoelace(disk));
    ASSERT_NEAR(PathOps::area(ring), outer - hole, 1e-6 * 1e4);
    struct Row {
        PathOp op;
        double area;
    };
    const Row rows[] = {{PathOp::Intersect, 0}, {PathOp::Union, outer}, {PathOp::Xor, outer},
                        {PathOp::Difference, outer - hole}, {PathOp::ReverseDifference, hole}};
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.op));
        const Path res = PathOps::combine(ring, disk, r.op);
        EXPECT_NEAR(checkedArea(res), r.area, 1e-6 * 1e4);
        EXPECT_NEAR(checkedArea(res), scanArea(ring, disk, r.op), 3e-5 * 1e4);
        EXPECT_LE(res.contourCount(), 2);
        EXPECT_EQ(outlineFaults(res), "");
    }
}

TEST(PathOpsPrecision, ACopyRotatedByAHairIsTheShapeItself) {
    Path shape;
    shape.moveTo(0, -60).cubicTo(30, -60, 70, -30, 50, 0).quadTo(40, 50, 0, 45).conicTo(-50, 45, -50, 0, 0.7f).lineTo(-20, -30).close();
    const Path copy = shape.transformed(Matrix4::aboutPivot(Matrix4::rotationZ(1e-4), 0, 0));
    const double area = PathOps::area(shape);
    for (PathOp op : kOps) {
        SCOPED_TRACE(int(op));
        const Path res = PathOps::combine(shape, copy, op);
        if (op == PathOp::Union || op == PathOp::Intersect) {
            EXPECT_NEAR(checkedArea(res), area, 1e-6 * boundsArea(shape, copy));
            // The true region differs from either operand by less than the rotation sweeps.
            EXPECT_NEAR(checkedArea(res), scanArea(shape, copy, op), 3e-4 * area);
        } else {
            EXPECT_FALSE(PathOps::hasAnyContour(res));
        }
        EXPECT_EQ(outlineFaults(res), "");
    }
}

TEST(PathOpsPrecision, LongJaggedOutlinesGiveCleanResults) {
    const Path a = jagged(12000, 0, 0, 100, 6, 11), b = jagged(12000, 37, 21, 100, 6, 12);
    const double areaA = std::fabs(shoelace(a)), areaB = std::fabs(shoelace(b));
    double results[5];
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(int(kOps[i]));
        const Path res = PathOps::combine(a, b, kOps[i]);
        results[i] = checkedArea(res);
        EXPECT_NEAR(results[i], scanArea(a, b, kOps[i], 4000), 2e-5 * boundsArea(a, b));
        EXPECT_EQ(outlineFaults(res), "");
    }
    // Straight edges: the areas add up exactly (up to the float points of the results).
    const double tol = 1e-6 * boundsArea(a, b);
    EXPECT_NEAR(results[0] + results[1], areaA + areaB, tol);
    EXPECT_NEAR(results[2], results[0] - results[1], tol);
    EXPECT_NEAR(results[3], areaA - results[1], tol);
    EXPECT_NEAR(results[4], areaB - results[1], tol);
}

TEST(PathOpsPrecision, AFigureEightAgainstACircle) {
    const Path eight = cubicFigureEight(0, 0, 40, 30);
    const Path circles[] = {Path().addOval(QRectF(-5, -35, 70, 70)), arcCircle(-20, 10, 25), fourCubicCircle(0, 0, 30)};
    for (const Path& circle : circles) {
        for (PathOp op : kOps) {
            SCOPED_TRACE(int(op));
            const Path res = PathOps::combine(eight, circle, op);
            EXPECT_NEAR(checkedArea(res), scanArea(eight, circle, op, 20000), 2e-5 * boundsArea(eight, circle));
            EXPECT_EQ(outlineFaults(res), "");
        }
        // Also when the figure eight is read under even-odd.
        Path evenOdd = eight;
        evenOdd.setFillType(PathFillType::EvenOdd);
        const Path res = PathOps::combine(evenOdd, circle, PathOp::Union);
        EXPECT_NEAR(checkedArea(res), scanArea(evenOdd, circle, PathOp::Union, 20000), 2e-5 * boundsArea(eight, circle));
        EXPECT_EQ(outlineFaults(res), "");
    }
}

TEST(PathOpsPrecision, AWedgeTouchingItselfIsSplitWhereItTouches) {
    // The tip of the wedge comes back to touch its own long edge, once at a vertex and once
    // mid-edge, closing a loop there.
    const std::vector<std::vector<PathPoint>> wedges = {
        {{0, 0}, {100, 0}, {100, 40}, {50, 0}, {20, 60}},
        {{0, 0}, {100, 0}, {100, 40}, {60, 0.0f}, {20, 60}, {10, 20}},
        {{0, 0}, {100, 0}, {40, 50}, {50, 0}, {60, 50}, {0, 30}},
    };
    for (size_t i = 0; i < wedges.size(); ++i) {
        SCOPED_TRACE(i);
        for (PathFillType fill : {PathFillType::NonZero, PathFillType::EvenOdd}) {
            Path w = Path().addPolyline(wedges[i], true);
            w.setFillType(fill);
            const Path s = PathOps::simplify(w);
            EXPECT_NEAR(checkedArea(s), scanArea(w, Path(), PathOp::Union, 20000), 2e-5 * 1e4);
            EXPECT_EQ(outlineFaults(s), "");
            const Path u = PathOps::combine(w, Path().addOval(QRectF(80, 20, 40, 40)), PathOp::Union);
            EXPECT_EQ(outlineFaults(u), "");
        }
    }
}

TEST(PathOpsPrecision, ThinGapsStayGapsInThePolygonEngine) {
    // Two disks 0.1 apart (a two-thousandth of the operands' size), each engine.
    const Path a = Path().addOval(QRectF(0, 0, 100, 100)), b = Path().addOval(QRectF(100.1, 0, 100, 100));
    for (PathOps::Engine engine : {PathOps::Engine::Auto, PathOps::Engine::Polygons}) {
        const Path u = PathOps::combine(a, b, PathOp::Union, engine);
        EXPECT_EQ(u.contourCount(), 2);
        EXPECT_FALSE(u.contains(100.05, 50));
        EXPECT_NEAR(checkedArea(u), 5000 * std::numbers::pi, 1e-4 * 5000 * std::numbers::pi);
        EXPECT_FALSE(PathOps::hasAnyContour(PathOps::combine(a, b, PathOp::Intersect, engine)));
    }
}

TEST(PathOpsPrecision, CopiesRotatedByMoreThanAHairGiveCleanResults) {
    // Thin slivers between a shape and its slightly rotated copy: curves recovered along the
    // polygon result must not cross near the slivers' tips.
    Path shape;
    shape.moveTo(0, -60).cubicTo(30, -60, 70, -30, 50, 0).quadTo(40, 50, 0, 45).conicTo(-50, 45, -50, 0, 0.7f).lineTo(-20, -30).close();
    const Path shapes[] = {shape, Path().addOval(QRectF(-30, -50, 60, 100)), cubicFigureEight(0, 0, 40, 30)};
    for (size_t i = 0; i < std::size(shapes); ++i)
        for (double angle : {1e-3, 1e-2, 0.3})
            for (double pivot : {0.0, 17.0}) {
                SCOPED_TRACE(testing::Message() << "shape " << i << " angle " << angle << " pivot " << pivot);
                const Path copy = shapes[i].transformed(Matrix4::aboutPivot(Matrix4::rotationZ(float(angle)), float(pivot), 3));
                for (PathOp op : kOps) {
                    SCOPED_TRACE(int(op));
                    const Path res = PathOps::combine(shapes[i], copy, op);
                    EXPECT_NEAR(checkedArea(res), scanArea(shapes[i], copy, op, 8000), 3e-5 * boundsArea(shapes[i], copy));
                    EXPECT_EQ(outlineFaults(res), "");
                }
            }
}
