// Booleans on inputs real designs produce: the same circle drawn two ways, a hole redrawn from
// another start point, a copy rotated by a hair, long jagged outlines, a self-crossing figure eight,
// a wedge touching itself. Areas are checked against a scanline integration of the operands done
// here, and every result against crossings and self-touching.
#include "platform/matrix4.h"
#include "platform/path/path_ops.h"
#include "platform/path/path_svg.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <random>

namespace {

struct P {
    double x, y;
};

// The test's own flattening: every curve in `steps` equal parameter steps, from the curve formulas.
std::vector<std::vector<P>> polylines(const Path& path, int steps = 512) {
    std::vector<std::vector<P>> out;
    for (const PathSegment& s : path.iter()) {
        const auto pt = [&](int i) { return P{s.points[i].x, s.points[i].y}; };
        if (s.verb == PathVerb::Move) {
            out.push_back({pt(0)});
            continue;
        }
        if (s.verb == PathVerb::Close || out.empty()) continue;
        if (s.verb == PathVerb::Line) {
            out.back().push_back(pt(1));
            continue;
        }
        for (int k = 1; k <= steps; ++k) {
            const double t = double(k) / steps, u = 1 - t;
            if (s.verb == PathVerb::Quad) {
                out.back().push_back({u * u * pt(0).x + 2 * u * t * pt(1).x + t * t * pt(2).x,
                                      u * u * pt(0).y + 2 * u * t * pt(1).y + t * t * pt(2).y});
            } else if (s.verb == PathVerb::Conic) {
                const double w = s.weight, d = u * u + 2 * w * u * t + t * t;
                out.back().push_back({(u * u * pt(0).x + 2 * w * u * t * pt(1).x + t * t * pt(2).x) / d,
                                      (u * u * pt(0).y + 2 * w * u * t * pt(1).y + t * t * pt(2).y) / d});
            } else {
                out.back().push_back({u * u * u * pt(0).x + 3 * u * u * t * pt(1).x + 3 * u * t * t * pt(2).x + t * t * t * pt(3).x,
                                      u * u * u * pt(0).y + 3 * u * u * t * pt(1).y + 3 * u * t * t * pt(2).y + t * t * t * pt(3).y});
            }
        }
    }
    return out;
}

// Signed shoelace area of the contours together.
double shoelace(const Path& path) {
    double a = 0;
    for (const auto& c : polylines(path, 4096))
        for (size_t i = 0; i < c.size(); ++i) {
            const P p = c[i], q = c[(i + 1) % c.size()];
            a += p.x * q.y - q.x * p.y;
        }
    return a / 2;
}

// Area of `a op b` by integrating, scanline by scanline, the lengths where the op holds.
double scanArea(const Path& a, const Path& b, PathOp op, int lines = 6000) {
    struct Edge {
        P p, q;
    };
    const QRectF box = a.controlBounds().united(b.controlBounds());
    const double y0 = box.top(), dy = box.height() / lines;
    // Edges of each operand bucketed by the scanlines they cross.
    auto bucket = [&](const Path& p) {
        std::vector<std::vector<Edge>> rows(static_cast<size_t>(lines));
        for (const auto& c : polylines(p))
            for (size_t i = 0; i < c.size(); ++i) {
                const P s = c[i], e = c[(i + 1) % c.size()];
                const double lo = std::min(s.y, e.y), hi = std::max(s.y, e.y);
                const int first = std::max(0, int(std::ceil((lo - y0) / dy - 0.5)));
                const int last = std::min(lines - 1, int(std::floor((hi - y0) / dy - 0.5)));
                for (int r = first; r <= last; ++r) rows[size_t(r)].push_back({s, e});
            }
        return rows;
    };
    const auto ra = bucket(a), rb = bucket(b);
    auto inside = [](int w, PathFillType f) { return f == PathFillType::EvenOdd ? (w & 1) != 0 : w != 0; };
    double total = 0;
    std::vector<std::pair<double, std::pair<int, int>>> xs;  // x, (operand, winding step)
    for (int r = 0; r < lines; ++r) {
        const double y = y0 + (r + 0.5) * dy;
        xs.clear();
        for (int k = 0; k < 2; ++k)
            for (const Edge& e : (k == 0 ? ra : rb)[size_t(r)]) {
                const bool up = e.p.y < e.q.y;
                const double lo = up ? e.p.y : e.q.y, hi = up ? e.q.y : e.p.y;
                if (y < lo || y >= hi) continue;
                const double x = e.p.x + (y - e.p.y) * (e.q.x - e.p.x) / (e.q.y - e.p.y);
                xs.push_back({x, {k, up ? 1 : -1}});
            }
        std::sort(xs.begin(), xs.end());
        int wa = 0, wb = 0;
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            (xs[i].second.first == 0 ? wa : wb) += xs[i].second.second;
            const bool ia = inside(wa, a.fillType()), ib = inside(wb, b.fillType());
            bool in = false;
            switch (op) {
            case PathOp::Union: in = ia || ib; break;
            case PathOp::Intersect: in = ia && ib; break;
            case PathOp::Xor: in = ia != ib; break;
            case PathOp::Difference: in = ia && !ib; break;
            case PathOp::ReverseDifference: in = ib && !ia; break;
            }
            if (in) total += xs[i + 1].first - xs[i].first;
        }
    }
    return total * dy;
}

// Problems of a result's outline: edges of any two contours that cross, and contours that meet
// themselves (a vertex repeated, or lying on a non-adjacent edge of its own contour).
std::string outlineFaults(const Path& r) {
    struct Edge {
        P p, q;
        int contour;
        size_t index, count;
    };
    std::vector<Edge> edges;
    int ci = 0;
    for (const auto& c : polylines(r, 64)) {
        std::vector<P> pts;
        for (const P& p : c)
            if (pts.empty() || p.x != pts.back().x || p.y != pts.back().y) pts.push_back(p);
        if (pts.size() > 1 && pts.front().x == pts.back().x && pts.front().y == pts.back().y) pts.pop_back();
        for (size_t i = 0; i < pts.size(); ++i) edges.push_back({pts[i], pts[(i + 1) % pts.size()], ci, i, pts.size()});
        ++ci;
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return std::min(a.p.x, a.q.x) < std::min(b.p.x, b.q.x); });
    auto orient = [](P a, P b, P c) {
        const double v = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        return v > 0 ? 1 : (v < 0 ? -1 : 0);
    };
    auto onSegment = [&](P a, P b, P c) {  // c on segment ab
        return orient(a, b, c) == 0 && std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) &&
               std::min(a.y, b.y) <= c.y && c.y <= std::max(a.y, b.y);
    };
    int crossings = 0, touches = 0;
    for (size_t i = 0; i < edges.size(); ++i) {
        const Edge& e = edges[i];
        const double maxX = std::max(e.p.x, e.q.x);
        for (size_t j = i + 1; j < edges.size() && std::min(edges[j].p.x, edges[j].q.x) <= maxX; ++j) {
            const Edge& f = edges[j];
            const int o1 = orient(e.p, e.q, f.p), o2 = orient(e.p, e.q, f.q), o3 = orient(f.p, f.q, e.p), o4 = orient(f.p, f.q, e.q);
            if (o1 * o2 < 0 && o3 * o4 < 0) {
                ++crossings;
                continue;
            }
            if (e.contour != f.contour) continue;
            const size_t d = e.index > f.index ? e.index - f.index : f.index - e.index;
            if (d <= 1 || d + 1 == e.count) continue;  // neighbours share an end point
            if (onSegment(e.p, e.q, f.p) || onSegment(e.p, e.q, f.q) || onSegment(f.p, f.q, e.p) || onSegment(f.p, f.q, e.q))
                ++touches;
        }
    }
    if (!crossings && !touches) return {};
    return std::to_string(crossings) + " crossings, " + std::to_string(touches) + " self-touches";
}

Path fourCubicCircle(double cx, double cy, double r, int startQuarter = 0) {
    const double k = 0.5522847498 * r;
    Path p;
    // Quarter points counter-clockwise on screen (y down): right, top, left, bottom.
    const P q[4] = {{cx + r, cy}, {cx, cy - r}, {cx - r, cy}, {cx, cy + r}};
    const P t[4] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};  // direction of travel at each quarter point
    p.moveTo(float(q[startQuarter].x), float(q[startQuarter].y));
    for (int i = 0; i < 4; ++i) {
        const int a = (startQuarter + i) % 4, b = (a + 1) % 4;
        p.cubicTo(float(q[a].x + t[a].x * k), float(q[a].y + t[a].y * k), float(q[b].x - t[b].x * k),
                  float(q[b].y - t[b].y * k), float(q[b].x), float(q[b].y));
    }
    return p.close();
}

// A circle as an imported file draws it: two half arcs, starting on the left.
Path arcCircle(double cx, double cy, double r, bool clockwise = false) {
    const QString d = QStringLiteral("M%1 %2 A%3 %3 0 1 %5 %4 %2 A%3 %3 0 1 %5 %1 %2Z")
                          .arg(cx - r)
                          .arg(cy)
                          .arg(r)
                          .arg(cx + r)
                          .arg(clockwise ? 1 : 0);
    return PathSvg::fromPathData(d);
}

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

// The facility's area of a result, checked against the shoelace formula over the test's own fine
// flattening of that result (holes run against their outlines, so the signed sum is the area).
double checkedArea(const Path& r) {
    const double a = PathOps::area(r);
    const QRectF b = r.controlBounds();
    EXPECT_NEAR(std::fabs(shoelace(r)), a, 1e-6 * b.width() * b.height() + 1e-12) << "against the test's own flattening";
    return a;
}

const PathOp kOps[] = {PathOp::Union, PathOp::Intersect, PathOp::Xor, PathOp::Difference, PathOp::ReverseDifference};

double boundsArea(const Path& a, const Path& b) {
    const QRectF box = a.controlBounds().united(b.controlBounds());
    return box.width() * box.height();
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
