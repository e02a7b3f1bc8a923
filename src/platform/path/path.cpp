/*
 * Builds, edits, measures and converts outlines held as three lists: verbs, points and conic
 * weights, where each verb fixes how many entries of the other two belong to it. The drawing calls
 * append to these lists once injectMoveIfNeeded has seen to it that a contour is open, and the
 * shapes are put together from the same calls. Measuring, hit testing and painting walk the lists
 * through iter(), which supplies each segment's start point, and leave the curve arithmetic to
 * pathgeom. Code that alters verbs, points or weights must call changed(), or the kept bounds and
 * the edit stamp go stale.
 */
#include "platform/path/path.h"

#include "platform/matrix4.h"
#include "platform/path/path_geometry.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>

using pathgeom::Vec2;

namespace {
// The cosine of 45 degrees: with it, a conic whose control point is the corner of its box is an
// exact quarter ellipse. From (1, 0) by (1, 1) to (0, 1) its midpoint is (1 + 1.4142) / (2 +
// 1.4142) = 0.7071 on both axes, which lies on the unit circle.
constexpr float kQuarterConicWeight = 0.70710678118654752f;

using pathgeom::v;
using pathgeom::pp;
}  // namespace

// These counts must agree with what the drawing calls push and what the iterator's load()
// consumes, or every later segment reads the wrong points. Move, Quad, Close stores 1 + 2 + 0 = 3
// points.
int pathVerbPointCount(PathVerb verb) {
    switch (verb) {
    case PathVerb::Move:
    case PathVerb::Line:
        return 1;
    case PathVerb::Quad:
    case PathVerb::Conic:
        return 2;
    case PathVerb::Cubic:
        return 3;
    case PathVerb::Close:
        return 0;
    }
    return 0;
}

// One more than the verb stores, for the start point, except that a move has no start and a close,
// which stores nothing, yields both ends of its closing line.
int PathSegment::pointCount() const {
    switch (verb) {
    case PathVerb::Move:
        return 1;
    case PathVerb::Line:
    case PathVerb::Close:
        return 2;
    case PathVerb::Quad:
    case PathVerb::Conic:
        return 3;
    case PathVerb::Cubic:
        return 4;
    }
    return 0;
}

// Points beyond pointCount() and the weight of anything but a conic are ignored, so leftovers
// there do not make two segments differ.
bool PathSegment::operator==(const PathSegment& o) const {
    if (verb != o.verb || (verb == PathVerb::Conic && weight != o.weight)) return false;
    for (int i = 0; i < pointCount(); ++i)
        if (points[i] != o.points[i]) return false;
    return true;
}

std::uint64_t PathEditStamp::take() const {
    static std::atomic<std::uint64_t> next{0};
    // Zero means "no stamp yet" in PathEditStamp, so the count is shifted by one and the first
    // stamp handed out is 1.
    const std::uint64_t fresh = next.fetch_add(1, std::memory_order_relaxed) + 1;
    std::uint64_t unset = 0;
    // Another thread may have asked first: both then name it by the stamp it took.
    if (_stamp.compare_exchange_strong(unset, fresh, std::memory_order_relaxed)) return fresh;
    // A failed exchange has written the stamp already stored into `unset`.
    return unset;
}

// The fill type survives a reset.
void Path::reset() {
    changed();
    _verbs.clear();
    _points.clear();
    _weights.clear();
    _lastMoveIndex = -1;
}

// A close stores no point, so after one this is still the last point added, not the contour start
// where drawing would go on.
std::optional<PathPoint> Path::lastPoint() const {
    if (_points.empty()) return std::nullopt;
    return _points.back();
}

void Path::injectMoveIfNeeded() {
    if (_verbs.empty()) {
        moveTo(0, 0);
    } else if (_verbs.back() == PathVerb::Close) {
        // The iterator also goes back to the contour's start after a close, so the move stored
        // here names the point where the next segment begins.
        const PathPoint start = _lastMoveIndex >= 0 ? _points[_lastMoveIndex] : PathPoint{};
        moveTo(start);
    }
}

Path& Path::moveTo(float x, float y) {
    changed();
    // The pending move keeps its slot, so _lastMoveIndex still points at it and no empty contour
    // is left behind.
    if (!_verbs.empty() && _verbs.back() == PathVerb::Move) {
        // A move right after a move only replaces the pending start point.
        _points.back() = {x, y};
        return *this;
    }
    _lastMoveIndex = static_cast<int>(_points.size());
    _verbs.push_back(PathVerb::Move);
    _points.push_back({x, y});
    return *this;
}

Path& Path::lineTo(float x, float y) {
    changed();
    injectMoveIfNeeded();
    _verbs.push_back(PathVerb::Line);
    _points.push_back({x, y});
    return *this;
}

Path& Path::quadTo(float x1, float y1, float x2, float y2) {
    changed();
    injectMoveIfNeeded();
    _verbs.push_back(PathVerb::Quad);
    _points.push_back({x1, y1});
    _points.push_back({x2, y2});
    return *this;
}

Path& Path::conicTo(float x1, float y1, float x2, float y2, float weight) {
    // A conic of weight zero or below is its chord (NaN stays, so isFinite() reports it).
    if (weight <= 0.0f) return lineTo(x2, y2);
    changed();
    injectMoveIfNeeded();
    _verbs.push_back(PathVerb::Conic);
    _points.push_back({x1, y1});
    _points.push_back({x2, y2});
    _weights.push_back(weight);
    return *this;
}

Path& Path::cubicTo(float x1, float y1, float x2, float y2, float x3, float y3) {
    changed();
    injectMoveIfNeeded();
    _verbs.push_back(PathVerb::Cubic);
    _points.push_back({x1, y1});
    _points.push_back({x2, y2});
    _points.push_back({x3, y3});
    return *this;
}

Path& Path::close() {
    changed();
    // A lone move can be closed; an empty path and a second close in a row add nothing.
    if (!_verbs.empty() && _verbs.back() != PathVerb::Close) _verbs.push_back(PathVerb::Close);
    return *this;
}

Path& Path::addRect(const QRectF& r) {
    const float l = float(r.left()), t = float(r.top()), rt = float(r.right()), b = float(r.bottom());
    moveTo(l, t);
    lineTo(rt, t);
    lineTo(rt, b);
    lineTo(l, b);
    // The left side has no line of its own: the close draws it.
    return close();
}

Path& Path::addRRect(const QRectF& rect, float rx, float ry) {
    const QRectF r = rect.normalized();
    // Normalizing first keeps the sides from being negative, as std::clamp needs an upper limit no
    // lower than 0. A 100 by 40 rectangle with both radii 30 gets rx = 30 and ry = 20.
    rx = std::clamp(rx, 0.0f, float(r.width() / 2));
    ry = std::clamp(ry, 0.0f, float(r.height() / 2));
    // Written as a negated test so that a NaN radius, which passes through the clamp, also ends in
    // the plain rectangle.
    if (!(rx > 0) || !(ry > 0)) return addRect(r);
    const float l = float(r.left()), t = float(r.top()), rt = float(r.right()), b = float(r.bottom());
    const float w = kQuarterConicWeight;
    moveTo(l + rx, t);
    lineTo(rt - rx, t);
    conicTo(rt, t, rt, t + ry, w);
    lineTo(rt, b - ry);
    conicTo(rt, b, rt - rx, b, w);
    lineTo(l + rx, b);
    conicTo(l, b, l, b - ry, w);
    lineTo(l, t + ry);
    conicTo(l, t, l + rx, t, w);
    return close();
}

Path& Path::addOval(const QRectF& rect) {
    const QRectF r = rect.normalized();
    const float l = float(r.left()), t = float(r.top()), rt = float(r.right()), b = float(r.bottom());
    const float cx = float(r.center().x()), cy = float(r.center().y());
    const float w = kQuarterConicWeight;
    // The box corners serve as control points and the side midpoints as end points, so each conic
    // covers one quarter.
    moveTo(rt, cy);
    conicTo(rt, b, cx, b, w);
    conicTo(l, b, l, cy, w);
    conicTo(l, t, cx, t, w);
    conicTo(rt, t, rt, cy, w);
    return close();
}

Path& Path::addPolyline(const std::vector<PathPoint>& pts, bool closed) {
    if (pts.empty()) return *this;
    moveTo(pts.front());
    for (size_t i = 1; i < pts.size(); ++i) lineTo(pts[i]);
    if (closed) close();
    return *this;
}

Path& Path::addPath(const Path& other) {
    // Walks a copy of the segments, because `other` may be this very path and appending can move
    // the storage an iterator reads from.
    for (const PathSegment& s : other.segments()) appendSegment(s);
    return *this;
}

Path& Path::appendSegment(const PathSegment& s) {
    const auto& p = s.points;
    switch (s.verb) {
    case PathVerb::Move:
        return moveTo(p[0]);
    case PathVerb::Line:
        return lineTo(p[1]);
    case PathVerb::Quad:
        return quadTo(p[1], p[2]);
    case PathVerb::Conic:
        return conicTo(p[1], p[2], s.weight);
    case PathVerb::Cubic:
        return cubicTo(p[1], p[2], p[3]);
    case PathVerb::Close:
        return close();
    }
    return *this;
}

std::vector<PathSegment> Path::segments() const {
    std::vector<PathSegment> out;
    out.reserve(_verbs.size());
    for (const PathSegment& s : iter()) out.push_back(s);
    return out;
}

// Since appendSegment ignores a segment's first point, a list that opens with a line starts at the
// origin, whatever start that line carries.
Path Path::fromSegments(const std::vector<PathSegment>& segments, PathFillType fillType) {
    Path p;
    p.setFillType(fillType);
    for (const PathSegment& s : segments) p.appendSegment(s);
    return p;
}

int Path::contourCount() const {
    return static_cast<int>(std::count(_verbs.begin(), _verbs.end(), PathVerb::Move));
}

bool Path::isLastContourClosed() const { return !_verbs.empty() && _verbs.back() == PathVerb::Close; }

// The weights stay as they are: an affine map takes a conic to the conic of the mapped points with
// the same weight.
void Path::transform(const Matrix4& m) {
    changed();
    for (PathPoint& p : _points) {
        double x, y;
        m.mapPoint(p.x, p.y, &x, &y);
        p = {toPathFloat(x), toPathFloat(y)};
    }
}

Path Path::transformed(const Matrix4& m) const {
    Path r = *this;
    r.transform(m);
    return r;
}

void Path::offset(float dx, float dy) {
    changed();
    for (PathPoint& p : _points) {
        p.x += dx;
        p.y += dy;
    }
}

namespace {
// Starts inside out, with the low edges at +infinity and the high ones at -infinity, so the first
// point sets all four and l > r means nothing was added. A NaN coordinate fails the comparisons in
// std::min and std::max and leaves the edges alone.
struct BoundsAcc {
    double l = std::numeric_limits<double>::infinity(), t = l, r = -l, b = -l;
    void add(double x, double y) {
        l = std::min(l, x);
        r = std::max(r, x);
        t = std::min(t, y);
        b = std::max(b, y);
    }
    void add(Vec2 p) { add(p.x, p.y); }
    QRectF rect() const { return l > r ? QRectF() : QRectF(QPointF(l, t), QPointF(r, b)); }
};
}  // namespace

QRectF Path::controlBounds() const {
    BoundsAcc acc;
    for (const PathPoint& p : _points) acc.add(p.x, p.y);
    return acc.rect();
}

QRectF Path::tightBounds() const {
    QRectF kept;
    if (_tightBounds.get(kept)) return kept;
    BoundsAcc acc;
    // Each case adds only where its segment ends, since the segment before it, or the move, has
    // added the start. The extrema inside (0, 1) complete a curve: a quad with y values 0, 10, 0
    // turns at t = 0.5 and reaches y = 5, while controlBounds() reports 10.
    for (const PathSegment& s : iter()) {
        Vec2 p[4];
        for (int i = 0; i < s.pointCount(); ++i) p[i] = v(s.points[i]);
        // Room for both axes: a quad has at most one turn per axis, a conic or cubic at most two.
        double ts[4];
        switch (s.verb) {
        case PathVerb::Move:
            acc.add(p[0]);
            break;
        case PathVerb::Line:
        case PathVerb::Close:
            acc.add(p[1]);
            break;
        case PathVerb::Quad: {
            acc.add(p[2]);
            const double cx[3] = {p[0].x, p[1].x, p[2].x}, cy[3] = {p[0].y, p[1].y, p[2].y};
            int n = pathgeom::quadExtrema(cx, ts);
            n += pathgeom::quadExtrema(cy, ts + n);
            for (int i = 0; i < n; ++i) acc.add(pathgeom::evalQuad(p, ts[i]));
            break;
        }
        case PathVerb::Conic: {
            acc.add(p[2]);
            const double cx[3] = {p[0].x, p[1].x, p[2].x}, cy[3] = {p[0].y, p[1].y, p[2].y};
            int n = pathgeom::conicExtrema(cx, s.weight, ts);
            n += pathgeom::conicExtrema(cy, s.weight, ts + n);
            for (int i = 0; i < n; ++i) acc.add(pathgeom::evalConic(p, s.weight, ts[i]));
            break;
        }
        case PathVerb::Cubic: {
            acc.add(p[3]);
            const double cx[4] = {p[0].x, p[1].x, p[2].x, p[3].x}, cy[4] = {p[0].y, p[1].y, p[2].y, p[3].y};
            int n = pathgeom::cubicExtrema(cx, ts);
            n += pathgeom::cubicExtrema(cy, ts + n);
            for (int i = 0; i < n; ++i) acc.add(pathgeom::evalCubic(p, ts[i]));
            break;
        }
        }
    }
    const QRectF bounds = acc.rect();
    // If another thread has published first, this call stores nothing and returns its own result.
    _tightBounds.put(bounds);
    return bounds;
}

bool Path::contains(double x, double y) const { return contains(x, y, _fillType); }

bool Path::contains(double x, double y, PathFillType fillType) const {
    if (_verbs.empty() || !std::isfinite(x) || !std::isfinite(y)) return false;
    const QRectF cb = controlBounds();
    // With weights above zero a curve stays within the hull of its control points, so a point
    // outside their box cannot be inside the path, and no flattening is needed.
    if (x < cb.left() || x > cb.right() || y < cb.top() || y > cb.bottom()) return false;
    // Flatten finely relative to the path's size, then count signed crossings of a ray to +x.
    const double tol = std::max(1e-4, std::max(cb.width(), cb.height()) * 1e-5);
    int winding = 0;
    bool onEdge = false;
    auto edge = [&](Vec2 a, Vec2 b) {
        if (onEdge) return;
        // Positive when the point lies on the smaller-x side of an edge going toward larger y,
        // which is where a ray to +x meets it. For (5, 5) and the edge (10, 0) to (10, 10) it is 0
        // - (-5) * 10 = 50.
        const double cross = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
        if (std::min(a.x, b.x) <= x && x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= y &&
            y <= std::max(a.y, b.y) && std::fabs(cross) <= 1e-9 * (1 + std::fabs(b.x - a.x) + std::fabs(b.y - a.y))) {
            onEdge = true;
            return;
        }
        // An edge owns its lower y but not its upper one, so a ray through a vertex shared by two
        // edges is not counted twice, and horizontal edges count for nothing.
        if (a.y <= y) {
            if (b.y > y && cross > 0) ++winding;
        } else if (b.y <= y && cross < 0) {
            --winding;
        }
    };
    std::vector<Vec2> pts;
    Vec2 start{}, current{};
    bool open = false;
    for (const PathSegment& s : iter()) {
        if (s.verb == PathVerb::Move) {
            // Fills the gap of a contour without a close. After a close, current equals start and
            // this edge of no length changes no count.
            if (open) edge(current, start);
            start = current = v(s.points[0]);
            open = true;
            continue;
        }
        pts.clear();
        pathgeom::flattenSegment(s, tol, pts);
        for (const Vec2& q : pts) {
            edge(current, q);
            current = q;
        }
    }
    if (open) edge(current, start);
    if (onEdge) return true;
    // Each crossing changes the winding by one either way, so its lowest bit is also the parity of
    // the crossings that even-odd needs.
    return fillType == PathFillType::EvenOdd ? (winding & 1) != 0 : winding != 0;
}

bool Path::isFinite() const {
    for (const PathPoint& p : _points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    for (float w : _weights)
        if (!std::isfinite(w)) return false;
    return true;
}

bool Path::isFiniteAfter(const Matrix4& m) const {
    for (float w : _weights)
        if (!std::isfinite(w)) return false;
    for (const PathPoint& p : _points) {
        double x, y;
        m.mapPoint(p.x, p.y, &x, &y);
        // Tested after narrowing, because a value can be finite in double and still overflow
        // float: 1e30 scaled by 1e10 gives 1e40, beyond float's limit of about 3.4e38.
        if (!std::isfinite(toPathFloat(x)) || !std::isfinite(toPathFloat(y))) return false;
    }
    return true;
}

QPainterPath Path::toPainterPath() const {
    QPainterPath out;
    toPainterPath(out);
    return out;
}

void Path::toPainterPath(QPainterPath& out) const {
    out.clear();
    out.setFillRule(_fillType == PathFillType::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    std::vector<Vec2> quads;
    for (const PathSegment& s : iter()) {
        const auto& p = s.points;
        switch (s.verb) {
        case PathVerb::Move:
            out.moveTo(p[0].x, p[0].y);
            break;
        case PathVerb::Line:
            out.lineTo(p[1].x, p[1].y);
            break;
        case PathVerb::Quad:
            out.quadTo(p[1].x, p[1].y, p[2].x, p[2].y);
            break;
        case PathVerb::Conic: {
            const Vec2 c[3] = {v(p[0]), v(p[1]), v(p[2])};
            quads.clear();
            pathgeom::conicToQuads(c, s.weight, 0.25, quads);
            // The quads come as pairs of control and end point; each one starts where the painter
            // path then stands.
            for (size_t i = 0; i + 1 < quads.size(); i += 2)
                out.quadTo(quads[i].x, quads[i].y, quads[i + 1].x, quads[i + 1].y);
            break;
        }
        case PathVerb::Cubic:
            out.cubicTo(p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y);
            break;
        case PathVerb::Close:
            out.closeSubpath();
            break;
        }
    }
}

// QPainterPath has no close element, only a line back to the start, so a closed contour comes back
// without a Close verb. Quads come back as cubics, the only curve its elements hold.
Path Path::fromPainterPath(const QPainterPath& qp) {
    Path out;
    out.setFillType(qp.fillRule() == Qt::OddEvenFill ? PathFillType::EvenOdd : PathFillType::NonZero);
    for (int i = 0; i < qp.elementCount(); ++i) {
        const QPainterPath::Element e = qp.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            out.moveTo(pp({e.x, e.y}));
            break;
        case QPainterPath::LineToElement:
            out.lineTo(float(e.x), float(e.y));
            break;
        case QPainterPath::CurveToElement: {
            const QPainterPath::Element c2 = qp.elementAt(i + 1), e3 = qp.elementAt(i + 2);
            out.cubicTo(float(e.x), float(e.y), float(c2.x), float(c2.y), float(e3.x), float(e3.y));
            // A curve takes three elements, the last two being data elements; the loop's own
            // increment steps over the third.
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    return out;
}

// Compares contents rather than stamps, as equal paths built separately carry different stamps. A
// path holding NaN is not equal even to itself.
bool Path::operator==(const Path& o) const {
    return _fillType == o._fillType && _verbs == o._verbs && _points == o._points && _weights == o._weights;
}
