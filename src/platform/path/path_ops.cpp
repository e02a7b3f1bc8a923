#include "platform/path/path_ops.h"

#include "platform/path/bounded_bezier.h"
#include "platform/path/path_geometry.h"
#include "platform/path/path_grid.h"
#include "platform/path/path_polygons.h"

#include <2geom/bezier-curve.h>
#include <2geom/intersection-graph.h>
#include <2geom/path.h>
#include <2geom/pathvector.h>
#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

using pathgeom::Vec2;
using namespace pathops;

namespace {

thread_local PathOps::Outcome g_lastOutcome = PathOps::Outcome::Trivial;

// Above this many segments in both operands together, Auto skips the curve engine: measured on
// two 10,000-cubic rings it takes about three times as long as Clipper with curve recovery.
constexpr size_t kCurveEngineLimit = 4000;

using pathgeom::v;

bool segmentHasLength(const PathSegment& s) {
    for (int i = 1; i < s.pointCount(); ++i)
        if (s.points[i] != s.points[0]) return true;
    return false;
}

// Contours of the two operands that stay this close to each other along their whole length, in
// parts of the contours' size, are the same contour drawn twice: curve approximations of one circle
// differ by about 1.4e-4 of its diameter.
constexpr double kRelativeCoincidence = 2e-4;

// ---- Clipper side ----

// Where the flattened points of curves came from, so that polygon results get their curves back.
class CurveSources {
public:
    int addSegment(const PathSegment& s) {
        _segs.push_back(s);
        _bends.push_back(bendOf(s));
        return int(_segs.size()) - 1;
    }
    // Point `step` of segment `seg`'s flattening (its start is step 0), at parameter t.
    void add(const ClipperLib::IntPoint& p, int seg, int step, double t) { _entries.push_back({key(p), seg, step, t}); }
    void finish() {
        std::sort(_entries.begin(), _entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    }
    struct Entry {
        std::uint64_t key;
        int seg;
        int step;
        double t;
    };
    std::pair<const Entry*, const Entry*> at(const ClipperLib::IntPoint& p) const {
        const std::uint64_t k = key(p);
        auto r = std::equal_range(_entries.begin(), _entries.end(), Entry{k, 0, 0, 0},
                                  [](const Entry& a, const Entry& b) { return a.key < b.key; });
        return {_entries.data() + (r.first - _entries.begin()), _entries.data() + (r.second - _entries.begin())};
    }
    const PathSegment& segment(int i) const { return _segs[size_t(i)]; }
    // A piece of segment `i` whose parameter spans dt lies within bend(i) * dt^2 of its chord.
    double bend(int i) const { return _bends[size_t(i)]; }
    bool empty() const { return _segs.empty(); }

private:
    // An eighth of the curve's largest second derivative, its length bounded by the sum of its
    // coordinates' sizes (a conic has no such simple bound).
    static double bendOf(const PathSegment& s) {
        auto second = [&](int i) {
            const Vec2 d = v(s.points[i]) - v(s.points[i + 1]) * 2 + v(s.points[i + 2]);
            return std::fabs(d.x) + std::fabs(d.y);
        };
        if (s.verb == PathVerb::Quad) return 0.25 * second(0);
        if (s.verb == PathVerb::Cubic) return 0.75 * std::max(second(0), second(1));
        return std::numeric_limits<double>::infinity();
    }
    // Grid coordinates stay within 31 bits.
    static std::uint64_t key(const ClipperLib::IntPoint& p) {
        return (std::uint64_t(std::uint32_t(std::int32_t(p.X))) << 32) | std::uint32_t(std::int32_t(p.Y));
    }
    std::vector<PathSegment> _segs;
    std::vector<double> _bends;
    std::vector<Entry> _entries;
};

// Whether the inner control points of a curve through pts[0..n) lie within `eps` of its chord,
// whose length is `len`.
bool controlsOnChord(const Vec2* pts, int n, double eps, double len) {
    const Vec2 d = pts[n - 1] - pts[0];
    for (int i = 1; i + 1 < n; ++i) {
        const Vec2 q = pts[i] - pts[0];
        if (std::fabs(d.x * q.y - d.y * q.x) > eps * len) return false;
    }
    return true;
}
bool controlsOnChord(const Vec2* pts, int n, double eps) {
    return controlsOnChord(pts, n, eps, pathgeom::length(pts[n - 1] - pts[0]));
}

// Whether a curve is a straight line written as a curve (as drawing exports write them): its
// control points lie within `eps` of its chord. It traces that line, with at most zero-width spikes
// where it runs past an end and back, which fill nothing; both engines take it as the line.
bool straightCurve(const PathSegment& s, double eps) {
    if (s.verb != PathVerb::Quad && s.verb != PathVerb::Conic && s.verb != PathVerb::Cubic) return false;
    const int n = s.pointCount();
    Vec2 pts[4];
    for (int i = 0; i < n; ++i) pts[i] = v(s.points[i]);
    const double len = pathgeom::length(pts[n - 1] - pts[0]);
    return len > eps && controlsOnChord(pts, n, eps, len);
}

// `p` flattened on `g`, keeping what requireKeptByGrid judges where `judged` and the grid may
// visibly change it.
Flat flatten(const Path& p, const Grid& g, CurveSources* sources = nullptr, bool judged = false) {
    Flat out;
    out.judged = judged && gridMayShow(p, g);
    std::vector<Vec2> pts;
    std::vector<double> ts;
    const double eps = g.straight;
    int contour = -1;
    for (const PathSegment& s : p.iter()) {
        if (s.verb == PathVerb::Move) {
            addContour(out, pts, g, contour);
            ++contour;
            pts.clear();
            pts.push_back(v(s.points[0]));
            continue;
        }
        if (s.verb == PathVerb::Close) continue;
        if (straightCurve(s, eps)) {
            pts.push_back(v(s.points[s.pointCount() - 1]));
            continue;
        }
        const size_t first = pts.size();
        ts.clear();
        pathgeom::flattenSegment(s, g.tol, pts, sources ? &ts : nullptr);
        if (sources && s.verb != PathVerb::Line) {
            const int id = sources->addSegment(s);
            sources->add(toGrid(v(s.points[0]), g), id, 0, 0.0);
            for (size_t k = first; k < pts.size(); ++k) sources->add(toGrid(pts[k], g), id, int(k - first + 1), ts[k - first]);
        }
    }
    addContour(out, pts, g, contour);
    return out;
}

ClipperLib::PolyFillType fillOf(const Path& p) {
    return p.fillType() == PathFillType::EvenOdd ? ClipperLib::pftEvenOdd : ClipperLib::pftNonZero;
}

ClipperLib::Paths clip(const ClipperLib::Paths& a, ClipperLib::PolyFillType fa, const ClipperLib::Paths& b,
                       ClipperLib::PolyFillType fb, PathOp op) {
    ClipperLib::Clipper c;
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
    // Curves recovered along both sides of a piece poking through another would cross as well.
    if (splitTouching(out)) resolveCrossings(out);
    return out;
}

double areaOf(const ClipperLib::Paths& ps) {
    double s = 0;
    for (const auto& p : ps) s += ClipperLib::Area(p);
    return s;
}

// The area the polygons cover under the fill rule, in grid units.
double resolvedArea(const ClipperLib::Paths& ps, ClipperLib::PolyFillType fill) {
    ClipperLib::Clipper c;
    c.AddPaths(ps, ClipperLib::ptSubject, true);
    ClipperLib::Paths out;
    c.Execute(ClipperLib::ctUnion, out, fill, fill);
    return std::fabs(areaOf(out));
}

// Twice the signed area of each contour from its curves, each contour closed by a line.
std::vector<double> contourAreasTwice(const Path& p) {
    std::vector<double> out;
    const QPointF c = p.controlBounds().center();
    const Vec2 origin{c.x(), c.y()};
    PathSegment closing;
    closing.verb = PathVerb::Line;
    bool open = false;
    auto finish = [&] {
        if (open) out.back() += pathgeom::segmentAreaTwice(closing, origin);
        open = false;
    };
    for (const PathSegment& s : p.iter()) {
        if (s.verb == PathVerb::Move) {
            finish();
            out.push_back(0.0);
            closing.points[0] = closing.points[1] = s.points[0];
            open = true;
            continue;
        }
        if (!open) continue;
        out.back() += pathgeom::segmentAreaTwice(s, origin);
        closing.points[0] = s.points[s.pointCount() - 1];
    }
    finish();
    return out;
}

// Beyond this many contours the nesting is not worked out (the cost grows with their square).
constexpr size_t kNestingLimit = 3000;

// The area of the region of `p` under its fill type, from the exact areas of its contours, when
// its flattened contours (`f`) neither cross nor overlap: then each contour adds or takes away its
// whole area according to the winding around it. Absent when the contours cross (found by the
// sweep, or where they touch by the resolved flattening covering another area than the nesting
// says) or the nesting is unclear.
std::optional<double> nestedArea(const Path& p, const Flat& f, const Grid& g) {
    const size_t n = f.paths.size();
    if (n == 0) return 0.0;
    if (n > kNestingLimit) return std::nullopt;
    const Meeting meet = meetings(f.paths);
    if (meet == Meeting::Cross) return std::nullopt;
    const std::vector<double> exact = contourAreasTwice(p);
    struct Box {
        ClipperLib::cInt x0, y0, x1, y1;
    };
    std::vector<Box> boxes(n);
    std::vector<int> orient(n);
    std::vector<double> flatArea(n);
    for (size_t k = 0; k < n; ++k) {
        const ClipperLib::Path& poly = f.paths[k];
        Box b{poly[0].X, poly[0].Y, poly[0].X, poly[0].Y};
        for (const ClipperLib::IntPoint& q : poly) {
            b.x0 = std::min(b.x0, q.X);
            b.x1 = std::max(b.x1, q.X);
            b.y0 = std::min(b.y0, q.Y);
            b.y1 = std::max(b.y1, q.Y);
        }
        boxes[k] = b;
        flatArea[k] = ClipperLib::Area(poly);
        orient[k] = flatArea[k] > 0 ? 1 : (flatArea[k] < 0 ? -1 : 0);
    }
    const bool evenOdd = p.fillType() == PathFillType::EvenOdd;
    auto filled = [evenOdd](int w) { return evenOdd ? (w & 1) != 0 : w != 0; };
    double sumFlat = 0, sumExact = 0;
    for (size_t k = 0; k < n; ++k) {
        if (orient[k] == 0) continue;
        const double e = 0.5 * exact[size_t(f.contours[k])];
        if (e * orient[k] <= 0) return std::nullopt;
        // The winding just outside the contour, at one of its vertices that lies on no other contour.
        const ClipperLib::Path& poly = f.paths[k];
        const size_t step = std::max<size_t>(1, poly.size() / 16);
        bool found = false;
        int outside = 0;
        for (size_t v = 0; v < poly.size() && !found; v += step) {
            const ClipperLib::IntPoint& q = poly[v];
            int w = 0;
            bool onEdge = false;
            for (size_t j = 0; j < n && !onEdge; ++j) {
                const Box& b = boxes[j];
                if (j == k || orient[j] == 0 || q.X < b.x0 || q.X > b.x1 || q.Y < b.y0 || q.Y > b.y1) continue;
                const int r = ClipperLib::PointInPolygon(q, f.paths[j]);
                if (r < 0) onEdge = true;
                else if (r > 0) w += orient[j];
            }
            if (!onEdge) {
                outside = w;
                found = true;
            }
        }
        if (!found) return std::nullopt;
        const int c = int(filled(outside + orient[k])) - int(filled(outside));
        sumFlat += c * std::fabs(flatArea[k]);
        sumExact += c * std::fabs(e);
    }
    if (meet == Meeting::Touch) {
        // Touching contours may still run through each other there: the resolved region decides.
        const double resolved = resolvedArea(f.paths, p.fillType() == PathFillType::EvenOdd ? ClipperLib::pftEvenOdd
                                                                                           : ClipperLib::pftNonZero);
        if (std::fabs(resolved - sumFlat) > 1.0 + 1e-9 * resolved) return std::nullopt;
    }
    return std::max(0.0, sumExact);
}

double segmentDistanceSquared(Vec2 p, Vec2 a, Vec2 b);

// Polygons back to a path, where runs of vertices that lie on one source curve become that curve
// again (chopped to the run, and stretched to the intersection points at the ends).
Path recoverCurves(const ClipperLib::Paths& polys, CurveSources& src, const Grid& g) {
    src.finish();
    Path out;
    out.setFillType(PathFillType::EvenOdd);
    const double reach = 3.0 * g.tol + 2.0 / g.scale;  // how far an intersection point may lie off its curve
    // How far a curve may lie off an edge between two points of its flattening: the points between
    // them that Clipper dropped lay on the edge up to rounding, and the curve lies within the
    // flattening tolerance of its flattening. A curve's chord, which closes a shape of a few
    // tolerances (a small arch beside a far larger shape), is no such edge: the curve bulges
    // farther from it.
    const double between = g.tol + 2.0 / g.scale;
    using Entry = CurveSources::Entry;
    for (const auto& poly : polys) {
        const size_t n = poly.size();
        if (n < 3) continue;
        std::vector<std::pair<const Entry*, const Entry*>> cands(n);
        for (size_t i = 0; i < n; ++i) cands[i] = src.at(poly[i]);
        auto isNew = [&](size_t i) { return cands[i].first == cands[i].second; };
        auto gridPoint = [&](size_t i) { return fromGrid(poly[i], g); };
        auto exact = [&](size_t i, const Entry* e) -> PathPoint {
            if (!e) return floatPoint(poly[i], g);
            const PathSegment& s = src.segment(e->seg);
            if (e->t <= 0.0) return s.points[0];
            if (e->t >= 1.0) return s.points[s.pointCount() - 1];
            const Vec2 q = pathgeom::evalSegment(s, e->t);
            return {float(q.x), float(q.y)};
        };
        // Start where a run cannot continue through: a new point or a segment end.
        size_t start = n;
        for (size_t i = 0; i < n && start == n; ++i) {
            if (isNew(i)) start = i;
            for (const Entry* e = cands[i].first; e != cands[i].second && start == n; ++e)
                if (e->t <= 0.0 || e->t >= 1.0) start = i;
        }
        if (start == n) start = 0;
        auto idx = [&](size_t pos) { return (start + pos) % n; };
        // Whether the curve from `last` (or from lastT where the vertex before is no point of the
        // curve's flattening) to t (point `step` of its flattening, or -1) runs along the edge into
        // vertex `pos`: two ends of one curve joined by its chord (a contour closed by a line) are
        // no run along it. Neighbouring points of the flattening run along their chord within its
        // tolerance, and so does a piece that bends well within `between` of its chord (within
        // `reach` where an end is an intersection point).
        auto alongEdge = [&](size_t pos, int seg, const Entry* last, double lastT, int step, double t) {
            if (last && step >= 0 && std::abs(step - last->step) == 1) return true;
            const double off = last && step >= 0 ? between : reach;
            if (last && 2.0 * (src.bend(seg) * (t - lastT) * (t - lastT) + 1.0 / g.scale) <= off) return true;
            const Vec2 p = gridPoint(idx(pos - 1)), q = gridPoint(idx(pos));
            for (double f : {0.25, 0.5, 0.75})
                if (segmentDistanceSquared(pathgeom::evalSegment(src.segment(seg), lastT + (t - lastT) * f), p, q) > off * off)
                    return false;
            return true;
        };
        // The candidate of vertex `pos` on segment `seg` that continues from `lastT` in `dir`: the
        // nearest along the curve of those whose piece runs along the edge. Mostly the nearest of
        // all does; only where it does not are the others looked at.
        auto follow = [&](size_t pos, int seg, const Entry* last, double lastT, int dir) -> const Entry* {
            const auto& c = cands[idx(pos)];
            auto nearest = [&](bool along) {
                const Entry* best = nullptr;
                for (const Entry* e = c.first; e != c.second; ++e) {
                    if (e->seg != seg || e->t == lastT) continue;
                    const int d = e->t > lastT ? 1 : -1;
                    if (dir != 0 && d != dir) continue;
                    if (along && !alongEdge(pos, seg, last, lastT, e->step, e->t)) continue;
                    if (!best || std::fabs(e->t - lastT) < std::fabs(best->t - lastT)) best = e;
                }
                return best;
            };
            const Entry* best = nearest(false);
            return !best || alongEdge(pos, seg, last, lastT, best->step, best->t) ? best : nearest(true);
        };
        out.moveTo(exact(idx(0), isNew(idx(0)) ? nullptr : cands[idx(0)].first));
        size_t pos = 0;
        while (pos < n) {
            // The longest run of vertices along one curve from here.
            size_t bestEnd = pos;
            int bestSeg = -1;
            double bestT0 = 0, bestT1 = 0;
            const Entry* bestLast = nullptr;
            // From t0, the point of entry `first` or (without one) an intersection point.
            auto tryRun = [&](int seg, double t0, const Entry* first) {
                double lastT = t0;
                int dir = 0;
                size_t k = pos;
                const Entry* last = nullptr;
                const Entry* on = first;  // the entry of vertex k, where it is a point of the curve
                while (k + 1 <= n) {
                    const Entry* e = follow(k + 1, seg, on, lastT, dir);
                    if (!e) break;
                    dir = e->t > lastT ? 1 : -1;
                    lastT = e->t;
                    on = last = e;
                    ++k;
                }
                // Stretch to a following intersection point that lies on the same curve.
                if (k + 1 <= n && dir != 0 && isNew(idx(k + 1))) {
                    double dist;
                    const double t = pathgeom::projectOnSegment(src.segment(seg), gridPoint(idx(k + 1)), lastT, &dist);
                    if (dist <= reach && (t - lastT) * dir > 0 && alongEdge(k + 1, seg, on, lastT, -1, t)) {
                        lastT = t;
                        ++k;
                        last = nullptr;
                    }
                }
                if (k > bestEnd) {
                    bestEnd = k;
                    bestSeg = seg;
                    bestT0 = t0;
                    bestT1 = lastT;
                    bestLast = last;
                }
            };
            if (!isNew(idx(pos))) {
                for (const Entry* e = cands[idx(pos)].first; e != cands[idx(pos)].second; ++e) tryRun(e->seg, e->t, e);
            } else if (pos + 1 <= n) {
                // An intersection point: it lies on the curve the next vertices follow.
                const auto& next = cands[idx(pos + 1)];
                for (const Entry* e = next.first; e != next.second; ++e) {
                    const Entry* after = pos + 2 <= n ? follow(pos + 2, e->seg, e, e->t, 0) : nullptr;
                    double dist;
                    const double t = pathgeom::projectOnSegment(src.segment(e->seg), gridPoint(idx(pos)), e->t, &dist);
                    if (dist > reach || t == e->t) continue;
                    if (after && (after->t - e->t) * (e->t - t) <= 0) continue;
                    tryRun(e->seg, t, nullptr);
                }
            }
            if (bestSeg >= 0 && src.segment(bestSeg).verb != PathVerb::Line) {
                pathgeom::appendSegmentPart(out, src.segment(bestSeg), bestT0, bestT1, exact(idx(bestEnd), bestLast));
                pos = bestEnd;
            } else {
                // The line back to the start is the close.
                const size_t nextIdx = idx(pos + 1);
                if (pos + 1 < n) out.lineTo(exact(nextIdx, isNew(nextIdx) ? nullptr : cands[nextIdx].first));
                ++pos;
            }
        }
        out.close();
    }
    return out;
}

// Whether some polygon turns back on itself at a vertex (edges within about 11 degrees): only
// near such a spike can two curves that stay within the tolerance of their runs meet.
bool hasSpike(const ClipperLib::Paths& ps) {
    for (const ClipperLib::Path& p : ps) {
        const size_t n = p.size();
        for (size_t i = 0; i < n; ++i) {
            const ClipperLib::IntPoint &o = p[i], &a = p[i == 0 ? n - 1 : i - 1], &b = p[i + 1 == n ? 0 : i + 1];
            const double ax = double(a.X - o.X), ay = double(a.Y - o.Y), bx = double(b.X - o.X), by = double(b.Y - o.Y);
            const double dot = ax * bx + ay * by, cr = ax * by - ay * bx;
            if (dot > 0 && std::fabs(cr) < 0.2 * dot) return true;
        }
    }
    return false;
}

// Whether the curves of `r` cross, seen through a flattening far finer than the polygon pass's: a
// curve recovered along a polygon run, or one of the curve engine, lies within the flattening
// tolerance of that run, so where a result is thinner than that (the tip of a sliver between two
// nearly equal curves) two curves may cross although their polygons do not; and where the grid is
// finer than float, points rounded to float may make any two edges cross.
bool crossesWhenFine(const Path& r, const Grid& g0) {
    // On a grid 64 times finer than the operands' one (coordinates stay below 2^30, which the
    // sweep's 32-bit points hold), so that crossings as small as the float steps of the
    // coordinates show at any distance from the origin.
    Grid g = g0;
    g.scale *= 64;
    ClipperLib::Paths polys;
    ClipperLib::Path* poly = nullptr;
    auto add = [&](Vec2 q) {
        const ClipperLib::IntPoint ip = toGrid(q, g);
        if (poly->empty() || !(poly->back() == ip)) poly->push_back(ip);
    };
    bool curves = false;
    const double fineTol = std::max(g.tol * (1.0 / 64), 4.0 / g.scale);
    std::vector<Vec2> pts;
    for (const PathSegment& s : r.iter()) {
        if (s.verb == PathVerb::Move) {
            polys.emplace_back();
            poly = &polys.back();
            add(v(s.points[0]));
            continue;
        }
        if (!poly || s.verb == PathVerb::Close) continue;
        if (s.verb == PathVerb::Line) {
            add(v(s.points[1]));
            continue;
        }
        curves = true;
        pts.clear();
        pathgeom::flattenSegment(s, fineTol, pts);
        for (const Vec2& q : pts) add(q);
    }
    // Straight edges cross only where rounding to float moved their ends.
    if (!curves && !finerThanFloat(g0)) return false;
    for (ClipperLib::Path& p : polys)
        while (p.size() > 1 && p.back() == p.front()) p.pop_back();
    polys.erase(std::remove_if(polys.begin(), polys.end(), [](const ClipperLib::Path& p) { return p.size() < 3; }),
                polys.end());
    return meetings(polys) == Meeting::Cross;
}

// The polygon result with its curves recovered, or as plain polygons where the recovered curves
// would cross.
Path polygonResult(ClipperLib::Paths polys, CurveSources& src, const Grid& g) {
    if (src.empty()) return fromClipper(polys, g);
    Path curved = recoverCurves(polys, src, g);
    // Its new points are rounded to float, which on a grid finer than float may also cross.
    if ((!hasSpike(polys) && !finerThanFloat(g)) || !crossesWhenFine(curved, g)) return curved;
    // At the tip of a sliver, where Clipper's rounding may leave edges crossing too.
    resolveCrossings(polys);
    return fromClipper(polys, g);
}

// ---- lib2geom side ----

// The curve engine works in a frame centred on the operands and scaled by a power of two to a
// size of about a hundred: its fixed tolerances (1e-6) then stand for the same part of a figure at
// any size and any distance from the origin, and no coordinate carries the offset's digits.
Frame curveFrame(const QRectF& box) {
    Frame f;
    f.origin = {box.center().x(), box.center().y()};
    const double size = std::max(box.width(), box.height());
    if (size > 0 && std::isfinite(size)) {
        int e = 0;
        std::frexp(size, &e);
        f.scale = std::ldexp(1.0, std::clamp(7 - e, -1000, 1000));
    }
    return f;
}

Geom::Point toFrame(const Frame& f, Vec2 p) {
    const Vec2 q = f.to(p);
    return Geom::Point(q.x, q.y);
}

Vec2 fromFrame(const Frame& f, const Geom::Point& q) { return f.from({q[Geom::X], q[Geom::Y]}); }

using pathgeom::BoundedBezier;

// One contour as the curve engine gets it, its curves as BoundedBezier so that no root finding of
// lib2geom's runs under the boolean graph. A curve whose control points lie within `eps` of its
// chord (a straight line written as a curve, as drawing exports write them) becomes its line, a
// segment that ends within `eps` of where the contour stands is dropped (the next one starts from
// there), a curve that ends where it starts goes as two halves, and a curve that turns beside an
// end goes as monotone pieces.
class GeomContour {
public:
    GeomContour(Vec2 start, double eps, const Frame& frame)
        : _frame(frame), _path(toFrame(frame, start)), _start(start), _cur(start), _eps(eps) {}

    void line(Vec2 e) {
        if (near(e, _cur)) return;
        _path.appendNew<Geom::LineSegment>(gp(e));
        _cur = e;
    }
    // Control points and end of a quadratic or cubic from the current point.
    void curve(const Vec2* ctrl, int count, Vec2 e, bool mayHalve = true) {
        Vec2 pts[4] = {_cur};
        for (int i = 0; i < count; ++i) pts[i + 1] = ctrl[i];
        pts[count + 1] = e;
        const int n = count + 2;
        if (near(e, _cur)) {
            if (allNearCurrent(pts, n) || !mayHalve) return;
            Vec2 first[4], second[4];
            if (count == 1) {
                pathgeom::chopQuad(pts, 0, 0.5, first);
                pathgeom::chopQuad(pts, 0.5, 1, second);
            } else {
                pathgeom::chopCubic(pts, 0, 0.5, first);
                pathgeom::chopCubic(pts, 0.5, 1, second);
            }
            curve(first + 1, count, first[n - 1], false);
            curve(second + 1, count, e, false);
            return;
        }
        if (!controlsOnChord(pts, n, _eps)) {
            if (turnsNearAnEnd(pts, n)) {
                monotonePieces(pts, n);
            } else {
                if (count == 1) _path.appendNew<BoundedBezier<2>>(gp(ctrl[0]), gp(e));
                else _path.appendNew<BoundedBezier<3>>(gp(ctrl[0]), gp(ctrl[1]), gp(e));
                _cur = e;
            }
            return;
        }
        // A straight line written as a curve: the line (a run past an end and back fills nothing).
        line(e);
    }
    // Whether x or y of the curve turns back within the first or last hundredth of it, or turns
    // anywhere while the control point beside an end lies level with that end.
    bool turnsNearAnEnd(const Vec2* pts, int n) const {
        double ts[2];
        for (int axis = 0; axis < 2; ++axis) {
            double c[4];
            for (int i = 0; i < n; ++i) c[i] = axis == 0 ? pts[i].x : pts[i].y;
            const int k = n == 3 ? pathgeom::quadExtrema(c, ts) : pathgeom::cubicExtrema(c, ts);
            if (k > 0 && (std::fabs(c[1] - c[0]) <= _eps || std::fabs(c[n - 2] - c[n - 1]) <= _eps)) return true;
            for (int i = 0; i < k; ++i)
                if (ts[i] < 0.01 || ts[i] > 0.99) return true;
        }
        return false;
    }

    // The root finder also recurses without end where a curve's x or y turns back just after an end
    // (it splits at the derivative's first root, which it then takes for an end again). So curves
    // go in pieces that are monotone in x and y, each turning point an exact end of its pieces
    // (the control point beside it level with it), and a turn within `eps` of an end is moved onto
    // that end.
    void monotonePieces(const Vec2* in, int n) {
        Vec2 pts[4];
        std::copy(in, in + n, pts);
        auto at = [](Vec2& q, int axis) -> double& { return axis == 0 ? q.x : q.y; };
        auto extrema = [&](int axis, double* ts) {
            double c[4];
            for (int i = 0; i < n; ++i) c[i] = at(pts[i], axis);
            return n == 3 ? pathgeom::quadExtrema(c, ts) : pathgeom::cubicExtrema(c, ts);
        };
        auto eval = [&](double t) { return n == 3 ? pathgeom::evalQuad(pts, t) : pathgeom::evalCubic(pts, t); };
        bool levelStart[2] = {false, false}, levelEnd[2] = {false, false};
        struct Cut {
            double t;
            int axis;
        };
        Cut cuts[4];
        int cutCount = 0;
        double ts[2];
        for (int axis = 0; axis < 2; ++axis) {
            // A turn a hair from an end moves onto it: the control point beside that end goes level.
            for (int i = 0, k = extrema(axis, ts); i < k; ++i) {
                const bool nearStart = ts[i] < 0.5;
                const Vec2 end = pts[nearStart ? 0 : n - 1];
                const double shift = at(pts[nearStart ? 1 : n - 2], axis) - at(pts[nearStart ? 0 : n - 1], axis);
                if (std::fabs(shift) > _eps || !near(eval(ts[i]), end)) continue;
                if (nearStart) at(pts[1], axis) = at(pts[0], axis);
                else at(pts[n - 2], axis) = at(pts[n - 1], axis);
            }
            levelStart[axis] = at(pts[1], axis) == at(pts[0], axis);
            levelEnd[axis] = at(pts[n - 2], axis) == at(pts[n - 1], axis);
            for (int i = 0, k = extrema(axis, ts); i < k; ++i)
                if (ts[i] > 1e-9 && ts[i] < 1 - 1e-9) cuts[cutCount++] = {ts[i], axis};
        }
        // Four cuts at most: sorted by insertion (std::sort's unrolled form trips GCC's bounds check).
        for (int i = 1; i < cutCount; ++i)
            for (int j = i; j > 0 && cuts[j].t < cuts[j - 1].t; --j) std::swap(cuts[j], cuts[j - 1]);
        double t0 = 0;
        bool startLevel[2] = {levelStart[0], levelStart[1]};
        for (int i = 0; i <= cutCount; ++i) {
            const bool last = i == cutCount;
            const double t1 = last ? 1.0 : cuts[i].t;
            bool endLevel[2] = {last && levelEnd[0], last && levelEnd[1]};
            if (!last) endLevel[cuts[i].axis] = true;
            // Cuts at one turn in both axes (a cusp) make one cut.
            while (!last && i + 1 < cutCount && cuts[i + 1].t - t1 <= 1e-9) endLevel[cuts[++i].axis] = true;
            Vec2 piece[4];
            if (n == 3) pathgeom::chopQuad(pts, t0, t1, piece);
            else pathgeom::chopCubic(pts, t0, t1, piece);
            if (last) piece[n - 1] = pts[n - 1];
            emitPiece(piece, n, startLevel, endLevel);
            t0 = t1;
            startLevel[0] = endLevel[0];
            startLevel[1] = endLevel[1];
        }
    }

    // One monotone piece from the current point, its turning ends kept level.
    void emitPiece(Vec2* q, int n, const bool* startLevel, const bool* endLevel) {
        const Vec2 e = q[n - 1];
        if (allNearCurrent(q, n)) {
            line(e);
            return;
        }
        q[0] = _cur;
        if (startLevel[0]) q[1].x = q[0].x;
        if (startLevel[1]) q[1].y = q[0].y;
        if (endLevel[0]) q[n - 2].x = e.x;
        if (endLevel[1]) q[n - 2].y = e.y;
        if (n == 3) _path.appendNew<BoundedBezier<2>>(gp(q[1]), gp(e));
        else _path.appendNew<BoundedBezier<3>>(gp(q[1]), gp(q[2]), gp(e));
        _cur = e;
    }

    // Appends the contour, closed, when it has any segment.
    void finishInto(Geom::PathVector& pv) {
        if (_path.empty()) return;
        // A contour that ends a hair from its start ends at its start, with no closing sliver.
        if (near(_cur, _start) && (_cur.x != _start.x || _cur.y != _start.y)) {
            if (_path.size_open() > 1) _path.setFinal(gp(_start));
            else return;
        }
        _path.close(true);
        pv.push_back(_path);
    }

private:
    bool near(Vec2 a, Vec2 b) const { return std::fabs(a.x - b.x) <= _eps && std::fabs(a.y - b.y) <= _eps; }
    // Whether every point after the first lies within `eps` of the current point.
    bool allNearCurrent(const Vec2* pts, int n) const {
        for (int i = 1; i < n; ++i)
            if (!near(pts[i], _cur)) return false;
        return true;
    }

    Geom::Point gp(Vec2 p) const { return toFrame(_frame, p); }

    Frame _frame;
    Geom::Path _path;
    Vec2 _start, _cur;
    double _eps;
};

Geom::PathVector toGeom(const Path& p, const Grid& g, const Frame& frame) {
    Geom::PathVector pv;
    std::optional<GeomContour> current;
    const double eps = g.straight;
    std::vector<Vec2> cubics;
    for (const PathSegment& s : p.iter()) {
        if (s.verb == PathVerb::Move) {
            if (current) current->finishInto(pv);
            current.emplace(v(s.points[0]), eps, frame);
            continue;
        }
        if (!current || s.verb == PathVerb::Close) continue;
        switch (s.verb) {
        case PathVerb::Line:
            current->line(v(s.points[1]));
            break;
        case PathVerb::Quad: {
            const Vec2 c = v(s.points[1]);
            current->curve(&c, 1, v(s.points[2]));
            break;
        }
        case PathVerb::Cubic: {
            const Vec2 c[2] = {v(s.points[1]), v(s.points[2])};
            current->curve(c, 2, v(s.points[3]));
            break;
        }
        case PathVerb::Conic: {
            if (straightCurve(s, eps)) {
                current->line(v(s.points[2]));
                break;
            }
            const Vec2 c[3] = {v(s.points[0]), v(s.points[1]), v(s.points[2])};
            cubics.clear();
            pathgeom::conicToCubics(c, s.weight, g.conicTol, cubics);
            for (size_t i = 0; i + 2 < cubics.size(); i += 3) current->curve(&cubics[i], 2, cubics[i + 2]);
            break;
        }
        default:
            break;
        }
    }
    if (current) current->finishInto(pv);
    return pv;
}

// The curve engine's result as a path about the grid's origin, where floats hold it as finely as
// the grid does. Curve ends within a couple of grid steps of each other become one point: where
// two contours touch (the pieces of an xor meet at the operands' crossings), each reaches the point
// from its own curve, and rounding the two to float apart would let contours that meet at a
// shallow angle cross there.
Path fromGeom(const Geom::PathVector& pv, const Grid& g, const Frame& frame) {
    auto local = [&](const Geom::Point& q) { return fromFrame(frame, q) - g.origin; };
    std::vector<Vec2> ends;
    for (const Geom::Path& gpth : pv) {
        if (gpth.empty()) continue;
        ends.push_back(local(gpth.initialPoint()));
        for (size_t i = 0; i < gpth.size_open(); ++i) ends.push_back(local(gpth[i].finalPoint()));
    }
    {
        const double snap = 2.0 / g.scale;
        std::vector<std::uint32_t> order(ends.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = std::uint32_t(i);
        std::sort(order.begin(), order.end(), [&](std::uint32_t i, std::uint32_t j) { return ends[i].x < ends[j].x; });
        std::vector<bool> moved(ends.size(), false);
        for (size_t i = 0; i < order.size(); ++i) {
            if (moved[order[i]]) continue;
            const Vec2 q = ends[order[i]];
            for (size_t j = i + 1; j < order.size() && ends[order[j]].x - q.x <= snap; ++j)
                if (!moved[order[j]] && std::fabs(ends[order[j]].y - q.y) <= snap) {
                    ends[order[j]] = q;
                    moved[order[j]] = true;
                }
        }
    }
    Path out;
    out.setFillType(PathFillType::EvenOdd);
    auto f = [&](const Geom::Point& q) { return pp(local(q)); };
    size_t next = 0;
    for (const Geom::Path& gpth : pv) {
        if (gpth.empty()) continue;
        PathPoint cur = pp(ends[next++]);
        out.moveTo(cur);
        for (size_t i = 0; i < gpth.size_open(); ++i) {
            const Geom::Curve& c = gpth[i];
            const PathPoint e = pp(ends[next++]);
            const auto* bz = dynamic_cast<const Geom::BezierCurve*>(&c);
            const unsigned order = bz ? bz->order() : 0;
            if (order == 2) {
                const PathPoint a = f(bz->controlPoint(1));
                if (e == cur && a == cur) continue;
                out.quadTo(a, e);
            } else if (order == 3) {
                const PathPoint a = f(bz->controlPoint(1)), b = f(bz->controlPoint(2));
                if (e == cur && a == cur && b == cur) continue;
                out.cubicTo(a, b, e);
            } else if (order == 1) {
                if (e == cur) continue;
                out.lineTo(e);
            } else {
                for (int k = 1; k < 16; ++k) out.lineTo(f(c.pointAt(k / 16.0)));
                out.lineTo(e);
            }
            cur = e;
        }
        if (gpth.closed()) out.close();
    }
    return out;
}

// a op b by the curve engine, about the grid's origin (see fromGeom).
std::optional<Path> geomCombine(const Path& a, const Path& b, PathOp op, const Grid& g) {
    try {
        const Frame frame = curveFrame(bothBoxes(a.controlBounds(), b.controlBounds()));
        Geom::PathIntersectionGraph graph(toGeom(a, g, frame), toGeom(b, g, frame));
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
        Path out = fromGeom(r, g, frame);
        if (!out.isFinite()) return std::nullopt;
        return out;
    } catch (...) {
        return std::nullopt;
    }
}

struct Outline {
    double area = 0;  // unsigned, in grid units
    bool positive = true;  // orientation
    int contour = -1;
    double perimeter = 0;
    ClipperLib::cInt minX = 0, minY = 0, maxX = 0, maxY = 0;
    const Outline* match = nullptr;
};

std::vector<Outline> outlines(const ClipperLib::Paths& ps, const std::vector<int>* contours, double minArea) {
    std::vector<Outline> out;
    for (size_t k = 0; k < ps.size(); ++k) {
        const auto& p = ps[k];
        Outline o;
        const double signedArea = ClipperLib::Area(p);
        o.area = std::fabs(signedArea);
        if (o.area <= minArea) continue;
        o.positive = signedArea > 0;
        o.contour = contours ? (*contours)[k] : int(k);
        o.minX = o.maxX = p[0].X;
        o.minY = o.maxY = p[0].Y;
        for (size_t i = 0; i < p.size(); ++i) {
            const auto& a = p[i];
            const auto& b = p[(i + 1) % p.size()];
            const double dx = double(a.X - b.X), dy = double(a.Y - b.Y);
            o.perimeter += std::sqrt(dx * dx + dy * dy);
            o.minX = std::min(o.minX, a.X);
            o.maxX = std::max(o.maxX, a.X);
            o.minY = std::min(o.minY, a.Y);
            o.maxY = std::max(o.maxY, a.Y);
        }
        out.push_back(o);
    }
    std::sort(out.begin(), out.end(), [](const Outline& x, const Outline& y) { return x.area > y.area; });
    return out;
}

// The contour `segs` with its segments in the opposite order, closed.
void appendReversed(Path& out, const std::vector<PathSegment>& segs) {
    if (segs.empty()) return;
    out.moveTo(segs.back().points[segs.back().pointCount() - 1]);
    for (auto it = segs.rbegin(); it != segs.rend(); ++it) {
        const auto& p = it->points;
        switch (it->verb) {
        case PathVerb::Quad:
            out.quadTo(p[1], p[0]);
            break;
        case PathVerb::Conic:
            out.conicTo(p[1], p[0], it->weight);
            break;
        case PathVerb::Cubic:
            out.cubicTo(p[2], p[1], p[0]);
            break;
        default:
            out.lineTo(p[0]);
            break;
        }
    }
    out.close();
}

// `p` moved by `by`, each point rounded to float once; absent where `by` is nothing (a grid at
// the origin), so that the common case copies nothing.
std::optional<Path> shifted(const Path& p, Vec2 by) {
    if (by.x == 0 && by.y == 0) return std::nullopt;
    Path out;
    out.setFillType(p.fillType());
    for (PathSegment s : p.iter()) {
        for (int i = 0; i < s.pointCount(); ++i) s.points[i] = pp(v(s.points[i]) + by);
        out.appendSegment(s);
    }
    return out;
}

// A curve result that has the same contours as the polygon result (one for one, each with the same
// area and bounds within the flattening tolerance), with each contour turned to run the way its
// polygon runs, so outer contours and holes fill alike under both fill rules. A crossing or
// overlapping contour cannot match, since the polygon result has none. Absent when they differ.
// The answer is made of `contours` moved by `offset`. They are checked moved about the grid's
// origin instead (the curve engine's result lies there already): far from the origin, float steps
// in place may be as large as the shapes. The answer is checked only for edges that rounding to
// float made cross.
std::optional<Path> agreeing(const Path& contours, Vec2 offset, const ClipperLib::Paths& polygons, const Grid& g0) {
    const std::optional<Path> local = shifted(contours, offset - g0.origin), placed = shifted(contours, offset);
    const Path& candidate = local ? *local : contours;
    const Path& result = placed ? *placed : contours;
    if (!candidate.isFinite() || !result.isFinite()) return std::nullopt;
    // The candidate lies about the grid's origin, where floats are as fine as the grid.
    Grid g = g0;
    g.origin = {0, 0};
    g.floatStep = 1.0 / g.scale;
    const Flat flat = flatten(candidate, g);
    const double dev = (g.tol * 2.0 + g.conicTol) * g.scale;  // allowed offset of an edge, grid units
    const double minArea = dev * dev;
    const std::vector<Outline> want = outlines(polygons, nullptr, minArea);
    std::vector<Outline> have = outlines(flat.paths, &flat.contours, minArea);
    if (want.size() != have.size()) return std::nullopt;
    std::vector<bool> used(want.size(), false);
    for (Outline& h : have) {
        for (size_t k = 0; k < want.size() && !h.match; ++k) {
            const Outline& w = want[k];
            if (used[k]) continue;
            const double areaTol = (h.perimeter + w.perimeter) * dev + 16.0;
            if (std::fabs(h.area - w.area) > areaTol) continue;
            const double boxTol = dev + 2.0;
            if (std::abs(double(h.minX - w.minX)) > boxTol || std::abs(double(h.maxX - w.maxX)) > boxTol ||
                std::abs(double(h.minY - w.minY)) > boxTol || std::abs(double(h.maxY - w.maxY)) > boxTol)
                continue;
            used[k] = true;
            h.match = &w;
        }
        if (!h.match) return std::nullopt;
    }
    // Its contours neither cross nor overlap, and its exact area is the polygon result's area up to
    // the flattening of the operands (each edge of that result is off by at most the tolerance).
    const std::optional<double> exact = nestedArea(candidate, flat, g);
    if (!exact) return std::nullopt;
    double perimeter = 0;
    for (const Outline& w : want) perimeter += w.perimeter;
    const double unit = 1.0 / g.scale;
    const double wantArea = std::fabs(areaOf(polygons)) * unit * unit;
    if (std::fabs(*exact - wantArea) > (2.0 * g.tol + 2.0 * unit) * perimeter * unit + 16.0 * unit * unit)
        return std::nullopt;
    // Keep the matched contours (slivers below the tolerance go), each turned the polygon's way.
    std::vector<int> turn(size_t(candidate.contourCount()), -1);  // -1 drop, 0 keep, 1 reverse
    for (const Outline& h : have) turn[size_t(h.contour)] = h.positive == h.match->positive ? 0 : 1;
    Path out;
    out.setFillType(PathFillType::EvenOdd);
    std::vector<PathSegment> contour;
    int index = -1;
    auto flush = [&] {
        if (index >= 0 && turn[size_t(index)] == 1) {
            appendReversed(out, contour);
        } else if (index >= 0 && turn[size_t(index)] == 0 && !contour.empty()) {
            out.moveTo(contour.front().points[0]);
            for (const PathSegment& s : contour) out.appendSegment(s);
            out.close();
        }
        contour.clear();
    };
    for (const PathSegment& s : result.iter()) {
        if (s.verb == PathVerb::Move) {
            flush();
            ++index;
        } else if (s.verb != PathVerb::Close) {
            contour.push_back(s);
        }
    }
    flush();
    if ((hasSpike(polygons) || finerThanFloat(g0)) && crossesWhenFine(out, g0)) return std::nullopt;
    return out;
}

// ---- coincident contours ----

struct Contour {
    std::vector<PathSegment> segs;  // drawing segments (no move, no close)
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    double areaTwice = 0;
    std::vector<Vec2> pts;  // flattened, when needed
    double size() const { return std::max(maxX - minX, maxY - minY); }
};

// Grows the box [lo, hi] to the segment's drawn extent: its end and the extrema of its curve. Control
// points would not do: one circle drawn in three arcs and in four has different control points.
void growByExtent(const PathSegment& s, Vec2& lo, Vec2& hi) {
    auto add = [&](Vec2 q) {
        lo.x = std::min(lo.x, q.x);
        lo.y = std::min(lo.y, q.y);
        hi.x = std::max(hi.x, q.x);
        hi.y = std::max(hi.y, q.y);
    };
    const int n = s.pointCount();
    add(v(s.points[n - 1]));
    if (s.verb != PathVerb::Quad && s.verb != PathVerb::Conic && s.verb != PathVerb::Cubic) return;
    double cx[4], cy[4], ts[4];
    for (int i = 0; i < n; ++i) {
        cx[i] = s.points[i].x;
        cy[i] = s.points[i].y;
    }
    int k = 0;
    if (s.verb == PathVerb::Quad) {
        k = pathgeom::quadExtrema(cx, ts);
        k += pathgeom::quadExtrema(cy, ts + k);
    } else if (s.verb == PathVerb::Conic) {
        k = pathgeom::conicExtrema(cx, s.weight, ts);
        k += pathgeom::conicExtrema(cy, s.weight, ts + k);
    } else {
        k = pathgeom::cubicExtrema(cx, ts);
        k += pathgeom::cubicExtrema(cy, ts + k);
    }
    for (int i = 0; i < k; ++i) add(pathgeom::evalSegment(s, ts[i]));
}

std::vector<Contour> contoursOf(const Path& p) {
    std::vector<Contour> out;
    const std::vector<double> areas = contourAreasTwice(p);
    for (const PathSegment& s : p.iter()) {
        if (s.verb == PathVerb::Move) {
            out.emplace_back();
            out.back().minX = out.back().maxX = s.points[0].x;
            out.back().minY = out.back().maxY = s.points[0].y;
            continue;
        }
        if (out.empty() || s.verb == PathVerb::Close || !segmentHasLength(s)) continue;
        Contour& c = out.back();
        c.segs.push_back(s);
        Vec2 lo{c.minX, c.minY}, hi{c.maxX, c.maxY};
        growByExtent(s, lo, hi);
        c.minX = lo.x;
        c.minY = lo.y;
        c.maxX = hi.x;
        c.maxY = hi.y;
    }
    for (size_t i = 0; i < out.size() && i < areas.size(); ++i) out[i].areaTwice = areas[i];
    return out;
}

void flattenContour(Contour& c, double tol) {
    if (!c.pts.empty() || c.segs.empty()) return;
    c.pts.push_back(v(c.segs.front().points[0]));
    for (const PathSegment& s : c.segs) pathgeom::flattenSegment(s, tol, c.pts);
}

double segmentDistanceSquared(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a, ap = p - a;
    const double len = ab.x * ab.x + ab.y * ab.y;
    double t = len > 0 ? (ap.x * ab.x + ap.y * ab.y) / len : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const Vec2 d = ap - ab * t;
    return d.x * d.x + d.y * d.y;
}

// Whether every point of `pts` lies within `tol` of the closed polyline `poly` (edges bucketed in
// a coarse grid so that long outlines stay linear).
bool allWithin(const std::vector<Vec2>& pts, const std::vector<Vec2>& poly, double tol) {
    if (poly.size() < 2) return false;
    double x0 = poly[0].x, y0 = poly[0].y, x1 = x0, y1 = y0;
    for (const Vec2& q : poly) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    x0 -= tol;
    y0 -= tol;
    const int cells = int(std::clamp(std::sqrt(double(poly.size())) * 2.0, 1.0, 128.0));
    const double cell = std::max({(x1 - x0 + tol) / cells, (y1 - y0 + tol) / cells, tol, 1e-30});
    auto cellOf = [&](double x, double y) {
        const int cx = std::clamp(int((x - x0) / cell), 0, cells - 1), cy = std::clamp(int((y - y0) / cell), 0, cells - 1);
        return std::pair<int, int>{cx, cy};
    };
    std::vector<std::vector<int>> bucket(size_t(cells * cells));
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec2 a = poly[i], b = poly[(i + 1) % n];
        const auto [ax, ay] = cellOf(std::min(a.x, b.x) - tol, std::min(a.y, b.y) - tol);
        const auto [bx, by] = cellOf(std::max(a.x, b.x) + tol, std::max(a.y, b.y) + tol);
        for (int cy = ay; cy <= by; ++cy)
            for (int cx = ax; cx <= bx; ++cx) bucket[size_t(cy * cells + cx)].push_back(int(i));
    }
    const double tol2 = tol * tol;
    for (const Vec2& q : pts) {
        if (q.x < x0 || q.y < y0 || q.x > x1 + tol || q.y > y1 + tol) return false;
        const auto [cx, cy] = cellOf(q.x, q.y);
        bool near = false;
        for (int i : bucket[size_t(cy * cells + cx)]) {
            if (segmentDistanceSquared(q, poly[size_t(i)], poly[(size_t(i) + 1) % n]) <= tol2) {
                near = true;
                break;
            }
        }
        if (!near) return false;
    }
    return true;
}

// Whether two contours run within `tol` of each other along their whole length.
bool coincident(Contour& a, Contour& b, double tol) {
    if (std::fabs(a.minX - b.minX) > tol || std::fabs(a.maxX - b.maxX) > tol || std::fabs(a.minY - b.minY) > tol ||
        std::fabs(a.maxY - b.maxY) > tol)
        return false;
    // Same orientation or opposite, the enclosed areas differ by at most the band along the outline.
    const double band = 16.0 * tol * ((a.maxX - a.minX) + (a.maxY - a.minY));
    if (std::fabs(std::fabs(a.areaTwice) - std::fabs(b.areaTwice)) > band) return false;
    flattenContour(a, tol * 0.125);
    flattenContour(b, tol * 0.125);
    return allWithin(a.pts, b.pts, tol) && allWithin(b.pts, a.pts, tol);
}

// Drawn bounds of each contour.
std::vector<QRectF> contourBoxes(const Path& p) {
    std::vector<QRectF> out;
    Vec2 lo, hi;
    auto flush = [&] {
        if (!out.empty()) out.back() = QRectF(QPointF(lo.x, lo.y), QPointF(hi.x, hi.y));
    };
    for (const PathSegment& s : p.iter()) {
        if (s.verb == PathVerb::Move) {
            flush();
            out.emplace_back();
            lo = hi = v(s.points[0]);
            continue;
        }
        if (!out.empty()) growByExtent(s, lo, hi);
    }
    flush();
    return out;
}

// How close two contours of about `size` must run to count as one: a part of their size, and at
// least a few float steps of the largest coordinate, which two drawings of one curve far from the
// origin differ by. Those steps count only up to a small part of the contours themselves: a shape
// a few float steps across far out is another shape than its neighbour, however close.
double coincidenceTolerance(double size, const Grid& g) {
    return std::max(kRelativeCoincidence * size, std::min(8.0 * g.writeStep(), size / 32));
}

// Each contour of `b` that runs within the coincidence tolerance of a contour of `a` along its
// whole length is replaced by that contour of `a`, turned the way it ran: a circle imported from
// arcs and the same circle drawn with four cubics, a hole redrawn from another start point, a copy
// rotated by a hair are then one and the same curve in both operands, and the combination comes out
// exact (an empty xor) instead of as slivers between two approximations. Absent when nothing changed.
std::optional<Path> adoptCoincidentContours(const Path& a, const Path& b, const Grid& g) {
    if (a.isEmpty() || b.isEmpty()) return std::nullopt;
    {
        // Most pairs of operands have no two contours with nearly the same bounds: stop early.
        const std::vector<QRectF> ba = contourBoxes(a), bb = contourBoxes(b);
        bool any = false;
        for (size_t j = 0; j < bb.size() && !any; ++j)
            for (size_t i = 0; i < ba.size() && !any; ++i) {
                const QRectF &x = ba[i], &y = bb[j];
                const double tol = coincidenceTolerance(std::max({x.width(), x.height(), y.width(), y.height()}), g);
                any = std::fabs(x.left() - y.left()) <= tol && std::fabs(x.right() - y.right()) <= tol &&
                      std::fabs(x.top() - y.top()) <= tol && std::fabs(x.bottom() - y.bottom()) <= tol;
            }
        if (!any) return std::nullopt;
    }
    std::vector<Contour> ca = contoursOf(a), cb = contoursOf(b);
    bool changed = false;
    std::vector<int> source(cb.size(), -1);
    for (size_t j = 0; j < cb.size(); ++j) {
        if (cb[j].segs.empty()) continue;
        for (size_t i = 0; i < ca.size(); ++i) {
            if (ca[i].segs.empty()) continue;
            if (ca[i].segs == cb[j].segs) break;  // already the same curve
            const double tol = coincidenceTolerance(std::max(ca[i].size(), cb[j].size()), g);
            if (coincident(ca[i], cb[j], tol)) {
                source[j] = int(i);
                changed = true;
                break;
            }
        }
    }
    if (!changed) return std::nullopt;
    Path out;
    out.setFillType(b.fillType());
    for (size_t j = 0; j < cb.size(); ++j) {
        const std::vector<PathSegment>& segs = source[j] >= 0 ? ca[size_t(source[j])].segs : cb[j].segs;
        if (segs.empty()) continue;
        const bool turn = source[j] >= 0 && (ca[size_t(source[j])].areaTwice > 0) != (cb[j].areaTwice > 0);
        if (turn) {
            appendReversed(out, segs);
        } else {
            out.moveTo(segs.front().points[0]);
            for (const PathSegment& s : segs) out.appendSegment(s);
            out.close();
        }
    }
    return out;
}

Path closedCopy(const Path& p) {
    Path out;
    out.setFillType(p.fillType());
    for (const PathSegment& s : p.iter()) {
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

namespace {
Path combineChecked(const Path& a, const Path& b, PathOp op, PathOps::Engine engine);

// Whether the points of a contour, control points included, all lie on one line up to what
// rounding each to float moves it (its points all coincide, or it is a straight pen line): it runs
// along that line and back (curves stay within the hull of their control points) and encloses
// nothing. Left in, one far from the others would stretch the grid over the whole distance, and
// the grid would round it to slivers of its step.
bool enclosesNothing(const PathPoint* pts, size_t count) {
    // The point farthest from the first, which is one end of the line, and the largest coordinate.
    const Vec2 o = v(pts[0]);
    size_t far = 0;
    double squared = 0;
    float largest = 0;
    for (size_t i = 1; i < count; ++i) {
        const double dx = double(pts[i].x) - o.x, dy = double(pts[i].y) - o.y;
        const double s = dx * dx + dy * dy;
        if (s > squared) {
            squared = s;
            far = i;
        }
        largest = std::max(largest, std::max(std::fabs(pts[i].x), std::fabs(pts[i].y)));
    }
    if (squared == 0) return true;
    const Vec2 a = v(pts[far]);
    largest = std::max(largest, std::max(std::fabs(pts[0].x), std::fabs(pts[0].y)));
    // A few float steps across, floats cannot tell a line from a shape: one that encloses an area
    // there is kept as the shape it is (an 8 x 8 square 100,000,000 out is one float step across).
    const double few = 4.0 * floatStep(largest);
    if (squared <= few * few) {
        double twice = 0;
        for (size_t i = 1; i + 1 < count; ++i) {
            const Vec2 p = v(pts[i]) - o, q = v(pts[i + 1]) - o;
            twice += p.x * q.y - p.y * q.x;
        }
        if (twice != 0) return false;
    }
    // Most contours leave the line from the first point to that end at once: a point more than
    // five float steps of the largest coordinate off it is off the line the exact test below
    // takes by more than that test allows (a is the farthest point, so the two lines part by at
    // most twice what the exact line may move).
    const Vec2 e = a - o;
    const double off = 5.0 * floatStep(largest) * std::sqrt(squared);
    for (size_t i = 0; i < count; ++i) {
        const Vec2 q = v(pts[i]) - o;
        if (std::fabs(e.x * q.y - e.y * q.x) > off) return false;
    }
    // The other end: the point farthest from a.
    Vec2 b = a;
    squared = 0;
    for (size_t i = 0; i < count; ++i) {
        const Vec2 q = v(pts[i]), d = q - a;
        const double s = d.x * d.x + d.y * d.y;
        if (s > squared) {
            squared = s;
            b = q;
        }
    }
    const Vec2 d = b - a;
    // Rounding to float moves a coordinate by at most half its float step, so a point by at most
    // (|nx| + |ny|) / 2 of its step across a line of normal n, and the line, a part s of the way
    // from a to b, by as much of (1 - s) times the step at a and s times the step at b.
    const double across = 0.5 * (std::fabs(d.x) + std::fabs(d.y));  // times |d|, as the cross product
    const double stepA = floatStep(a), stepB = floatStep(b);
    for (size_t i = 0; i < count; ++i) {
        const Vec2 q = v(pts[i]) - a;
        const double s = (q.x * d.x + q.y * d.y) / squared;
        const double moved = floatStep(v(pts[i])) + std::fabs(1 - s) * stepA + std::fabs(s) * stepB;
        if (std::fabs(d.x * q.y - d.y * q.x) > across * moved) return false;
    }
    return true;
}

// `p` without its contours that enclose nothing (see enclosesNothing). Absent when it has none.
std::optional<Path> withoutEmptyContours(const Path& p) {
    const std::vector<PathVerb>& verbs = p.verbs();
    const PathPoint* pts = p.points().data();
    const float* weights = p.conicWeights().data();
    std::vector<char> kept;  // for each contour
    size_t first = 0, point = 0;
    bool bends = false;  // a conic of no positive weight leaves the hull of its control points
    auto finish = [&] {
        if (!kept.empty()) kept.back() = bends || !enclosesNothing(pts + first, point - first);
    };
    if (!verbs.empty() && verbs.front() != PathVerb::Move) kept.push_back(1);
    for (const PathVerb verb : verbs) {
        switch (verb) {
        case PathVerb::Move:
            finish();
            kept.push_back(1);
            first = point;
            bends = false;
            point += 1;
            break;
        case PathVerb::Line:
            point += 1;
            break;
        case PathVerb::Conic:
            bends = bends || !(*weights++ > 0);
            point += 2;
            break;
        case PathVerb::Quad:
            point += 2;
            break;
        case PathVerb::Cubic:
            point += 3;
            break;
        case PathVerb::Close:
            break;
        }
    }
    finish();
    if (std::find(kept.begin(), kept.end(), 0) == kept.end()) return std::nullopt;
    Path out;
    out.setFillType(p.fillType());
    size_t contour = 0;
    bool started = false;
    for (const PathSegment& s : p.iter()) {
        if (s.verb == PathVerb::Move && started) ++contour;
        started = true;
        if (kept[contour]) out.appendSegment(s);
    }
    return out;
}
}  // namespace

Path PathOps::combine(const Path& a, const Path& b, PathOp op, Engine engine) {
    if (!a.isFinite() || !b.isFinite()) throw PathOpsError("path combination with non-finite coordinates");
    try {
        const std::optional<Path> a2 = withoutEmptyContours(a), b2 = withoutEmptyContours(b);
        return combineChecked(a2 ? *a2 : a, b2 ? *b2 : b, op, engine);
    } catch (const ClipperLib::clipperException& e) {
        throw PathOpsError(std::string("path combination failed: ") + e.what());
    }
}

namespace {
Path combineChecked(const Path& a, const Path& b0, PathOp op, PathOps::Engine engine) {
    using Engine = PathOps::Engine;
    using Outcome = PathOps::Outcome;
    const Grid g = gridFor(a, b0);
    const std::optional<Path> adopted = adoptCoincidentContours(a, b0, g);
    const Path& b = adopted ? *adopted : b0;

    const bool identical = sameGeometry(a, b);
    if (identical && (op == PathOp::Xor || op == PathOp::Difference || op == PathOp::ReverseDifference)) {
        g_lastOutcome = Outcome::Trivial;
        Path empty;
        empty.setFillType(PathFillType::EvenOdd);
        return empty;
    }

    CurveSources sources;
    const Flat fa = flatten(a, g, &sources, true), fb = flatten(b, g, &sources, true);
    requireKeptByGrid(fa, a, g);
    requireKeptByGrid(fb, b, g);
    ClipperLib::Paths polygons = clip(fa.paths, fillOf(a), fb.paths, fillOf(b), op);
    if (engine == Engine::Polygons) {
        g_lastOutcome = Outcome::Polygons;
        return polygonResult(std::move(polygons), sources, g);
    }
    if (engine == Engine::Curves) {
        g_lastOutcome = Outcome::Curves;
        auto r = geomCombine(a, b, op, g);
        if (!r) throw PathOpsError("curve engine failed");
        if (std::optional<Path> placed = shifted(*r, g.origin)) return std::move(*placed);
        return *r;
    }
    if (polygons.empty()) {
        g_lastOutcome = Outcome::Trivial;
        Path empty;
        empty.setFillType(PathFillType::EvenOdd);
        return empty;
    }

    // Operands whose region is one of them as drawn: that operand, if it is a clean outline.
    std::optional<Path> trivial;
    const bool aEmpty = fa.paths.empty(), bEmpty = fb.paths.empty();
    if (identical) trivial = closedCopy(a);
    else if (bEmpty && (op == PathOp::Union || op == PathOp::Xor || op == PathOp::Difference)) trivial = closedCopy(a);
    else if (aEmpty && (op == PathOp::Union || op == PathOp::Xor || op == PathOp::ReverseDifference)) trivial = closedCopy(b);
    if (trivial) {
        if (auto oriented = agreeing(*trivial, Vec2{}, polygons, g)) {
            g_lastOutcome = Outcome::Trivial;
            return *oriented;
        }
    } else if (sources.empty()) {
        // Straight edges only: the polygon result is exact (up to the grid, far below float steps).
        g_lastOutcome = Outcome::Polygons;
        return fromClipper(polygons, g);
    } else if (a.verbs().size() + b.verbs().size() > kCurveEngineLimit) {
        // The curve engine's cost grows fastest with size; large operands go the polygon way.
    } else {
        if (auto curves = geomCombine(a, b, op, g)) {
            if (auto oriented = agreeing(*curves, g.origin, polygons, g)) {
                g_lastOutcome = Outcome::Curves;
                return *oriented;
            }
        }
        // The curve engine failed on operands small enough for it: the polygon result in its
        // place, from a finer flattening so that it is about as exact.
        Grid fine = g;
        fine.tol = std::max(g.tol * (kRelativeConicTolerance / kRelativeTolerance), std::min(4.0 / g.scale, g.tol));
        CurveSources fineSources;
        const Flat fa2 = flatten(a, fine, &fineSources), fb2 = flatten(b, fine, &fineSources);
        g_lastOutcome = Outcome::Polygons;
        return polygonResult(clip(fa2.paths, fillOf(a), fb2.paths, fillOf(b), op), fineSources, fine);
    }
    g_lastOutcome = Outcome::Polygons;
    return polygonResult(std::move(polygons), sources, g);
}
}  // namespace

PathOps::Outcome PathOps::lastOutcome() { return g_lastOutcome; }

Path PathOps::unite(const std::vector<Path>& given) {
    for (const Path& p : given)
        if (!p.isFinite()) throw PathOpsError("path combination with non-finite coordinates");
    if (given.size() == 1) return combine(given.front(), Path(), PathOp::Union);
    std::vector<Path> stripped;
    for (size_t i = 0; i < given.size(); ++i)
        if (std::optional<Path> s = withoutEmptyContours(given[i])) {
            if (stripped.empty()) stripped = given;
            stripped[i] = std::move(*s);
        }
    const std::vector<Path>& paths = stripped.empty() ? given : stripped;
    QRectF box;
    bool any = false;
    for (const Path& p : paths) {
        if (p.isEmpty()) continue;
        box = any ? bothBoxes(box, p.controlBounds()) : p.controlBounds();
        any = true;
    }
    Path empty;
    empty.setFillType(PathFillType::EvenOdd);
    g_lastOutcome = Outcome::Trivial;
    if (!any) return empty;
    try {
        const Grid g = gridForBox(box);
        CurveSources sources;
        ClipperLib::Clipper c;
        for (const Path& p : paths) {
            const Flat f = flatten(p, g, &sources, true);
            requireKeptByGrid(f, p, g);
            if (f.paths.empty()) continue;
            // Each operand's own region first, as outlines with holes running the other way, so
            // that one non-zero union over all of them gives the union of the regions.
            ClipperLib::Paths region;
            ClipperLib::SimplifyPolygons(f.paths, region, fillOf(p));
            c.AddPaths(region, ClipperLib::ptSubject, true);
        }
        ClipperLib::Paths polygons;
        c.Execute(ClipperLib::ctUnion, polygons, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        if (splitTouching(polygons)) resolveCrossings(polygons);
        if (polygons.empty()) return empty;
        g_lastOutcome = Outcome::Polygons;
        return polygonResult(std::move(polygons), sources, g);
    } catch (const ClipperLib::clipperException& e) {
        throw PathOpsError(std::string("path combination failed: ") + e.what());
    }
}

Path PathOps::simplify(const Path& p) { return combine(p, Path(), PathOp::Union); }

bool PathOps::hasAnyContour(const Path& p) {
    for (const PathSegment& s : p.iter())
        if (s.verb != PathVerb::Move && segmentHasLength(s)) return true;
    return false;
}

double PathOps::area(const Path& p) {
    if (!p.isFinite() || p.isEmpty()) return 0;
    try {
        const Grid g = gridFor(p, p);
        const Flat f = flatten(p, g);
        if (const std::optional<double> exact = nestedArea(p, f, g)) return *exact;
        // Crossing contours: the resolved region of a fine flattening.
        Grid fine = g;
        fine.tol = std::max(g.tol * 0.02, 2.0 / g.scale);
        const Flat ff = flatten(p, fine);
        return resolvedArea(ff.paths, fillOf(p)) / (g.scale * g.scale);
    } catch (const ClipperLib::clipperException& e) {
        throw PathOpsError(std::string("path area failed: ") + e.what());
    }
}
