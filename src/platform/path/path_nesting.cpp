#include "platform/path/path_nesting.h"

#include <cmath>
#include <cstdint>

namespace pathops {

namespace {

// Whether the rightward ray from `q` crosses the edge from b to a, counted where one end lies
// above `q` and the other not.
bool crosses(Vec2 q, Vec2 a, Vec2 b) {
    return (a.y > q.y) != (b.y > q.y) && q.x < a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y);
}

// Whether `q` lies inside the closed polyline `pts` (even-odd).
bool inside(Vec2 q, const Vec2* pts, size_t n) {
    bool in = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) in = in != crosses(q, pts[i], pts[j]);
    return in;
}

bool apart(Vec2 lo, Vec2 hi, Vec2 lo2, Vec2 hi2) { return hi.x < lo2.x || lo.x > hi2.x || hi.y < lo2.y || lo.y > hi2.y; }

// What an outline does with the points of a box: holds none of them, all of them, or some.
enum class Share { none, all, some };

// One contour's outline, asked about ever smaller boxes nested in each other: each box keeps the
// edges of the box it lies in that come near it. A box no edge comes near lies wholly inside or
// wholly outside, so one point of it answers for all: `inside` computes where the ray meets an edge
// to within a few units in the last place of the coordinates, which `margin` exceeds many times, so
// further from every edge than that it answers as exact arithmetic, whose answer is the same all
// over a box the outline does not meet. A box of one point answers by that point.
class OutlineShare {
public:
    OutlineShare(double margin, size_t& work) : _margin(margin), _work(work) {}

    // Starts on the outline `pts`, whose points all lie in [lo, hi].
    void reset(const Vec2* pts, size_t n, Vec2 lo, Vec2 hi) {
        _pts = pts;
        _n = n;
        _edges.clear();
        _levels.assign(1, Level{0, 0, true, lo, hi});
        _asked = 0;
        _rowStart.clear();
    }

    // Whether the outline holds `q`, as `inside` answers.
    bool holds(Vec2 q) {
        if (++_asked == kMany && _n > 4 * kMany) makeRows();
        if (_rowStart.empty()) {
            count(_n);
            return inside(q, _pts, _n);
        }
        // Only edges with an end above q and one not count, and those are in q's row.
        if (!(q.y >= _levels.front().lo.y && q.y < _levels.front().hi.y)) return false;
        const size_t r = row(q.y);
        count(_rowStart[r + 1] - _rowStart[r]);
        bool in = false;
        for (uint32_t k = _rowStart[r]; k < _rowStart[r + 1]; ++k) {
            const uint32_t i = _rowEdges[k];
            in = in != crosses(q, _pts[i], _pts[i == 0 ? _n - 1 : i - 1]);
        }
        return in;
    }

    // Whether the outline was asked about more than a few points.
    bool manyAsked() const { return _asked >= kMany; }

    // What the outline does with the points of [lo, hi], which lies in the box entered last; leave()
    // goes back to that box.
    Share enter(Vec2 lo, Vec2 hi) {
        const Level up = _levels.back();
        const bool point = lo.x == hi.x && lo.y == hi.y;
        if (point || (lo.x == up.lo.x && lo.y == up.lo.y && hi.x == up.hi.x && hi.y == up.hi.y)) {
            // The same box (the whole outline's, near the tree's root), or one answered without
            // edges: the same edges.
            _levels.push_back(up);
        } else {
            Level here{_edges.size(), 0, false, lo, hi};
            const size_t from = up.all ? 0 : up.begin, to = up.all ? _n : up.end;
            count(to - from);
            for (size_t k = from; k < to; ++k) {
                const uint32_t e = up.all ? uint32_t(k) : _edges[k];
                if (near(e, lo, hi)) _edges.push_back(e);
            }
            here.end = _edges.size();
            _levels.push_back(here);
        }
        const Level& now = _levels.back();
        if (point || (!now.all && now.begin == now.end)) return holds(lo) ? Share::all : Share::none;
        return Share::some;
    }

    void leave() {
        _levels.pop_back();
        _edges.resize(_levels.back().all ? 0 : _levels.back().end);
    }

private:
    struct Level {
        size_t begin, end;  // its edges, _edges[begin, end), unless all of them
        bool all;
        Vec2 lo, hi;
    };

    // Whether edge `e` (from point e - 1 to point e) may come within the margin of [lo, hi]: its
    // box meets the box grown by the margin, and the line through it leaves no corner of that
    // grown box strictly on one side.
    bool near(uint32_t e, Vec2 lo, Vec2 hi) const {
        const Vec2 a = _pts[e], b = _pts[e == 0 ? _n - 1 : e - 1];
        const Vec2 glo{lo.x - _margin, lo.y - _margin}, ghi{hi.x + _margin, hi.y + _margin};
        if (std::max(a.x, b.x) < glo.x || std::min(a.x, b.x) > ghi.x || std::max(a.y, b.y) < glo.y ||
            std::min(a.y, b.y) > ghi.y)
            return false;
        const Vec2 d = b - a;
        auto side = [&](double x, double y) { return d.x * (y - a.y) - d.y * (x - a.x); };
        const double s[4] = {side(glo.x, glo.y), side(ghi.x, glo.y), side(glo.x, ghi.y), side(ghi.x, ghi.y)};
        const bool above = s[0] > 0 && s[1] > 0 && s[2] > 0 && s[3] > 0;
        const bool below = s[0] < 0 && s[1] < 0 && s[2] < 0 && s[3] < 0;
        return !above && !below;
    }

    void count(size_t k) const { _work += k; }

    // The outline's edges in rows of equal height, each edge in every row its heights reach, for an
    // outline asked about many points. As many rows as edges, fewer where edges run up and down
    // many rows (a comb's teeth), so that the rows hold about twice the edges.
    void makeRows() {
        const double lo = _levels.front().lo.y, height = _levels.front().hi.y - lo;
        double rise = 0;
        for (size_t i = 0; i < _n; ++i) rise += std::fabs(_pts[i].y - _pts[i == 0 ? _n - 1 : i - 1].y);
        if (!(height > 0) || !(rise > 0)) return;
        _rows = std::clamp(size_t(double(_n) * height / rise), size_t(1), _n);
        _rowScale = double(_rows) / height;
        _rowStart.assign(_rows + 2, 0);
        auto span = [&](size_t i) {
            const double a = _pts[i].y, b = _pts[i == 0 ? _n - 1 : i - 1].y;
            return std::pair(row(std::min(a, b)), row(std::max(a, b)));
        };
        for (size_t i = 0; i < _n; ++i) {
            const auto [r0, r1] = span(i);
            for (size_t r = r0; r <= r1; ++r) ++_rowStart[r + 2];
        }
        for (size_t r = 2; r < _rowStart.size(); ++r) _rowStart[r] += _rowStart[r - 1];
        _rowEdges.resize(_rowStart.back());
        for (size_t i = 0; i < _n; ++i) {
            const auto [r0, r1] = span(i);
            for (size_t r = r0; r <= r1; ++r) _rowEdges[_rowStart[r + 1]++] = uint32_t(i);
        }
        _rowStart.pop_back();
        count(_n + _rowEdges.size());
    }

    // The row of height y; rounding keeps the rows in the order of the heights.
    size_t row(double y) const {
        const double r = std::floor((y - _levels.front().lo.y) * _rowScale);
        return size_t(std::clamp(r, 0.0, double(_rows - 1)));
    }

    static constexpr size_t kMany = 4;
    double _margin;
    size_t& _work;
    const Vec2* _pts = nullptr;
    size_t _n = 0;
    std::vector<uint32_t> _edges;
    std::vector<Level> _levels;
    size_t _asked = 0;  // points asked about
    size_t _rows = 0;
    double _rowScale = 0;
    std::vector<uint32_t> _rowStart, _rowEdges;  // row r's edges: _rowEdges[_rowStart[r], _rowStart[r + 1])
};

// A k-d tree of the contours' first points, each on or off, that finds the contours on that a
// contour may claim: smaller, with their boxes in its box, and their first points held by its
// outline. It looks only at the parts of the tree the outline passes close to (a part it passes far
// from is taken or left whole), and passes over parts none of whose contours is smaller or has its
// box in the box; points that coincide are split by their contours' boxes.
class PointTree {
public:
    PointTree(const std::vector<ContourShape>& shapes, const std::vector<Vec2>& points, size_t& work)
        : _nodes(shapes.size()), _slot(shapes.size()), _work(work) {
        for (size_t k = 0; k < shapes.size(); ++k) {
            Node& n = _nodes[k];
            n.p = points[shapes[k].begin];
            n.id = k;
            n.area = std::fabs(shapes[k].twice);
            n.box = {shapes[k].lo, shapes[k].hi};
        }
        build(0, _nodes.size(), 0);
        for (size_t k = 0; k < _nodes.size(); ++k) _slot[_nodes[k].id] = k;
    }

    void set(size_t id, bool on) {
        const size_t at = _slot[id];
        if (_nodes[at].on == on) return;
        _nodes[at].on = on;
        for (size_t l = 0, r = _nodes.size();;) {
            const size_t m = (l + r) / 2;
            _nodes[m].live += on ? 1 : -1;
            if (m == at) return;
            if (at < m) r = m;
            else l = m + 1;
        }
    }

    // Appends the contours on that the contour `s` of area `area`, whose outline is `outline`, claims.
    void collect(const ContourShape& s, double area, OutlineShare& outline, std::vector<size_t>& out) const {
        const Query q{{s.lo, s.hi}, area};
        collect(0, _nodes.size(), q, outline, out);
    }

private:
    struct Box {
        Vec2 lo, hi;
    };
    // The middle node of each range of _nodes is the root of the subtree the range holds.
    struct Node {
        Vec2 p;  // the contour's first point
        Box box;  // the contour's
        double area = 0;
        size_t id = 0;
        long live = 0;  // points on in the subtree
        bool on = false;
        // Over the subtree: the first points' box; the largest of the contours' lower corners and
        // the least of their upper ones (a box holding some contour's box starts no higher than the
        // one and ends no lower than the other); the least area.
        Box points, reach;
        double least = 0;
    };
    struct Query {
        Box box;
        double area;
    };
    std::vector<Node> _nodes;
    std::vector<size_t> _slot;  // each point's node
    size_t& _work;

    void build(size_t l, size_t r, int axis) {
        if (l >= r) return;
        const size_t m = (l + r) / 2;
        std::nth_element(_nodes.begin() + long(l), _nodes.begin() + long(m), _nodes.begin() + long(r),
                         [axis](const Node& a, const Node& b) {
                             const double pa = axis == 0 ? a.p.x : a.p.y, pb = axis == 0 ? b.p.x : b.p.y;
                             if (pa != pb) return pa < pb;
                             return axis == 0 ? a.box.lo.x + a.box.hi.x < b.box.lo.x + b.box.hi.x
                                              : a.box.lo.y + a.box.hi.y < b.box.lo.y + b.box.hi.y;
                         });
        build(l, m, 1 - axis);
        build(m + 1, r, 1 - axis);
        Node& n = _nodes[m];
        n.points = {n.p, n.p};
        n.reach = n.box;
        n.least = n.area;
        auto take = [&n](const Node& c) {
            n.points = {{std::min(n.points.lo.x, c.points.lo.x), std::min(n.points.lo.y, c.points.lo.y)},
                        {std::max(n.points.hi.x, c.points.hi.x), std::max(n.points.hi.y, c.points.hi.y)}};
            n.reach = {{std::max(n.reach.lo.x, c.reach.lo.x), std::max(n.reach.lo.y, c.reach.lo.y)},
                       {std::min(n.reach.hi.x, c.reach.hi.x), std::min(n.reach.hi.y, c.reach.hi.y)}};
            n.least = std::min(n.least, c.least);
        };
        if (l < m) take(_nodes[(l + m) / 2]);
        if (m + 1 < r) take(_nodes[(m + 1 + r) / 2]);
    }

    // Whether no contour of the subtree of `n` can be claimed in `q`.
    bool passed(const Node& n, const Query& q) const {
        ++_work;
        return n.live == 0 || n.least >= q.area || apart(n.points.lo, n.points.hi, q.box.lo, q.box.hi) ||
               n.reach.lo.x < q.box.lo.x || n.reach.lo.y < q.box.lo.y || n.reach.hi.x > q.box.hi.x ||
               n.reach.hi.y > q.box.hi.y;
    }

    bool claims(const Node& n, const Query& q) const {
        return n.on && n.area < q.area && n.box.lo.x >= q.box.lo.x && n.box.lo.y >= q.box.lo.y &&
               n.box.hi.x <= q.box.hi.x && n.box.hi.y <= q.box.hi.y;
    }

    void collect(size_t l, size_t r, const Query& q, OutlineShare& outline, std::vector<size_t>& out) const {
        if (l >= r) return;
        const size_t m = (l + r) / 2;
        const Node& n = _nodes[m];
        if (passed(n, q)) return;
        // Only the part of the first points' box inside the query's box matters.
        const Vec2 plo{std::max(n.points.lo.x, q.box.lo.x), std::max(n.points.lo.y, q.box.lo.y)},
            phi{std::min(n.points.hi.x, q.box.hi.x), std::min(n.points.hi.y, q.box.hi.y)};
        if (!outline.manyAsked() && (plo.x != phi.x || plo.y != phi.y)) {
            // Most outlines hold or pass close to a few points (a letter's holes): those are
            // tested one by one, and the outline is taken apart only once more come, or where
            // points coincide.
            if (claims(n, q) && outline.holds(n.p)) out.push_back(n.id);
            collect(l, m, q, outline, out);
            collect(m + 1, r, q, outline, out);
            return;
        }
        const Share share = outline.enter(plo, phi);
        if (share == Share::all) {
            take(l, r, q, out);
        } else if (share == Share::some) {
            if (claims(n, q) && outline.holds(n.p)) out.push_back(n.id);
            collect(l, m, q, outline, out);
            collect(m + 1, r, q, outline, out);
        }
        outline.leave();
    }

    // Every contour of the subtree [l, r) that `q` claims, its first point being held.
    void take(size_t l, size_t r, const Query& q, std::vector<size_t>& out) const {
        if (l >= r) return;
        const size_t m = (l + r) / 2;
        const Node& n = _nodes[m];
        if (passed(n, q)) return;
        if (claims(n, q)) out.push_back(n.id);
        take(l, m, q, out);
        take(m + 1, r, q, out);
    }
};

// Contours are taken smallest first, each claiming the smaller ones not yet claimed that it holds,
// found by their first points in a k-d tree: nested contours leave one point to find at each step,
// and points no contour holds (in the gaps of C shapes, at the shared tip of a fan of wedges) are
// passed over a part of the tree at a time. Gives up (nullopt) once `work` exceeds `budget`.
std::optional<std::vector<long>> searchTree(const std::vector<ContourShape>& shapes, const std::vector<Vec2>& points,
                                            size_t& work, size_t budget) {
    const size_t n = shapes.size();
    auto area = [&](size_t k) { return std::fabs(shapes[k].twice); };
    std::vector<size_t> order(n);
    for (size_t k = 0; k < n; ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return area(a) < area(b); });
    PointTree open(shapes, points, work);
    OutlineShare outline(nestingMargin(points), work);
    std::vector<long> parent(n, -1);
    std::vector<size_t> found;
    for (size_t o : order) {
        if (work > budget) return std::nullopt;
        const ContourShape& s = shapes[o];
        found.clear();
        outline.reset(points.data() + s.begin, s.end - s.begin, s.lo, s.hi);
        open.collect(s, area(o), outline, found);
        for (size_t c : found) {
            parent[c] = long(o);
            open.set(c, false);
        }
        open.set(o, true);
    }
    return parent;
}

}  // namespace

double nestingMargin(const std::vector<Vec2>& points) {
    double largest = 0;
    for (const Vec2& p : points) largest = std::max({largest, std::fabs(p.x), std::fabs(p.y)});
    return std::ldexp(largest, -40);
}

std::vector<long> enclosingByTree(const std::vector<ContourShape>& shapes, const std::vector<Vec2>& points, size_t* steps) {
    size_t work = 0;
    std::vector<long> parent = *searchTree(shapes, points, work, SIZE_MAX);
    if (steps) *steps += work;
    return parent;
}

// Letters, shapes side by side or nested cost the tree a few steps a point: the sweep, which costs
// more there, runs only where the tree takes more than 16, as among concentric C shapes turned
// every way.
std::vector<long> enclosingContours(const std::vector<ContourShape>& shapes, const std::vector<Vec2>& points, size_t* steps) {
    size_t work = 0;
    std::optional<std::vector<long>> parent = searchTree(shapes, points, work, 16 * points.size());
    if (!parent) parent = enclosingBySweep(shapes, points, &work);
    if (!parent) parent = searchTree(shapes, points, work, SIZE_MAX);
    if (steps) *steps += work;
    return std::move(*parent);
}

}  // namespace pathops
