#include "platform/path/path_grid.h"

#include "platform/path/path_ops.h"
#include "platform/path/path_polygons.h"

#include <numbers>

namespace pathops {

namespace {

// The flattening tolerance is at least this many grid steps (where they are a small part of the
// operands): finer, rounding to the grid would undo it.
constexpr double kToleranceSteps = 4;
// Operands fewer float steps across than this get a grid finer than float: on the float grid their
// flattening tolerance would be held above kRelativeTolerance of their size. From here on the float
// grid flattens them within that part, as near the origin, and writing the answer to floats moves
// its points by less than that anyway.
constexpr double kFloatGridSteps = kToleranceSteps / kRelativeTolerance;
// The flattening tolerance never exceeds this part of the operands' size.
constexpr double kToleranceCap = 1e-2;
// Nor does the straightness tolerance exceed this part.
constexpr double kStraightnessCap = 1e-3;
// A pixel of a contour drawn 400 pixels across: rounding that moves no edge of it further shows
// nothing of it, however much of its area that is (a sliver, a pen line drawn nearly straight).
// Likewise a contour smaller than that part of its operand shows nothing beside it (a speck).
constexpr double kVisibleShift = 1.0 / 400;
// Part of a contour's width as a stroke that rounding may add or take unseen, counting how far it
// moves each edge across itself, so that a stroke made thinner does not make up for another made
// thicker as it does in the area. Text 12 units high beside a shape 300,000 units away (a grid step
// of a thirty-second) changes by at most half of that; a unit square beside one 1,000,000 away (a
// sixteenth) made a sixteenth narrower and taller shows it.
constexpr double kVisibleThinning = 1.0 / 20;

// Moves each vertex to the float point nearest it. That point lies on the grid too: a float is a
// multiple of its own float step, and where that step is finer than the grid's the grid point was
// a float already. False when nothing moved.
bool snapToFloat(ClipperLib::Paths& ps, const Grid& g) {
    bool moved = false;
    for (ClipperLib::Path& p : ps) {
        ClipperLib::Path out;
        out.reserve(p.size());
        for (const ClipperLib::IntPoint& q : p) {
            const PathPoint f = floatPoint(q, g);
            const ClipperLib::IntPoint s = toGrid(Vec2{f.x, f.y}, g);
            moved = moved || !(s == q);
            if (out.empty() || !(out.back() == s)) out.push_back(s);
        }
        while (out.size() > 1 && out.back() == out.front()) out.pop_back();
        p = std::move(out);
    }
    ps.erase(std::remove_if(ps.begin(), ps.end(), [](const ClipperLib::Path& p) { return p.size() < 3; }), ps.end());
    return moved;
}

// The polygons with every vertex a float point and no edges crossing, so that writing them to a
// path moves nothing. Where the grid is finer than float, moving the vertices to floats can make
// the edges of a thin part cross: the crossing is resolved on the grid (outer contours and holes
// run opposite ways, so a non-zero union keeps the region) and the new points move in turn. Where
// that does not settle, the polygons are resolved on the grid of the largest coordinate's float
// step, whose every point is a float.
ClipperLib::Paths floatExact(const ClipperLib::Paths& polys, const Grid& g) {
    if (!finerThanFloat(g)) return polys;
    ClipperLib::Paths ps = polys;
    for (int pass = 0; pass < 3; ++pass) {
        if (!snapToFloat(ps, g) && pass == 0) return ps;
        splitTouching(ps);
        if (meetings(ps) != Meeting::Cross) return ps;
        ClipperLib::Paths again;
        ClipperLib::SimplifyPolygons(ps, again, ClipperLib::pftNonZero);
        ps = std::move(again);
        splitTouching(ps);
    }
    ClipperLib::Paths coarse;
    for (const ClipperLib::Path& p : polys) {
        ClipperLib::Path c;
        for (const ClipperLib::IntPoint& q : p) {
            const Vec2 v = fromGrid(q, g);
            c.emplace_back(std::llround(v.x / g.floatStep), std::llround(v.y / g.floatStep));
        }
        coarse.push_back(std::move(c));
    }
    ClipperLib::Paths resolved;
    ClipperLib::SimplifyPolygons(coarse, resolved, ClipperLib::pftNonZero);
    splitTouching(resolved);
    for (ClipperLib::Path& p : resolved)
        for (ClipperLib::IntPoint& q : p) q = toGrid(Vec2{double(q.X) * g.floatStep, double(q.Y) * g.floatStep}, g);
    return resolved;
}

}  // namespace

QRectF bothBoxes(const QRectF& a, const QRectF& b) {
    return QRectF(QPointF(std::min(a.left(), b.left()), std::min(a.top(), b.top())),
                  QPointF(std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom())));
}

Grid gridForBox(const QRectF& box) {
    const double maxAbs = std::max({std::fabs(box.left()), std::fabs(box.right()), std::fabs(box.top()),
                                    std::fabs(box.bottom()), 1e-9});
    Grid g;
    g.floatStep = floatStep(maxAbs);
    const double size = std::max(box.width(), box.height());
    // Where floats hold the operands finely, the grid is the float step of the largest coordinate
    // (a power of two that keeps every grid coordinate below 2^24): each grid point is then a
    // float, so a polygon result is written to float points without moving a vertex.
    g.scale = 1.0 / g.floatStep;
    if (size * g.scale < kFloatGridSteps) {
        // Operands only a few float steps across (small shapes far from the origin) get a grid
        // centred on them and finer than float, so that they keep as many grid steps across as
        // near the origin; results are moved to float points at the end (see floatExact). Grid
        // coordinates stay below 2^24 about an origin that is itself a grid point, so products of
        // them stay exact in 64 bits.
        const double half = std::max(0.5 * size, std::ldexp(maxAbs, -30));
        int eh = 0;
        std::frexp(half, &eh);
        g.scale = std::ldexp(1.0, std::min(24 - eh, 60));
        const QPointF centre = box.center();
        g.origin = {std::nearbyint(centre.x() * g.scale) / g.scale, std::nearbyint(centre.y() * g.scale) / g.scale};
    }
    // No finer than a few grid steps, where those are a small part of the operands: a shape a few
    // float steps across far from the origin keeps its curves' shape rather than becoming chords.
    const double floor = std::min(kToleranceSteps / g.scale, size * kToleranceCap);
    g.tol = std::max(size * kRelativeTolerance, floor);
    g.conicTol = std::max(size * kRelativeConicTolerance, floor);
    // A couple of write steps, but a small part of the operands at most: the points of a shape a
    // few float steps across are exact, and a curve there bends by whole float steps.
    g.straight = std::min(2.0 * g.writeStep(), size * kStraightnessCap);
    return g;
}

Grid gridFor(const Path& a, const Path& b) {
    QRectF box = bothBoxes(a.controlBounds(), b.controlBounds());
    if (a.isEmpty()) box = b.controlBounds();
    if (b.isEmpty()) box = a.controlBounds();
    return gridForBox(box);
}

namespace {

// A contour's width as a stroke: the short side of the rectangle with its area and outline length
// (a bar's width, a square's side), or for shapes rounder than a square, its area over a quarter of
// its length (a circle's diameter).
double strokeWidth(double area, double length) {
    const double half = 0.5 * length;
    return 2.0 * area / (half + std::sqrt(std::max(0.0, half * half - 4.0 * area)));
}

// The extent of the closed polyline `pts` (of width `width` as a stroke and outline length
// `length`) where rounding to the grid visibly moves its edges, else 0: somewhere by more than
// kVisibleShift of that extent, and on the whole by more than kVisibleThinning of its width and
// more than its own float coordinates could.
double visibleChange(const std::vector<Vec2>& pts, double width, double length, const Grid& g) {
    const double inv = 1.0 / g.scale;
    // How far rounding moves a point, in path units.
    auto moved = [&](Vec2 p) {
        const Vec2 q = g.to(p);
        return Vec2{(double(roundToGrid(q.x)) - q.x) * inv, (double(roundToGrid(q.y)) - q.y) * inv};
    };
    Vec2 lo = pts[0], hi = pts[0];
    // Area between each edge and its rounding, counted unsigned; the farthest an edge's end moves
    // across it; what moving points by their own float steps could change.
    double swept = 0, farthest = 0, slack = 0;
    const size_t n = pts.size();
    Vec2 dp = moved(pts[0]);
    const Vec2 d0 = dp;
    for (size_t i = 0; i < n; ++i) {
        const bool last = i + 1 == n;
        const Vec2 p = pts[i], next = pts[last ? 0 : i + 1];
        const Vec2 dn = last ? d0 : moved(next);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        const Vec2 e = next - p;
        const double len = pathgeom::length(e);
        if (len > 0) {
            // The ends' moves across the edge, times its length.
            const double a = dp.x * e.y - dp.y * e.x, b = dn.x * e.y - dn.y * e.x;
            // Where they move to opposite sides the rounded edge crosses the edge: two triangles.
            swept += a * b >= 0 ? 0.5 * std::fabs(a + b) : 0.5 * (a * a + b * b) / (std::fabs(a) + std::fabs(b));
            farthest = std::max(farthest, std::max(std::fabs(a), std::fabs(b)) / len);
            slack += len * std::min(floatStep(p), floatStep(next));
        }
        dp = dn;
    }
    const double extent = std::max(hi.x - lo.x, hi.y - lo.y);
    const bool visible = farthest > kVisibleShift * extent && swept > 0.5 * kVisibleThinning * width * length && swept > 2.0 * slack;
    return visible ? extent : 0.0;
}

}  // namespace

void addContour(Flat& out, const std::vector<Vec2>& pts, const Grid& g, int contour) {
    if (pts.size() < 2) return;
    ClipperLib::Path poly;
    poly.reserve(pts.size());
    // Twice the signed area about the first point, and the length.
    double twice = 0, length = 0;
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        const ClipperLib::IntPoint ip = toGrid(pts[i], g);
        if (poly.empty() || !(poly.back() == ip)) poly.push_back(ip);
        const Vec2 next = pts[i + 1 == n ? 0 : i + 1];
        const Vec2 d = pts[i] - next;
        length += std::sqrt(d.x * d.x + d.y * d.y);
        const Vec2 a = pts[i] - pts[0], b = next - pts[0];
        twice += a.x * b.y - a.y * b.x;
    }
    // Rounding moves a point by at most half a step each way, step / sqrt(2) in all. Only where that
    // exceeds the part of the contour's width it may move its edges by unseen, as for small contours
    // far from the grid's origin, is what it does measured.
    const double width = strokeWidth(0.5 * std::fabs(twice), length);
    if (std::numbers::sqrt2 / 2 / g.scale > 0.5 * kVisibleThinning * width)
        out.changedSize = std::max(out.changedSize, visibleChange(pts, width, length, g));
    // A contour that ends where it started does not repeat its first point.
    while (poly.size() > 1 && poly.back() == poly.front()) poly.pop_back();
    if (poly.size() >= 3) {
        out.paths.push_back(std::move(poly));
        out.contours.push_back(contour);
    }
}

// A grid fine enough for the largest coordinate of all operands is too coarse for a small shape
// far from it. What it does to a shape large beside its step (a sliver, a pen line drawn nearly
// straight, a line of text) shows nothing at the shape's size, however much of its area that is;
// what it does to a speck beside a large contour of the same operand shows nothing beside that.
void requireKeptByGrid(const Flat& f, const Path& operand) {
    if (f.changedSize == 0) return;
    const QRectF box = operand.controlBounds();
    if (f.changedSize >= kVisibleShift * std::max(box.width(), box.height()))
        throw PathOpsError("an operand is too small for the grid its distance from the others needs");
}

Path fromClipper(const ClipperLib::Paths& polys, const Grid& g) {
    Path out;
    out.setFillType(PathFillType::EvenOdd);
    for (const auto& poly : floatExact(polys, g)) {
        if (poly.size() < 3) continue;
        out.moveTo(floatPoint(poly[0], g));
        for (size_t i = 1; i < poly.size(); ++i) out.lineTo(floatPoint(poly[i], g));
        out.close();
    }
    return out;
}

}  // namespace pathops
