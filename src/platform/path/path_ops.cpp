#include "platform/path/path_ops.h"

#include "platform/path/path_geometry.h"

#include <2geom/bezier-curve.h>
#include <2geom/intersection-graph.h>
#include <2geom/path.h>
#include <2geom/pathvector.h>
#include <clipper.hpp>

#include <cmath>

using pathgeom::Vec2;

namespace {

thread_local PathOps::Outcome g_lastOutcome = PathOps::Outcome::Trivial;

Vec2 v(PathPoint p) { return {p.x, p.y}; }

bool segmentHasLength(const PathSegment& s) {
    for (int i = 1; i < s.pointCount(); ++i)
        if (s.points[i] != s.points[0]) return true;
    return false;
}

// The two operands share one integer grid and one flattening tolerance.
struct Grid {
    double scale = 1.0;
    double tol = 0.05;
    // How far conics may move when the curve engine gets them as cubics.
    double conicTol = 0.05;
};

Grid gridFor(const Path& a, const Path& b) {
    QRectF box = a.controlBounds().united(b.controlBounds());
    if (a.isEmpty()) box = b.controlBounds();
    if (b.isEmpty()) box = a.controlBounds();
    const double maxAbs = std::max({std::fabs(box.left()), std::fabs(box.right()), std::fabs(box.top()),
                                    std::fabs(box.bottom()), 1e-9});
    Grid g;
    // Largest power of two that keeps coordinates within Clipper's fast 30-bit range.
    int e = 0;
    std::frexp(maxAbs, &e);
    g.scale = std::ldexp(1.0, std::min(30 - e, 60));
    const double size = std::max(box.width(), box.height());
    g.tol = std::min(0.05, std::max(size * 1e-4, 4.0 / g.scale));
    g.conicTol = std::max(g.tol, std::min(0.05, size * 5e-4));
    return g;
}

// ---- Clipper side ----

struct Flat {
    ClipperLib::Paths paths;
    double perimeter = 0;  // in path units
};

void addContour(Flat& out, const std::vector<Vec2>& pts, const Grid& g) {
    if (pts.size() < 2) return;
    ClipperLib::Path poly;
    poly.reserve(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        const ClipperLib::IntPoint ip(std::llround(pts[i].x * g.scale), std::llround(pts[i].y * g.scale));
        if (poly.empty() || !(poly.back() == ip)) poly.push_back(ip);
        out.perimeter += pathgeom::length(pts[i] - pts[(i + 1) % pts.size()]);
    }
    if (poly.size() >= 3) out.paths.push_back(std::move(poly));
}

Flat flatten(const Path& p, const Grid& g) {
    Flat out;
    std::vector<Vec2> pts;
    for (const PathSegment& s : p.segments()) {
        if (s.verb == PathVerb::Move) {
            addContour(out, pts, g);
            pts.clear();
            pts.push_back(v(s.points[0]));
            continue;
        }
        if (s.verb == PathVerb::Close) continue;
        pathgeom::flattenSegment(s, g.tol, pts);
    }
    addContour(out, pts, g);
    return out;
}

ClipperLib::PolyFillType fillOf(const Path& p) {
    return p.fillType() == PathFillType::EvenOdd ? ClipperLib::pftEvenOdd : ClipperLib::pftNonZero;
}

ClipperLib::Paths clip(const ClipperLib::Paths& a, ClipperLib::PolyFillType fa, const ClipperLib::Paths& b,
                       ClipperLib::PolyFillType fb, PathOp op) {
    ClipperLib::Clipper c;
    // Split contours where they touch themselves, so no result contour meets itself.
    c.StrictlySimple(true);
    const bool swap = op == PathOp::ReverseDifference;
    c.AddPaths(swap ? b : a, ClipperLib::ptSubject, true);
    c.AddPaths(swap ? a : b, ClipperLib::ptClip, true);
    ClipperLib::ClipType type = ClipperLib::ctUnion;
    switch (op) {
    case PathOp::Union:
        type = ClipperLib::ctUnion;
        break;
    case PathOp::Intersect:
        type = ClipperLib::ctIntersection;
        break;
    case PathOp::Xor:
        type = ClipperLib::ctXor;
        break;
    case PathOp::Difference:
    case PathOp::ReverseDifference:
        type = ClipperLib::ctDifference;
        break;
    }
    ClipperLib::Paths out;
    c.Execute(type, out, swap ? fb : fa, swap ? fa : fb);
    return out;
}

double areaOf(const ClipperLib::Paths& ps) {
    double s = 0;
    for (const auto& p : ps) s += ClipperLib::Area(p);
    return s;
}

Path fromClipper(const ClipperLib::Paths& ps, const Grid& g) {
    Path out;
    out.setFillType(PathFillType::EvenOdd);
    const double inv = 1.0 / g.scale;
    for (const auto& poly : ps) {
        if (poly.size() < 3) continue;
        out.moveTo(float(poly[0].X * inv), float(poly[0].Y * inv));
        for (size_t i = 1; i < poly.size(); ++i) out.lineTo(float(poly[i].X * inv), float(poly[i].Y * inv));
        out.close();
    }
    return out;
}

// ---- lib2geom side ----

Geom::Point gp(Vec2 p) { return Geom::Point(p.x, p.y); }

Geom::PathVector toGeom(const Path& p, double conicTol) {
    Geom::PathVector pv;
    Geom::Path current;
    bool open = false;
    std::vector<Vec2> cubics;
    auto finish = [&] {
        if (open && !current.empty()) {
            current.close(true);
            pv.push_back(current);
        }
        open = false;
    };
    for (const PathSegment& s : p.segments()) {
        if (s.verb == PathVerb::Move) {
            finish();
            current = Geom::Path(gp(v(s.points[0])));
            open = true;
            continue;
        }
        if (s.verb == PathVerb::Close || !segmentHasLength(s)) continue;
        const Geom::Point p1 = gp(v(s.points[1]));
        switch (s.verb) {
        case PathVerb::Line:
            current.appendNew<Geom::LineSegment>(p1);
            break;
        case PathVerb::Quad:
            current.appendNew<Geom::QuadraticBezier>(p1, gp(v(s.points[2])));
            break;
        case PathVerb::Cubic:
            current.appendNew<Geom::CubicBezier>(p1, gp(v(s.points[2])), gp(v(s.points[3])));
            break;
        case PathVerb::Conic: {
            const Vec2 c[3] = {v(s.points[0]), v(s.points[1]), v(s.points[2])};
            cubics.clear();
            pathgeom::conicToCubics(c, s.weight, conicTol, cubics);
            for (size_t i = 0; i + 2 < cubics.size(); i += 3)
                current.appendNew<Geom::CubicBezier>(gp(cubics[i]), gp(cubics[i + 1]), gp(cubics[i + 2]));
            break;
        }
        default:
            break;
        }
    }
    finish();
    return pv;
}

Path fromGeom(const Geom::PathVector& pv) {
    Path out;
    out.setFillType(PathFillType::EvenOdd);
    for (const Geom::Path& gpth : pv) {
        if (gpth.empty()) continue;
        const Geom::Point s = gpth.initialPoint();
        out.moveTo(float(s[Geom::X]), float(s[Geom::Y]));
        for (size_t i = 0; i < gpth.size_open(); ++i) {
            const Geom::Curve& c = gpth[i];
            const auto* bz = dynamic_cast<const Geom::BezierCurve*>(&c);
            const unsigned order = bz ? bz->order() : 0;
            if (order == 2) {
                const Geom::Point a = bz->controlPoint(1), b = bz->controlPoint(2);
                out.quadTo(float(a[Geom::X]), float(a[Geom::Y]), float(b[Geom::X]), float(b[Geom::Y]));
            } else if (order == 3) {
                const Geom::Point a = bz->controlPoint(1), b = bz->controlPoint(2), e = bz->controlPoint(3);
                out.cubicTo(float(a[Geom::X]), float(a[Geom::Y]), float(b[Geom::X]), float(b[Geom::Y]),
                            float(e[Geom::X]), float(e[Geom::Y]));
            } else if (order == 1) {
                const Geom::Point e = c.finalPoint();
                out.lineTo(float(e[Geom::X]), float(e[Geom::Y]));
            } else {
                for (int k = 1; k <= 16; ++k) {
                    const Geom::Point e = c.pointAt(k / 16.0);
                    out.lineTo(float(e[Geom::X]), float(e[Geom::Y]));
                }
            }
        }
        if (gpth.closed()) out.close();
    }
    return out;
}

std::optional<Path> geomCombine(const Path& a, const Path& b, PathOp op, const Grid& g) {
    try {
        Geom::PathIntersectionGraph graph(toGeom(a, g.conicTol), toGeom(b, g.conicTol));
        if (!graph.valid()) return std::nullopt;
        Geom::PathVector r;
        switch (op) {
        case PathOp::Union:
            r = graph.getUnion();
            break;
        case PathOp::Intersect:
            r = graph.getIntersection();
            break;
        case PathOp::Xor:
            r = graph.getXOR();
            break;
        case PathOp::Difference:
            r = graph.getAminusB();
            break;
        case PathOp::ReverseDifference:
            r = graph.getBminusA();
            break;
        }
        Path out = fromGeom(r);
        if (!out.isFinite()) return std::nullopt;
        return out;
    } catch (...) {
        return std::nullopt;
    }
}

int contoursWithArea(const ClipperLib::Paths& ps, double minArea) {
    int n = 0;
    for (const auto& p : ps)
        if (std::fabs(ClipperLib::Area(p)) > minArea) ++n;
    return n;
}

// Whether a curve result covers the same region as the polygon result, with as many contours and
// no crossings.
bool agrees(const Path& candidate, const ClipperLib::Paths& polygons, double polygonPerimeter, const Grid& g) {
    if (!candidate.isFinite()) return false;
    const Flat flat = flatten(candidate, g);
    const double s2 = g.scale * g.scale;
    const double allowed = (flat.perimeter + polygonPerimeter) * (g.tol * 2.0 + g.conicTol) * s2 + 16.0;
    const ClipperLib::Paths diff = clip(flat.paths, ClipperLib::pftEvenOdd, polygons, ClipperLib::pftNonZero, PathOp::Xor);
    if (std::fabs(areaOf(diff)) > allowed) return false;
    // Crossing or overlapping contours in the candidate show up as a different contour count once
    // Clipper has resolved them.
    const double minArea = g.tol * g.tol * s2;
    ClipperLib::Paths resolved;
    ClipperLib::SimplifyPolygons(flat.paths, resolved, ClipperLib::pftEvenOdd);
    const int want = contoursWithArea(polygons, minArea);
    return contoursWithArea(flat.paths, minArea) == want && contoursWithArea(resolved, minArea) == want;
}

double perimeterOf(const ClipperLib::Paths& ps, double scale) {
    double s = 0;
    for (const auto& p : ps)
        for (size_t i = 0; i < p.size(); ++i) {
            const auto& a = p[i];
            const auto& b = p[(i + 1) % p.size()];
            s += std::hypot(double(a.X - b.X), double(a.Y - b.Y));
        }
    return s / scale;
}

Path closedCopy(const Path& p) {
    Path out;
    out.setFillType(p.fillType());
    for (const PathSegment& s : p.segments()) {
        if (s.verb == PathVerb::Move && !out.isEmpty()) out.close();
        out.appendSegment(s);
    }
    out.close();
    return out;
}

bool sameGeometry(const Path& a, const Path& b) {
    return a.verbs() == b.verbs() && a.points() == b.points() && a.conicWeights() == b.conicWeights() &&
           a.fillType() == b.fillType();
}

}  // namespace

Path PathOps::combine(const Path& a, const Path& b, PathOp op, Engine engine) {
    if (!a.isFinite() || !b.isFinite()) throw PathOpsError("path combination with non-finite coordinates");
    const Grid g = gridFor(a, b);

    const bool identical = sameGeometry(a, b);
    if (identical && (op == PathOp::Xor || op == PathOp::Difference || op == PathOp::ReverseDifference)) {
        g_lastOutcome = Outcome::Trivial;
        Path empty;
        empty.setFillType(PathFillType::EvenOdd);
        return empty;
    }

    const Flat fa = flatten(a, g), fb = flatten(b, g);
    const ClipperLib::Paths polygons = clip(fa.paths, fillOf(a), fb.paths, fillOf(b), op);
    if (engine == Engine::Polygons) {
        g_lastOutcome = Outcome::Polygons;
        return fromClipper(polygons, g);
    }
    if (engine == Engine::Curves) {
        g_lastOutcome = Outcome::Curves;
        auto r = geomCombine(a, b, op, g);
        if (!r) throw PathOpsError("curve engine failed");
        return *r;
    }
    if (polygons.empty()) {
        g_lastOutcome = Outcome::Trivial;
        Path empty;
        empty.setFillType(PathFillType::EvenOdd);
        return empty;
    }

    const double polygonPerimeter = perimeterOf(polygons, g.scale);
    // Operands whose region is one of them as drawn: that operand, if it is a clean outline.
    std::optional<Path> trivial;
    const bool aEmpty = fa.paths.empty(), bEmpty = fb.paths.empty();
    if (identical) trivial = closedCopy(a);
    else if (bEmpty && (op == PathOp::Union || op == PathOp::Xor || op == PathOp::Difference)) trivial = closedCopy(a);
    else if (aEmpty && (op == PathOp::Union || op == PathOp::Xor || op == PathOp::ReverseDifference)) trivial = closedCopy(b);
    if (trivial) {
        if (agrees(*trivial, polygons, polygonPerimeter, g)) {
            g_lastOutcome = Outcome::Trivial;
            return *trivial;
        }
    } else if (auto curves = geomCombine(a, b, op, g)) {
        if (agrees(*curves, polygons, polygonPerimeter, g)) {
            g_lastOutcome = Outcome::Curves;
            return *curves;
        }
    }
    g_lastOutcome = Outcome::Polygons;
    return fromClipper(polygons, g);
}

PathOps::Outcome PathOps::lastOutcome() { return g_lastOutcome; }

Path PathOps::simplify(const Path& p) { return combine(p, Path(), PathOp::Union); }

bool PathOps::hasAnyContour(const Path& p) {
    for (const PathSegment& s : p.segments())
        if (s.verb != PathVerb::Move && segmentHasLength(s)) return true;
    return false;
}

double PathOps::area(const Path& p) {
    if (!p.isFinite() || p.isEmpty()) return 0;
    const Grid g = gridFor(p, p);
    const Flat f = flatten(p, g);
    ClipperLib::Paths resolved;
    ClipperLib::SimplifyPolygons(f.paths, resolved, fillOf(p));
    return std::fabs(areaOf(resolved)) / (g.scale * g.scale);
}
