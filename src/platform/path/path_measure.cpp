/*
 * Turns each contour of a path into a run of curve pieces, each with a table pairing curve
 * parameters with distances along its flattened chords. The constructor fills the tables once, and
 * the queries only read them. A query clamps its distance, has locate() turn it into a piece and a
 * parameter, then evaluates or chops the original curve there, so flattening affects where a point
 * falls along the curve but not the curve itself.
 */
#include "platform/path/path_measure.h"

#include "platform/path/path_geometry.h"

#include <algorithm>
#include <cmath>

using pathgeom::Vec2;

namespace {
using pathgeom::v;
using pathgeom::pp;

using pathgeom::evalSegment;

void appendChopped(const PathSegment& s, double t0, double t1, Path& dst) {
    // A part that reaches the segment's end takes the stored end point, not an evaluated one, so
    // that rounding opens no gap before the next piece.
    const PathPoint end = t1 >= 1.0 ? s.points[s.pointCount() - 1] : pp(evalSegment(s, t1));
    pathgeom::appendSegmentPart(dst, s, t0, t1, end);
}
}  // namespace

PathMeasure::PathMeasure(const Path& path, bool forceClosed, double tolerance) {
    // The box's larger side also limits the tolerance: at 20 units and a tolerance of 0.01,
    // min(0.01, 0.002) * 0.25 gives 0.0005. The floor of 1e-6 keeps it above zero for a box
    // without extent.
    const QRectF box = path.controlBounds();
    // Chords fall short of arcs: flatten finer than asked so lengths stay within ~1e-5 relative.
    const double tol = std::max(1e-6, std::min(tolerance, std::max(box.width(), box.height()) * 1e-4) * 0.25);
    const std::vector<PathSegment> segs = path.segments();
    std::vector<Vec2> pts;
    std::vector<double> ts;
    size_t i = 0;
    while (i < segs.size()) {
        // One contour: a move and what follows up to the next move.
        ContourMeasure c;
        // Read before the move is skipped, since after a close a contour may begin without one.
        const PathPoint start = segs[i].points[0];
        if (segs[i].verb == PathVerb::Move) ++i;
        PathPoint current = start;
        bool closed = false;
        auto addPiece = [&](const PathSegment& s) {
            pts.clear();
            ts.clear();
            pathgeom::flattenSegment(s, tol, pts, &ts);
            ContourMeasure::Piece piece;
            piece.segment = s;
            piece.start = c._length;
            piece.ts.push_back(0.0);
            piece.dists.push_back(0.0);
            Vec2 prev = v(s.points[0]);
            double d = 0;
            for (size_t k = 0; k < pts.size(); ++k) {
                d += pathgeom::length(pts[k] - prev);
                prev = pts[k];
                piece.ts.push_back(ts[k]);
                piece.dists.push_back(d);
            }
            // Dropping these keeps the running length finite and gives every stored piece at least
            // two samples, which locate() needs to interpolate.
            if (!(d > 0) || !std::isfinite(d)) return;
            c._length += d;
            c._pieces.push_back(std::move(piece));
        };
        for (; i < segs.size() && segs[i].verb != PathVerb::Move; ++i) {
            const PathSegment& s = segs[i];
            if (s.verb == PathVerb::Close) {
                closed = true;
                ++i;
                break;
            }
            addPiece(s);
            current = s.points[s.pointCount() - 1];
        }
        if (closed || forceClosed) {
            // The closing edge becomes a piece like any other, so distances run on through it; a
            // contour already back at its start needs none.
            if (current != start) {
                PathSegment line;
                line.verb = PathVerb::Line;
                line.points[0] = current;
                line.points[1] = start;
                addPiece(line);
            }
            c._closed = true;
        }
        if (c._length > 0) _contours.push_back(std::move(c));
    }
}

// Needs at least one piece, which callers check first. With pieces starting at 0 and 10, d = 12
// gives the second piece and local distance 2, while d = 10 gives that piece at t = 0.
void ContourMeasure::locate(double d, size_t* piece, double* t) const {
    d = std::clamp(d, 0.0, _length);
    // The last piece starting at or before d.
    auto it = std::upper_bound(_pieces.begin(), _pieces.end(), d,
                               [](double value, const Piece& p) { return value < p.start; });
    size_t idx = it == _pieces.begin() ? 0 : size_t(it - _pieces.begin()) - 1;
    const Piece& p = _pieces[idx];
    const double local = std::clamp(d - p.start, 0.0, p.dists.back());
    auto jt = std::lower_bound(p.dists.begin(), p.dists.end(), local);
    // At least 1, so that a sample precedes j even when local is 0.
    size_t j = std::clamp<size_t>(size_t(jt - p.dists.begin()), 1, p.dists.size() - 1);
    const double d0 = p.dists[j - 1], d1 = p.dists[j];
    const double f = d1 > d0 ? (local - d0) / (d1 - d0) : 1.0;
    *piece = idx;
    *t = std::clamp(p.ts[j - 1] + (p.ts[j] - p.ts[j - 1]) * f, 0.0, 1.0);
}

// The negated comparison also rejects NaN, before clamping.
bool ContourMeasure::getSegment(double startD, double stopD, Path& dst, bool startWithMoveTo) const {
    if (_pieces.empty() || !(startD <= stopD)) return false;
    startD = std::clamp(startD, 0.0, _length);
    stopD = std::clamp(stopD, 0.0, _length);
    size_t a, b;
    double ta, tb;
    locate(startD, &a, &ta);
    locate(stopD, &b, &tb);
    // A stop exactly at a piece boundary ends that piece rather than starting the next.
    if (b > 0 && tb == 0.0 && stopD > startD) {
        --b;
        tb = 1.0;
    }
    const PathPoint first = pp(evalSegment(_pieces[a].segment, ta));
    if (startWithMoveTo) dst.moveTo(first);
    else dst.lineTo(first);
    // An empty range still adds a line to its own point, leaving a contour of no length rather
    // than a lone move.
    if (a == b) {
        if (tb > ta) appendChopped(_pieces[a].segment, ta, tb, dst);
        else dst.lineTo(first);
    } else {
        appendChopped(_pieces[a].segment, ta, 1.0, dst);
        for (size_t k = a + 1; k < b; ++k) appendChopped(_pieces[k].segment, 0.0, 1.0, dst);
        appendChopped(_pieces[b].segment, 0.0, tb, dst);
    }
    // Tested after clamping, so a range overshooting both ends also counts as whole.
    if (_closed && startD <= 0.0 && stopD >= _length) dst.close();
    return true;
}

Path ContourMeasure::extract(double startD, double stopD) const {
    Path p;
    getSegment(startD, stopD, p, true);
    return p;
}

bool ContourMeasure::getPosTan(double d, PathPoint* position, PathPoint* tangent) const {
    if (_pieces.empty() || !std::isfinite(d)) return false;
    size_t i;
    double t;
    locate(d, &i, &t);
    const PathSegment& s = _pieces[i].segment;
    const Vec2 at = evalSegment(s, t);
    if (position) *position = pp(at);
    if (tangent) {
        const double h = 1e-4;
        // A central difference, one-sided at the ends: t = 0 spans 0 to 0.0001.
        Vec2 dir = evalSegment(s, std::min(1.0, t + h)) - evalSegment(s, std::max(0.0, t - h));
        double len = pathgeom::length(dir);
        if (!(len > 0)) {
            // Where the difference vanishes, the segment's chord gives the direction; if its ends
            // coincide too, the tangent is the default point.
            dir = v(s.points[s.pointCount() - 1]) - v(s.points[0]);
            len = pathgeom::length(dir);
        }
        *tangent = len > 0 ? pp(dir * (1.0 / len)) : PathPoint{};
    }
    return true;
}
