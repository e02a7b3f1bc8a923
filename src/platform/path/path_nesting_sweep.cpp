// The contour around each contour, by one sweep of a horizontal line, for contours whose outlines
// neither cross nor touch, themselves or each other: a contour's containers are those of the first
// outline to its right, plus that outline where it lies inside it. No outline coming near another
// along the line, the even-odd test at a contour's first point answers as exact arithmetic would,
// and a contour inside another has its box inside that one's and a smaller area: the innermost
// container is the contour the search by pairs finds.
#include "platform/path/path_nesting.h"

#include <cmath>
#include <cstdint>
#include <set>

namespace pathops {

namespace {

// Sweeps a horizontal line upwards over the edges. The edges the line crosses stand in a set ordered
// along it: outlines that do not cross keep that order between the heights where edges begin or
// end, and two of them coming within `margin` of each other along the line are side by side in it
// at some height, and are checked as they come to be (so the first that come close are found
// before the order can go wrong). Rounding moves the line's crossings by a few units in the last
// place, far below `margin`, so every order taken and every gap checked is the exact one.
class Sweep {
public:
    Sweep(const std::vector<ContourShape>& shapes, const std::vector<Vec2>& points, double margin, size_t* steps)
        : _shapes(shapes), _points(points), _margin(margin), _steps(steps), _line(Order{this}) {}

    std::optional<std::vector<long>> run() {
        if (!makeEdges()) return std::nullopt;
        // The corners of the contours, where edges end, begin or lie level, and the points contours
        // look right from, by height.
        std::vector<Event> events;
        events.reserve(_edges.size() + _shapes.size());
        for (uint32_t e = 0; e < _edges.size(); ++e) {
            const Edge& d = _edges[e];
            events.push_back({d.forward ? d.lo.y : d.hi.y, e, false});
        }
        for (uint32_t k = 0; k < _shapes.size(); ++k) events.push_back({_rightmost[k].y, k, true});
        std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.y != b.y ? a.y < b.y : a.look < b.look; });
        _hit.assign(_shapes.size(), -1);
        _inside.assign(_shapes.size(), false);

        for (auto at = events.begin(); at != events.end();) {
            _y = at->y;
            _ends.clear();
            _starts.clear();
            _levels.clear();
            for (; at != events.end() && at->y == _y && !at->look; ++at) corner(at->id);
            if (!apartAlongTheLine()) return std::nullopt;
            for (uint32_t e : _levels)
                if (!probe(e)) return std::nullopt;
            // An edge that goes on where one ends takes its place on the line.
            for (uint32_t e : _starts)
                if (!follow(e)) return std::nullopt;
            for (uint32_t e : _ends)
                if (_edges[e].state == State::onLine && !remove(e)) return std::nullopt;
            for (uint32_t e : _starts)
                if (_edges[e].state == State::waiting && !insert(e)) return std::nullopt;
            for (; at != events.end() && at->y == _y; ++at) shoot(at->id);
        }
        return containers();
    }

private:
    // A place on the line, held by one edge after another as they follow each other up a contour.
    struct Slot {
        mutable uint32_t edge;
    };
    struct Order {
        const Sweep* s;
        using is_transparent = void;
        bool operator()(Slot a, Slot b) const { return s->before(a.edge, b.edge); }
        bool operator()(Slot a, double x) const { return xAt(s->_edges[a.edge], s->_y) < x; }
        bool operator()(double x, Slot a) const { return x < xAt(s->_edges[a.edge], s->_y); }
    };
    using Line = std::set<Slot, Order>;
    enum class State : uint8_t { waiting, onLine, done };
    struct Edge {
        Vec2 lo, hi;  // the lower end and the upper one; the left and the right one if level
        uint32_t owner;  // the contour
        uint32_t prev, next;  // the edges before and after it on its contour
        bool forward;  // runs from lo to hi (up, where not level)
        State state = State::waiting;
        Line::iterator slot;  // its place on the line, while there
    };
    // The corner where edge `id` begins on its way round its contour, or a contour to look from.
    struct Event {
        double y;
        uint32_t id;
        bool look;
    };

    // x of the edge at height y, exact at its ends.
    static double xAt(const Edge& e, double y) {
        if (y == e.lo.y) return e.lo.x;
        if (y == e.hi.y) return e.hi.x;
        return e.lo.x + (y - e.lo.y) * (e.hi.x - e.lo.x) / (e.hi.y - e.lo.y);
    }

    const std::vector<ContourShape>& _shapes;
    const std::vector<Vec2>& _points;
    const double _margin;
    size_t* _steps;
    std::vector<Edge> _edges;  // those of some length, each contour's in turn, in their order
    std::vector<bool> _firstUp;  // whether each contour's leftmost edge at its bottom runs up
    std::vector<Vec2> _rightmost;  // a point of each contour with its largest x
    std::vector<long> _hit;  // the contour first met right of that point, or -1
    std::vector<bool> _inside;  // whether that point lies inside it
    Line _line;
    double _y = 0;
    struct Span {
        double x0, x1;
        uint32_t e;
    };
    std::vector<Span> _spans, _open;
    std::vector<uint32_t> _ends, _starts, _levels;  // at the current height

    void count(size_t k) const {
        if (_steps) *_steps += k;
    }

    // Whether edge a lies left of edge b on the line just above the current height.
    bool before(uint32_t a, uint32_t b) const {
        const Edge &ea = _edges[a], &eb = _edges[b];
        const double xa = xAt(ea, _y), xb = xAt(eb, _y);
        if (xa != xb) return xa < xb;
        const double sa = (ea.hi.x - ea.lo.x) * (eb.hi.y - eb.lo.y), sb = (eb.hi.x - eb.lo.x) * (ea.hi.y - ea.lo.y);
        if (sa != sb) return sa < sb;
        return a < b;
    }

    bool consecutive(uint32_t a, uint32_t b) const { return _edges[a].next == b || _edges[b].next == a; }

    // The edges of some length of every contour, each contour's leftmost edge at its bottom and
    // its rightmost point. False for a contour of fewer than three such edges.
    bool makeEdges() {
        const size_t n = _shapes.size();
        _firstUp.assign(n, false);
        _rightmost.resize(n);
        _edges.reserve(_points.size());
        for (uint32_t k = 0; k < n; ++k) {
            const ContourShape& s = _shapes[k];
            const Vec2* pts = _points.data() + s.begin;
            const size_t m = s.end - s.begin;
            const uint32_t base = uint32_t(_edges.size());
            long first = -1;
            _rightmost[k] = pts[0];
            _y = s.lo.y;
            for (size_t i = 0; i < m; ++i) {
                const Vec2 a = pts[i], b = pts[i + 1 == m ? 0 : i + 1];
                if (a.x > _rightmost[k].x) _rightmost[k] = a;
                if (a.x == b.x && a.y == b.y) continue;
                const bool rising = b.y > a.y || (b.y == a.y && b.x > a.x);
                const uint32_t id = uint32_t(_edges.size());
                _edges.push_back({rising ? a : b, rising ? b : a, k, id - 1, id + 1, rising, State::waiting, {}});
                const Edge& e = _edges.back();
                if (e.lo.y == s.lo.y && e.hi.y > e.lo.y && (first < 0 || before(id, uint32_t(first)))) first = long(id);
            }
            const uint32_t end = uint32_t(_edges.size());
            if (end - base < 3 || first < 0) return false;
            _edges[base].prev = end - 1;
            _edges[end - 1].next = base;
            _firstUp[k] = _edges[size_t(first)].forward;
        }
        count(_edges.size());
        return true;
    }

    // Whether two edges side by side on the line, `l` left of `r`, stay `margin` apart from the
    // current height up to where one of them ends, but where they meet as neighbours on their
    // contour. Their gap changes linearly in between.
    bool apart(uint32_t l, uint32_t r) const {
        count(1);
        const Edge &a = _edges[l], &b = _edges[r];
        const double top = std::min(a.hi.y, b.hi.y);
        const bool meet = consecutive(l, r);
        const bool below = meet && a.lo.x == b.lo.x && a.lo.y == b.lo.y && a.lo.y == _y;
        const bool above = meet && a.hi.x == b.hi.x && a.hi.y == b.hi.y;
        if (!below && xAt(b, _y) - xAt(a, _y) < _margin) return false;
        if (!above && xAt(b, top) - xAt(a, top) < _margin) return false;
        return true;
    }

    // Whether the slot at `at` stands apart from its neighbours on the line.
    bool apartFromNeighbours(Line::iterator at) const {
        const uint32_t e = at->edge;
        if (at != _line.begin() && !apart(std::prev(at)->edge, e)) return false;
        const Line::iterator next = std::next(at);
        return next == _line.end() || apart(e, next->edge);
    }

    // Where edge e begins at the end of the edge before or after it on its contour, it takes that
    // edge's slot.
    bool follow(uint32_t e) {
        Edge& s = _edges[e];
        for (const uint32_t p : {s.prev, s.next}) {
            Edge& q = _edges[p];
            if (q.state != State::onLine || q.hi.y != _y || q.hi.x != s.lo.x) continue;
            count(1);
            q.slot->edge = e;
            s.slot = q.slot;
            s.state = State::onLine;
            q.state = State::done;
            return apartFromNeighbours(s.slot);
        }
        return true;
    }

    bool remove(uint32_t e) {
        const Line::iterator next = _line.erase(_edges[e].slot);
        _edges[e].state = State::done;
        count(1);
        if (next == _line.begin() || next == _line.end()) return true;
        return apart(std::prev(next)->edge, next->edge);
    }

    bool insert(uint32_t e) {
        Edge& d = _edges[e];
        d.slot = _line.insert(Slot{e}).first;
        d.state = State::onLine;
        count(1);
        return apartFromNeighbours(d.slot);
    }

    // Whether no edge on the line comes within the margin of level edge `e`, but its neighbours on
    // its contour.
    bool probe(uint32_t e) const {
        const Edge& l = _edges[e];
        for (auto it = _line.lower_bound(l.lo.x - _margin); it != _line.end(); ++it) {
            count(1);
            if (xAt(_edges[it->edge], _y) > l.hi.x + _margin) break;
            if (!consecutive(e, it->edge)) return false;
        }
        return true;
    }

    // The edges meeting at the corner where edge e begins, e and the one before it, sorted into
    // those that end, begin or lie level at the current height.
    void corner(uint32_t e) {
        const Edge& d = _edges[e];
        if (d.lo.y == d.hi.y) _levels.push_back(e);
        else (d.forward ? _starts : _ends).push_back(e);
        const Edge& b = _edges[d.prev];
        if (b.lo.y != b.hi.y) (b.forward ? _ends : _starts).push_back(d.prev);
    }

    // Whether what ends, begins or lies level at the current height stays apart along it, but
    // neighbours on a contour, which meet at one point.
    bool apartAlongTheLine() {
        _spans.clear();
        for (uint32_t e : _ends) _spans.push_back({_edges[e].hi.x, _edges[e].hi.x, e});
        for (uint32_t e : _starts) _spans.push_back({_edges[e].lo.x, _edges[e].lo.x, e});
        for (uint32_t e : _levels) _spans.push_back({_edges[e].lo.x, _edges[e].hi.x, e});
        if (_spans.size() < 2) return true;
        std::sort(_spans.begin(), _spans.end(), [](const Span& a, const Span& b) { return a.x0 < b.x0; });
        count(_spans.size());
        _open.clear();
        for (const Span& s : _spans) {
            std::erase_if(_open, [&](const Span& o) { return o.x1 < s.x0 - _margin; });
            for (const Span& o : _open) {
                const bool meet = consecutive(o.e, s.e);
                if (!meet || std::min(o.x1, s.x1) > std::max(o.x0, s.x0)) return false;
            }
            // Only neighbours on a contour overlap, a few at a point at most.
            if (_open.size() > 8) return false;
            _open.push_back(s);
        }
        return true;
    }

    // The first edge right of contour k's rightmost point on the line just above it.
    void shoot(uint32_t k) {
        const Vec2 v = _rightmost[k];
        for (auto it = _line.upper_bound(v.x); it != _line.end(); ++it) {
            count(1);
            const Edge& e = _edges[it->edge];
            if (e.owner == k) continue;
            _hit[k] = e.owner;
            // Edges of a contour that crosses nothing run one way where the line enters it and
            // the other where it leaves: its leftmost edge at its bottom is an entry.
            _inside[k] = e.forward != _firstUp[e.owner];
            return;
        }
    }

    // Each contour's containers are those of the outline it meets first to its right, which lies
    // further right; taken from the right, the innermost is known for that one already.
    std::optional<std::vector<long>> containers() const {
        const size_t n = _shapes.size();
        std::vector<uint32_t> order(n);
        for (uint32_t k = 0; k < n; ++k) order[k] = k;
        std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) { return _shapes[a].hi.x > _shapes[b].hi.x; });
        std::vector<long> around(n, -1);
        for (uint32_t k : order) {
            const long t = _hit[k];
            if (t < 0) continue;
            if (!(_shapes[size_t(t)].hi.x > _shapes[k].hi.x)) return std::nullopt;
            around[k] = _inside[k] ? t : around[size_t(t)];
        }
        // Nested outlines enclose ever more; where rounding of the areas says otherwise, the
        // search by pairs decides.
        for (size_t k = 0; k < n; ++k)
            if (around[k] >= 0 && !(std::fabs(_shapes[k].twice) < std::fabs(_shapes[size_t(around[k])].twice))) return std::nullopt;
        return around;
    }
};

}  // namespace

std::optional<std::vector<long>> enclosingBySweep(const std::vector<ContourShape>& shapes, const std::vector<Vec2>& points,
                                                  size_t* steps) {
    return Sweep(shapes, points, nestingMargin(points), steps).run();
}

}  // namespace pathops
