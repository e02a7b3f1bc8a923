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
// Rounding to the grid moves a point by up to half a step each way. Where that reaches this part
// of the operand's size (a pixel of it drawn 400 pixels across), and the grid changes the operand's
// area by more than its own float coordinates could, the answer shows the operand changed: its
// strokes thinner or thicker, its small parts moved or gone. A sliver or a pen line drawn nearly
// straight may lose all of its area to a step that its size does not show.
constexpr double kVisibleShift = 1.0 / 400;
// Part of its area an operand may lose before that can be refused, at the least: any closed
// outline's area is at most sqrt(2) / 4 of its size times its length (twice the area is the sum,
// over the steps of the outline, of their cross products with their points taken from the centre
// of its box: each at most half the size times |dx| + |dy|, which is at most sqrt(2) times the
// step's length), no contour is larger than the operand, and a refused operand is smaller than a
// step's reach over kVisibleShift.
constexpr double kLeastVisibleLoss = kVisibleShift * 4 / std::numbers::sqrt2;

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

void addContour(Flat& out, const std::vector<Vec2>& pts, const Grid& g, int contour, bool measureLoss) {
    if (pts.size() < 2) return;
    ClipperLib::Path poly;
    poly.reserve(pts.size());
    // Twice the areas about the first point, as given and as rounded to the grid.
    const ClipperLib::IntPoint first = toGrid(pts[0], g);
    const double inv = 1.0 / g.scale;
    auto onGrid = [&](const ClipperLib::IntPoint& q) { return Vec2{double(q.X - first.X) * inv, double(q.Y - first.Y) * inv}; };
    double twice = 0, gridTwice = 0, length = 0;
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        const ClipperLib::IntPoint ip = toGrid(pts[i], g);
        if (poly.empty() || !(poly.back() == ip)) poly.push_back(ip);
        const Vec2 next = pts[i + 1 == n ? 0 : i + 1];
        const Vec2 d = pts[i] - next;
        const double len = std::sqrt(d.x * d.x + d.y * d.y);
        length += len;
        const Vec2 a = pts[i] - pts[0], b = next - pts[0];
        twice += a.x * b.y - a.y * b.x;
        if (measureLoss) {
            out.floatSlack += len * std::min(floatStep(pts[i]), floatStep(next));
            const Vec2 ga = onGrid(ip), gb = onGrid(toGrid(next, g));
            gridTwice += ga.x * gb.y - ga.y * gb.x;
        }
    }
    out.perimeter += length;
    out.area += 0.5 * std::fabs(twice);
    out.points += n;
    if (measureLoss) {
        out.gridLoss += 0.5 * std::fabs(gridTwice - twice);
        for (const Vec2& p : pts) {
            out.lo = {std::min(out.lo.x, p.x), std::min(out.lo.y, p.y)};
            out.hi = {std::max(out.hi.x, p.x), std::max(out.hi.y, p.y)};
        }
    }
    // A contour that ends where it started does not repeat its first point.
    while (poly.size() > 1 && poly.back() == poly.front()) poly.pop_back();
    if (poly.size() >= 3) {
        out.paths.push_back(std::move(poly));
        out.contours.push_back(contour);
    }
}

bool gridMayLose(const Flat& f, const Grid& g) {
    // Rounding moves a point by at most half a grid step each way, step / sqrt(2) in all, which
    // changes a contour's area by at most that distance along its outline and a quarter of a step's
    // square a point. Where twice that (against rounding in the sums) stays within the part of the
    // area that may go unseen, as for operands near the origin or as large as the grid's reach, no
    // rounding can refuse the operand.
    const double step = 1.0 / g.scale;
    const double bound = step * std::numbers::sqrt2 / 2 * f.perimeter + 0.25 * step * step * double(f.points);
    return 2.0 * bound > kLeastVisibleLoss * f.area;
}

// A grid fine enough for the largest coordinate of all operands is too coarse for a small shape
// far from it. What it does to a shape large beside its step (a sliver, a pen line drawn nearly
// straight, a line of text) shows nothing at the shape's size, however much of its area that is.
void requireKeptByGrid(const Flat& f, const Grid& g) {
    const double size = f.hi.x < f.lo.x ? 0.0 : std::max(f.hi.x - f.lo.x, f.hi.y - f.lo.y);
    const double reach = std::numbers::sqrt2 / 2 / g.scale;
    if (reach > kVisibleShift * size && f.gridLoss > 2.0 * f.floatSlack)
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
