#pragma once
// Path: a 2D outline value type with move, line, quadratic, conic (weighted) and cubic segments.
//
// Points are single-precision floats; transforms and measurements compute in double. A path is a
// sequence of contours; each starts with a move. Verbs without a preceding move start a contour at
// the previous contour's start point (or at the origin).
#include <QRectF>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <vector>

class Matrix4;
class QPainterPath;

enum class PathVerb : std::uint8_t { Move, Line, Quad, Conic, Cubic, Close };

enum class PathFillType : std::uint8_t { NonZero, EvenOdd };

// A coordinate computed in double as a path stores it: a value beyond the range of float becomes
// infinite (a plain cast is undefined there), so that isFinite() reports it.
inline float toPathFloat(double v) {
    constexpr double kFirstOverflow = 0x1.ffffffp+127;  // rounds to float infinity and beyond
    if (v >= kFirstOverflow) return std::numeric_limits<float>::infinity();
    if (v <= -kFirstOverflow) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

struct PathPoint {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const PathPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const PathPoint& o) const { return !(*this == o); }
};

// One segment as iteration yields it. `points` holds `pointCount()` points, the segment's start
// point first: move 1, line 2, quad 3, conic 3, cubic 4, close 2 (current point, contour start).
// `weight` is the conic weight (1 for every other verb, where it is ignored).
struct PathSegment {
    PathVerb verb = PathVerb::Move;
    std::array<PathPoint, 4> points{};
    float weight = 1.0f;

    int pointCount() const;
    bool operator==(const PathSegment& o) const;
};

// Number of points a verb adds to the path's point list (not counting its start point).
int pathVerbPointCount(PathVerb verb);

class Path;

// Read-only iteration over a path's segments that allocates nothing: each segment is assembled in
// place from the verbs, points and weights as the iterator moves. The path must outlive the range
// and stay unchanged while it is walked. For editing, Path::segments() gives a vector.
class PathSegmentIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = PathSegment;
    using difference_type = std::ptrdiff_t;
    using pointer = const PathSegment*;
    using reference = const PathSegment&;

    PathSegmentIterator() = default;
    PathSegmentIterator(const Path& path, std::size_t verb);

    const PathSegment& operator*() const { return _segment; }
    const PathSegment* operator->() const { return &_segment; }
    PathSegmentIterator& operator++() {
        ++_verb;
        load();
        return *this;
    }
    bool operator==(const PathSegmentIterator& o) const { return _verb == o._verb; }
    bool operator!=(const PathSegmentIterator& o) const { return _verb != o._verb; }

private:
    inline void load();

    const PathVerb* _verbs = nullptr;
    const PathPoint* _points = nullptr;
    const float* _weights = nullptr;
    std::size_t _verbCount = 0;
    std::size_t _verb = 0;
    PathPoint _current{}, _start{};
    PathSegment _segment;
};

// A path's tight bounds once measured: the board asks for them many times a frame between changes,
// sometimes from several threads at once. The first measurement to finish is published; the rect is
// written only before publishing and after `forget`, which needs the path to itself.
class PathKeptBounds {
public:
    PathKeptBounds() = default;
    PathKeptBounds(const PathKeptBounds& o) { copy(o); }
    PathKeptBounds(PathKeptBounds&& o) noexcept {
        copy(o);
        o.forget();  // a moved-from path may be empty
    }
    PathKeptBounds& operator=(const PathKeptBounds& o) {
        if (this != &o) copy(o);
        return *this;
    }
    PathKeptBounds& operator=(PathKeptBounds&& o) noexcept {
        if (this == &o) return *this;
        copy(o);
        o.forget();
        return *this;
    }
    void forget() { _state.store(kUnknown, std::memory_order_relaxed); }
    bool get(QRectF& out) const {
        if (_state.load(std::memory_order_acquire) != kKnown) return false;
        out = _rect;
        return true;
    }
    void put(const QRectF& r) const {
        int unknown = kUnknown;
        if (!_state.compare_exchange_strong(unknown, kWriting, std::memory_order_acquire)) return;
        _rect = r;
        _state.store(kKnown, std::memory_order_release);
    }

private:
    enum : int { kUnknown, kWriting, kKnown };
    void copy(const PathKeptBounds& o) {
        QRectF r;
        if (!o.get(r)) return forget();
        _rect = r;
        _state.store(kKnown, std::memory_order_relaxed);
    }
    mutable std::atomic<int> _state{kUnknown};
    mutable QRectF _rect;
};

// Names what a path holds: two paths with the same stamp hold the same verbs, points and weights.
// A copy keeps its original's stamp; a change drops it, and the next ask takes a new one (so
// building a path pays one store a step, not a count).
class PathEditStamp {
public:
    PathEditStamp() = default;
    PathEditStamp(const PathEditStamp& o) : _stamp(o._stamp.load(std::memory_order_relaxed)) {}
    PathEditStamp(PathEditStamp&& o) noexcept : _stamp(o._stamp.load(std::memory_order_relaxed)) {
        o.forget();  // a moved-from path may be empty
    }
    PathEditStamp& operator=(const PathEditStamp& o) {
        _stamp.store(o._stamp.load(std::memory_order_relaxed), std::memory_order_relaxed);
        return *this;
    }
    PathEditStamp& operator=(PathEditStamp&& o) noexcept {
        if (this == &o) return *this;
        _stamp.store(o._stamp.load(std::memory_order_relaxed), std::memory_order_relaxed);
        o.forget();
        return *this;
    }
    void forget() { _stamp.store(0, std::memory_order_relaxed); }
    std::uint64_t get() const {
        const std::uint64_t s = _stamp.load(std::memory_order_relaxed);
        return s ? s : take();
    }

private:
    std::uint64_t take() const;
    mutable std::atomic<std::uint64_t> _stamp{0};
};

struct PathSegmentRange {
    PathSegmentIterator first, last;
    PathSegmentIterator begin() const { return first; }
    PathSegmentIterator end() const { return last; }
};

class Path {
public:
    Path() = default;

    PathFillType fillType() const { return _fillType; }
    void setFillType(PathFillType t) { _fillType = t; }

    bool isEmpty() const { return _verbs.empty(); }
    void reset();

    // Raw storage: each verb consumes pathVerbPointCount(verb) points; each conic one weight.
    const std::vector<PathVerb>& verbs() const { return _verbs; }
    const std::vector<PathPoint>& points() const { return _points; }
    const std::vector<float>& conicWeights() const { return _weights; }
    std::optional<PathPoint> lastPoint() const;

    Path& moveTo(float x, float y);
    Path& moveTo(PathPoint p) { return moveTo(p.x, p.y); }
    Path& lineTo(float x, float y);
    Path& lineTo(PathPoint p) { return lineTo(p.x, p.y); }
    Path& quadTo(float x1, float y1, float x2, float y2);
    Path& quadTo(PathPoint p1, PathPoint p2) { return quadTo(p1.x, p1.y, p2.x, p2.y); }
    // A weight of zero or below gives a line to (x2, y2).
    Path& conicTo(float x1, float y1, float x2, float y2, float weight);
    Path& conicTo(PathPoint p1, PathPoint p2, float w) { return conicTo(p1.x, p1.y, p2.x, p2.y, w); }
    Path& cubicTo(float x1, float y1, float x2, float y2, float x3, float y3);
    Path& cubicTo(PathPoint p1, PathPoint p2, PathPoint p3) {
        return cubicTo(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y);
    }
    // Closes the current contour (nothing when there is none or it is already closed).
    Path& close();

    // Closed contours; "clockwise" as seen on screen (y pointing down), starting at the top-left.
    Path& addRect(const QRectF& r);
    // Rounded rectangle with corner radii rx, ry; corners are quarter conics. Radii are clamped to
    // half the sides; zero radii give a plain rectangle.
    Path& addRRect(const QRectF& r, float rx, float ry);
    // Ellipse inscribed in r as four quarter conics (weight sqrt(2)/2), starting at the right.
    Path& addOval(const QRectF& r);
    // Open (or closed) polyline through the points; nothing for an empty list.
    Path& addPolyline(const std::vector<PathPoint>& pts, bool closed = false);
    // Appends all of `other`'s contours.
    Path& addPath(const Path& other);
    // Appends one segment: a move starts a contour, close closes it; for the other verbs the
    // segment's first point is ignored (the current point is used).
    Path& appendSegment(const PathSegment& s);

    // Segment iteration in path order, without allocating (see PathSegmentIterator).
    PathSegmentRange iter() const {
        return {PathSegmentIterator(*this, 0), PathSegmentIterator(*this, _verbs.size())};
    }
    // The segments as a vector, for editing.
    std::vector<PathSegment> segments() const;
    static Path fromSegments(const std::vector<PathSegment>& segments,
                             PathFillType fillType = PathFillType::NonZero);

    // Number of contours (each move starts one).
    int contourCount() const;
    bool isLastContourClosed() const;

    // Affine transform by the 2D part of the matrix, computed in double.
    void transform(const Matrix4& m);
    Path transformed(const Matrix4& m) const;
    void offset(float dx, float dy);

    // Bounds of every point, control points included. Empty QRectF for an empty path.
    QRectF controlBounds() const;
    // Bounds of the drawn outline: end points and the extrema of every curve.
    QRectF tightBounds() const;
    // The tight bounds if already measured since the last change; never measures.
    bool knownTightBounds(QRectF& out) const { return _tightBounds.get(out); }
    // Equal for two paths only when they hold the same verbs, points and weights (the fill type
    // aside): a check for change that reads no point.
    std::uint64_t editStamp() const { return _stamp.get(); }

    // Whether the point is inside the area under the path's own fill type (every contour is taken as
    // closed). Points exactly on the outline count as inside.
    bool contains(double x, double y) const;
    bool contains(double x, double y, PathFillType fillType) const;

    // False when any point or weight is NaN or infinite.
    bool isFinite() const;
    // Whether transform(m) would leave every point finite (in float); false for a path that is not
    // finite now.
    bool isFiniteAfter(const Matrix4& m) const;

    // For painting: conics become quads (within a quarter of a device pixel at scale 1).
    QPainterPath toPainterPath() const;
    // The same into `out`, which keeps its storage (a path rebuilt every frame allocates nothing).
    void toPainterPath(QPainterPath& out) const;
    static Path fromPainterPath(const QPainterPath& p);

    bool operator==(const Path& o) const;
    bool operator!=(const Path& o) const { return !(*this == o); }

private:
    void injectMoveIfNeeded();
    void changed() {
        _tightBounds.forget();
        _stamp.forget();
    }

    std::vector<PathVerb> _verbs;
    std::vector<PathPoint> _points;
    std::vector<float> _weights;
    PathFillType _fillType = PathFillType::NonZero;
    // Index in _points of the current contour's move; -1 before the first move.
    int _lastMoveIndex = -1;
    PathKeptBounds _tightBounds;
    PathEditStamp _stamp;
};

inline PathSegmentIterator::PathSegmentIterator(const Path& path, std::size_t verb)
    : _verbs(path.verbs().data()),
      _points(path.points().data()),
      _weights(path.conicWeights().data()),
      _verbCount(path.verbs().size()),
      _verb(verb) {
    if (_verb == 0) load();
}

// Reads the verb at _verb; _points and _weights point at its first point and weight.
inline void PathSegmentIterator::load() {
    if (_verb >= _verbCount) return;
    PathSegment& s = _segment;
    const PathVerb verb = _verbs[_verb];
    s = PathSegment{};  // as segments() gives it: unused points at the origin, weight 1
    s.verb = verb;
    switch (verb) {
    case PathVerb::Move:
        s.points[0] = *_points++;
        _start = _current = s.points[0];
        break;
    case PathVerb::Line:
        s.points[0] = _current;
        s.points[1] = *_points++;
        _current = s.points[1];
        break;
    case PathVerb::Quad:
    case PathVerb::Conic:
        s.points[0] = _current;
        s.points[1] = *_points++;
        s.points[2] = *_points++;
        if (verb == PathVerb::Conic) s.weight = *_weights++;
        _current = s.points[2];
        break;
    case PathVerb::Cubic:
        s.points[0] = _current;
        s.points[1] = *_points++;
        s.points[2] = *_points++;
        s.points[3] = *_points++;
        _current = s.points[3];
        break;
    case PathVerb::Close:
        s.points[0] = _current;
        s.points[1] = _start;
        _current = _start;
        break;
    }
}
