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
// of a contour's own size (a pixel of it drawn 400 pixels across), and the grid changes the
// contour's area by more than kVisibleAreaChange of it and more than its own float coordinates
// could, the answer shows the contour changed: its strokes thinner or thicker, its small parts
// moved or gone. A sliver or a pen line drawn nearly straight may lose all of its area to a step
// that its size does not show.
constexpr double kVisibleShift = 1.0 / 400;
// Part of its area a contour's rounding may change unseen: its strokes a twentieth thinner or
// thicker. Text 12 units high beside a shape 300,000 units away (a grid step of a thirty-second)
// changes its small contours by up to 3 % in regular weights; 4 units high beside one 1,000,000
// away (a sixteenth), by 6 % to 20 %.
constexpr double kVisibleAreaChange = 1.0 / 20;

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

// Whether the grid visibly changes the closed polyline `pts`, which `poly` holds on the grid and
// whose twice signed area is `twice`: rounding reaches past kVisibleShift of the contour's own size
// and changes its area by more than kVisibleAreaChange of it and more than its float coordinates
// could. Contours are judged one by one: a long line of small letters is no larger for them.
bool visiblyChanged(const std::vector<Vec2>& pts, const ClipperLib::Path& poly, double twice, const Grid& g) {
    Vec2 lo = pts[0], hi = pts[0];
    double slack = 0;
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec2 p = pts[i], next = pts[i + 1 == n ? 0 : i + 1];
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        slack += pathgeom::length(next - p) * std::min(floatStep(p), floatStep(next));
    }
    const double reach = std::numbers::sqrt2 / 2 / g.scale;
    if (reach <= kVisibleShift * std::max(hi.x - lo.x, hi.y - lo.y)) return false;
    // Twice the area on the grid, about its first point so that far from the origin no digits go.
    double gridTwice = 0;
    const ClipperLib::IntPoint o = poly[0];
    for (size_t i = 1; i + 1 < poly.size(); ++i)
        gridTwice += double(poly[i].X - o.X) * double(poly[i + 1].Y - o.Y) - double(poly[i].Y - o.Y) * double(poly[i + 1].X - o.X);
    const double loss = 0.5 * std::fabs(gridTwice / (g.scale * g.scale) - twice);
    return loss > std::max(kVisibleAreaChange * 0.5 * std::fabs(twice), 2.0 * slack);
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
    // Rounding moves a point by at most half a step each way, step / sqrt(2) in all, which changes
    // the area by at most that distance along the outline and a quarter of a step's square a point.
    // Only where twice that (against rounding in the sums) exceeds the part of the area that may
    // change unseen, as for small contours far from the grid's origin or for slivers, is the change
    // measured.
    const double step = 1.0 / g.scale;
    const double bound = step * std::numbers::sqrt2 / 2 * length + 0.25 * step * step * double(n);
    if (!out.changed && 2.0 * bound > kVisibleAreaChange * 0.5 * std::fabs(twice))
        out.changed = visiblyChanged(pts, poly, twice, g);
    // A contour that ends where it started does not repeat its first point.
    while (poly.size() > 1 && poly.back() == poly.front()) poly.pop_back();
    if (poly.size() >= 3) {
        out.paths.push_back(std::move(poly));
        out.contours.push_back(contour);
    }
}

// A grid fine enough for the largest coordinate of all operands is too coarse for a small shape
// far from it. What it does to a shape large beside its step (a sliver, a pen line drawn nearly
// straight, a line of text) shows nothing at the shape's size, however much of its area that is.
void requireKeptByGrid(const Flat& f) {
    if (f.changed) throw PathOpsError("an operand is too small for the grid its distance from the others needs");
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
