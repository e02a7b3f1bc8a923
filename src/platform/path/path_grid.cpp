#include "platform/path/path_grid.h"

#include "platform/path/path_ops.h"
#include "platform/path/path_polygons.h"

#include <limits>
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
// A pixel of a shape drawn 400 pixels across: rounding that moves no edge of it further shows
// nothing of it, however much of its area that is (a sliver, a pen line drawn nearly straight).
// Likewise a contour smaller than that part of its operand shows nothing beside it (a speck), nor
// do its contours moving against each other by less.
constexpr double kVisibleShift = 1.0 / 400;
// Part of a shape's width as a stroke that rounding may add or take unseen, counting how far it
// moves each edge across itself, so that a stroke made thinner does not make up for another made
// thicker as it does in the area. Text 12 units high beside a shape 300,000 units away (a grid step
// of a thirty-second) changes by at most half of that; a unit square beside one 1,000,000 away (a
// sixteenth) made a sixteenth narrower and taller shows it, and so does a ring 4 across with a
// wall of an eighth there.
constexpr double kVisibleThinning = 1.0 / 20;
constexpr const char* kTooSmall = "an operand is too small for the grid its distance from the others needs";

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
// its length (a circle's diameter). A ring's is its wall.
double strokeWidth(double area, double length) {
    const double half = 0.5 * length;
    return 2.0 * area / (half + std::sqrt(std::max(0.0, half * half - 4.0 * area)));
}

// How far rounding may move a shape's edges across themselves on the whole, unseen: a part of its
// width as a stroke (both its sides move), and no more than `least`, a pixel of its operand drawn
// 400 across, which a compact shape, as wide as it is long, would otherwise be allowed many times
// over (a 200-unit square alone grown by 4 on each side).
double unseenMove(double width, double least) { return std::min(0.5 * kVisibleThinning * width, least); }

// How far rounding to the grid moves a point at most: half a step each way, step / sqrt(2) in all.
double reachOf(const Grid& g) { return std::numbers::sqrt2 / 2 / g.scale; }

// The extent below which a contour shows nothing beside its operand (a speck).
double leastOf(const Path& operand) {
    const QRectF box = operand.controlBounds();
    return kVisibleShift * std::max(box.width(), box.height());
}

// How far rounding to the grid moves a point, in path units.
Vec2 gridMove(Vec2 p, const Grid& g) {
    const Vec2 q = g.to(p);
    const double inv = 1.0 / g.scale;
    return {(double(roundToGrid(q.x)) - q.x) * inv, (double(roundToGrid(q.y)) - q.y) * inv};
}

// The move of the contours `ids` that their outlines share: the mean of their edges' moves (that of
// their ends), weighted by the edges' lengths.
Vec2 sharedMove(const Flat& f, const std::vector<size_t>& ids, const Grid& g) {
    Vec2 sum{0, 0};
    double length = 0;
    for (size_t id : ids) {
        const ContourShape& s = f.shapes[id];
        const Vec2* pts = f.points.data() + s.begin;
        const size_t n = s.end - s.begin;
        Vec2 dp = gridMove(pts[n - 1], g);
        for (size_t i = 0; i < n; ++i) {
            const Vec2 dn = gridMove(pts[i], g);
            const double len = pathgeom::length(pts[i] - pts[i == 0 ? n - 1 : i - 1]);
            sum = sum + (dp + dn) * (0.5 * len);
            length += len;
            dp = dn;
        }
    }
    return length > 0 ? sum * (1.0 / length) : Vec2{0, 0};
}

// Whether rounding to the grid visibly changes the shape the contours `ids` make (one contour, or
// an outer contour with its holes), of area `area`, seen at `extent` in an operand whose pixel is
// `least`: once the move they all share is taken out (a shape moved whole is no other shape), some
// edge moves across itself by more than kVisibleShift of the extent, and on the whole the edges
// move by more than unseenMove and more than their own float coordinates could.
bool visiblyChanged(const Flat& f, const std::vector<size_t>& ids, double area, double extent, double least, const Grid& g) {
    const Vec2 shared = sharedMove(f, ids, g);
    // Area between each edge and its rounding, counted unsigned; the farthest an edge's end moves
    // across it; what moving points by their own float steps could change.
    double swept = 0, farthest = 0, slack = 0, length = 0;
    for (size_t id : ids) {
        const ContourShape& s = f.shapes[id];
        const Vec2* pts = f.points.data() + s.begin;
        const size_t n = s.end - s.begin;
        length += s.length;
        Vec2 dp = gridMove(pts[0], g) - shared;
        const Vec2 d0 = dp;
        for (size_t i = 0; i < n; ++i) {
            const bool last = i + 1 == n;
            const Vec2 p = pts[i], next = pts[last ? 0 : i + 1];
            const Vec2 dn = last ? d0 : gridMove(next, g) - shared;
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
    }
    const double width = strokeWidth(area, length);
    return farthest > kVisibleShift * extent && swept > unseenMove(width, least) * length && swept > 2.0 * slack;
}

// The holes of each contour: the contours directly inside it that its filling leaves empty.
std::vector<std::vector<size_t>> holesOf(const Flat& f, PathFillType fill) {
    const size_t n = f.shapes.size();
    const std::vector<long> parent = enclosingContours(f.shapes, f.points);
    // The winding inside each, outer contours first: the contour around one is larger than it.
    std::vector<size_t> order(n);
    for (size_t k = 0; k < n; ++k) order[k] = k;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return std::fabs(f.shapes[a].twice) < std::fabs(f.shapes[b].twice); });
    std::vector<int> winding(n, 0);
    for (size_t i = n; i-- > 0;) {
        const size_t k = order[i];
        const double t = f.shapes[k].twice;
        winding[k] = (parent[k] >= 0 ? winding[size_t(parent[k])] : 0) + (t > 0 ? 1 : (t < 0 ? -1 : 0));
    }
    auto filled = [fill](int w) { return fill == PathFillType::EvenOdd ? (w & 1) != 0 : w != 0; };
    std::vector<std::vector<size_t>> holes(n);
    for (size_t c = 0; c < n; ++c)
        if (parent[c] >= 0 && filled(winding[size_t(parent[c])]) && !filled(winding[c])) holes[size_t(parent[c])].push_back(c);
    return holes;
}

// Refuses where an outer contour with its holes, judged as one shape (a ring by its wall, which
// neither of its contours shows alone), is visibly changed. `least` is the extent below which a
// shape shows nothing beside its operand; `reach` how far rounding moves a point.
void requireWallsKept(const Flat& f, PathFillType fill, double least, double reach, const Grid& g) {
    // Only a shape that shows beside its operand, and small enough beside the grid's step for
    // rounding to move an edge of it by a pixel of it drawn 400 across, can be refused.
    auto judged = [&](double extent) { return extent >= least && 2.0 * reach > kVisibleShift * extent; };
    if (f.shapes.size() < 2 || std::none_of(f.shapes.begin(), f.shapes.end(), [&](const ContourShape& s) { return judged(s.extent()); }))
        return;
    const std::vector<std::vector<size_t>> holes = holesOf(f, fill);
    std::vector<size_t> ids;
    for (size_t o = 0; o < f.shapes.size(); ++o) {
        const ContourShape& s = f.shapes[o];
        const double extent = s.extent();
        if (holes[o].empty() || !judged(extent)) continue;
        double a = 0.5 * std::fabs(s.twice), length = s.length;
        for (size_t h : holes[o]) {
            a -= 0.5 * std::fabs(f.shapes[h].twice);
            length += f.shapes[h].length;
        }
        a = std::max(0.0, a);
        if (reach <= unseenMove(strokeWidth(a, length), least)) continue;
        ids.assign(1, o);
        ids.insert(ids.end(), holes[o].begin(), holes[o].end());
        if (visiblyChanged(f, ids, a, extent, least, g)) throw PathOpsError(kTooSmall);
    }
}

}  // namespace

void addContour(Flat& out, const std::vector<Vec2>& pts, const Grid& g, int contour) {
    if (pts.size() < 2) return;
    ClipperLib::Path poly;
    poly.reserve(pts.size());
    // Twice the signed area about the first point, the length, the box, and the least of the points'
    // larger coordinates (whose float step is the finest).
    double twice = 0, length = 0, nearest = std::numeric_limits<double>::infinity();
    Vec2 lo = pts[0], hi = pts[0];
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        const ClipperLib::IntPoint ip = toGrid(pts[i], g);
        if (poly.empty() || !(poly.back() == ip)) poly.push_back(ip);
        const Vec2 next = pts[i + 1 == n ? 0 : i + 1];
        const Vec2 d = pts[i] - next;
        length += std::sqrt(d.x * d.x + d.y * d.y);
        const Vec2 a = pts[i] - pts[0], b = next - pts[0];
        twice += a.x * b.y - a.y * b.x;
        if (out.judged) {
            lo = {std::min(lo.x, pts[i].x), std::min(lo.y, pts[i].y)};
            hi = {std::max(hi.x, pts[i].x), std::max(hi.y, pts[i].y)};
            nearest = std::min(nearest, std::max(std::fabs(pts[i].x), std::fabs(pts[i].y)));
        }
    }
    // Rounding moves a point by at most half a grid step each way, and the judging counts no more
    // than its own float coordinates could move (see visiblyChanged): where every point's float
    // step is a grid step or more, nothing of it can count.
    if (out.judged && floatStep(nearest) < 1.0 / g.scale) {
        ContourShape s;
        s.begin = out.points.size();
        out.points.insert(out.points.end(), pts.begin(), pts.end());
        s.end = out.points.size();
        s.twice = twice;
        s.length = length;
        s.lo = lo;
        s.hi = hi;
        out.shapes.push_back(s);
    }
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
// what it does to a speck beside a large contour of the same operand shows nothing beside that,
// nor does a move that the whole operand shares.
void requireKeptByGrid(const Flat& f, const Path& operand, const Grid& g) {
    if (f.shapes.empty()) return;
    const double least = leastOf(operand);
    // Rounding moves a point by up to `reach`. Only where that exceeds what a shape's edges may
    // move by unseen, as for small shapes far from the grid's origin, is what it does measured.
    const double reach = reachOf(g);
    std::vector<size_t> one(1);
    for (size_t k = 0; k < f.shapes.size(); ++k) {
        const ContourShape& s = f.shapes[k];
        const double extent = s.extent(), area = 0.5 * std::fabs(s.twice);
        if (extent < least || reach <= unseenMove(strokeWidth(area, s.length), least)) continue;
        one[0] = k;
        if (visiblyChanged(f, one, area, extent, least, g)) throw PathOpsError(kTooSmall);
    }
    requireWallsKept(f, operand.fillType(), least, reach, g);
    // The contours' moves against each other, where two of them can move apart by more than a
    // pixel of the operand.
    if (2.0 * reach <= least || f.shapes.size() < 2) return;
    std::vector<Vec2> moves;
    Vec2 mean{0, 0};
    double length = 0;
    for (size_t k = 0; k < f.shapes.size(); ++k) {
        one[0] = k;
        moves.push_back(sharedMove(f, one, g));
        mean = mean + moves.back() * f.shapes[k].length;
        length += f.shapes[k].length;
    }
    if (length <= 0) return;
    mean = mean * (1.0 / length);
    for (size_t k = 0; k < f.shapes.size(); ++k) {
        const ContourShape& s = f.shapes[k];
        if (s.extent() < least) continue;
        // Beyond what the contour's own float coordinates could move it by.
        const double own = floatStep(std::max({std::fabs(s.lo.x), std::fabs(s.lo.y), std::fabs(s.hi.x), std::fabs(s.hi.y)}));
        if (pathgeom::length(moves[k] - mean) > std::max(least, 2.0 * own)) throw PathOpsError(kTooSmall);
    }
}

bool gridMayShow(const Path& operand, const Grid& g) {
    // Taken apart from the move its shape shares, a point moves by up to twice the reach, and no
    // shape smaller than `least` shows beside the operand.
    return 2.0 * reachOf(g) > kVisibleShift * leastOf(operand);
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
