#pragma once
// Checks for path booleans done independently of the facility: the test's own flattening of
// curves from their formulas, a shoelace area, a scanline integration of `a op b` over the
// operands, and a search for crossing or self-touching result outlines.
#include "platform/path/path_ops.h"
#include "platform/path/path_svg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace boolean_checks {

struct P {
    double x, y;
};

// The test's own flattening: every curve in `steps` equal parameter steps, from the curve formulas.
inline std::vector<std::vector<P>> polylines(const Path& path, int steps = 512) {
    std::vector<std::vector<P>> out;
    for (const PathSegment& s : path.iter()) {
        const auto pt = [&](int i) { return P{s.points[i].x, s.points[i].y}; };
        if (s.verb == PathVerb::Move) {
            out.push_back({pt(0)});
            continue;
        }
        if (s.verb == PathVerb::Close || out.empty()) continue;
        if (s.verb == PathVerb::Line) {
            out.back().push_back(pt(1));
            continue;
        }
        for (int k = 1; k <= steps; ++k) {
            const double t = double(k) / steps, u = 1 - t;
            if (s.verb == PathVerb::Quad) {
                out.back().push_back({u * u * pt(0).x + 2 * u * t * pt(1).x + t * t * pt(2).x,
                                      u * u * pt(0).y + 2 * u * t * pt(1).y + t * t * pt(2).y});
            } else if (s.verb == PathVerb::Conic) {
                const double w = s.weight, d = u * u + 2 * w * u * t + t * t;
                out.back().push_back({(u * u * pt(0).x + 2 * w * u * t * pt(1).x + t * t * pt(2).x) / d,
                                      (u * u * pt(0).y + 2 * w * u * t * pt(1).y + t * t * pt(2).y) / d});
            } else {
                out.back().push_back({u * u * u * pt(0).x + 3 * u * u * t * pt(1).x + 3 * u * t * t * pt(2).x + t * t * t * pt(3).x,
                                      u * u * u * pt(0).y + 3 * u * u * t * pt(1).y + 3 * u * t * t * pt(2).y + t * t * t * pt(3).y});
            }
        }
    }
    return out;
}

// Signed shoelace area of the contours together, taken about the centre of the bounds so that
// shapes far from the origin lose no digits.
inline double shoelace(const Path& path) {
    const QPointF o = path.controlBounds().center();
    double a = 0;
    for (const auto& c : polylines(path, 4096))
        for (size_t i = 0; i < c.size(); ++i) {
            const P p{c[i].x - o.x(), c[i].y - o.y()}, q{c[(i + 1) % c.size()].x - o.x(), c[(i + 1) % c.size()].y - o.y()};
            a += p.x * q.y - q.x * p.y;
        }
    return a / 2;
}

// Whether `op` holds where a point is inside `a` (ia) and inside `b` (ib).
inline bool holds(PathOp op, bool ia, bool ib) {
    switch (op) {
    case PathOp::Union: return ia || ib;
    case PathOp::Intersect: return ia && ib;
    case PathOp::Xor: return ia != ib;
    case PathOp::Difference: return ia && !ib;
    case PathOp::ReverseDifference: return ib && !ia;
    }
    return false;
}

// Walks `lines` scanlines across `box`, calling visit(r, y, x0, x1, inside) on scanline r at height
// y for each stretch between two successive crossings of the paths' outlines, `inside[k]` telling
// whether it lies inside paths[k] under that path's fill rule.
template <size_t N, typename Visit>
void scan(const std::array<const Path*, N>& paths, const QRectF& box, int lines, Visit visit) {
    struct Edge {
        P p, q;
    };
    const double y0 = box.top(), dy = box.height() / lines;
    // Edges of each path bucketed by the scanlines they cross.
    auto bucket = [&](const Path& p) {
        std::vector<std::vector<Edge>> rows(static_cast<size_t>(lines));
        for (const auto& c : polylines(p))
            for (size_t i = 0; i < c.size(); ++i) {
                const P s = c[i], e = c[(i + 1) % c.size()];
                const double lo = std::min(s.y, e.y), hi = std::max(s.y, e.y);
                const int first = std::max(0, int(std::ceil((lo - y0) / dy - 0.5)));
                const int last = std::min(lines - 1, int(std::floor((hi - y0) / dy - 0.5)));
                for (int r = first; r <= last; ++r) rows[size_t(r)].push_back({s, e});
            }
        return rows;
    };
    std::array<std::vector<std::vector<Edge>>, N> rows;
    for (size_t k = 0; k < N; ++k) rows[k] = bucket(*paths[k]);
    std::vector<std::pair<double, std::pair<size_t, int>>> xs;  // x, (path, winding step)
    for (int r = 0; r < lines; ++r) {
        const double y = y0 + (r + 0.5) * dy;
        xs.clear();
        for (size_t k = 0; k < N; ++k)
            for (const Edge& e : rows[k][size_t(r)]) {
                const bool up = e.p.y < e.q.y;
                const double lo = up ? e.p.y : e.q.y, hi = up ? e.q.y : e.p.y;
                if (y < lo || y >= hi) continue;
                const double x = e.p.x + (y - e.p.y) * (e.q.x - e.p.x) / (e.q.y - e.p.y);
                xs.push_back({x, {k, up ? 1 : -1}});
            }
        std::sort(xs.begin(), xs.end());
        std::array<int, N> w{};
        std::array<bool, N> inside{};
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            w[xs[i].second.first] += xs[i].second.second;
            for (size_t k = 0; k < N; ++k)
                inside[k] = paths[k]->fillType() == PathFillType::EvenOdd ? (w[k] & 1) != 0 : w[k] != 0;
            visit(r, y, xs[i].first, xs[i + 1].first, inside);
        }
    }
}

// Area of `a op b` by integrating, scanline by scanline, the lengths where the op holds.
inline double scanArea(const Path& a, const Path& b, PathOp op, int lines = 6000) {
    const QRectF box = a.controlBounds().united(b.controlBounds());
    double total = 0;
    scan<2>({&a, &b}, box, lines, [&](int, double, double x0, double x1, const std::array<bool, 2>& in) {
        if (holds(op, in[0], in[1])) total += x1 - x0;
    });
    return total * box.height() / lines;
}

// Control-polygon length of the segments of `result` that are not segments of `a` or `b` (either
// way round): what rounding its new points to float could have moved.
inline double newOutlineLength(const Path& result, const Path& a, const Path& b) {
    auto key = [](const PathSegment& s, bool reversed) {
        std::vector<float> k;
        for (int i = 0; i < s.pointCount(); ++i) {
            const PathPoint& q = s.points[reversed ? s.pointCount() - 1 - i : i];
            k.push_back(q.x);
            k.push_back(q.y);
        }
        return k;
    };
    std::vector<std::vector<float>> known;
    for (const Path* p : {&a, &b})
        for (const PathSegment& s : p->iter())
            if (s.verb != PathVerb::Move && s.verb != PathVerb::Close) {
                known.push_back(key(s, false));
                known.push_back(key(s, true));
            }
    std::sort(known.begin(), known.end());
    double length = 0;
    for (const PathSegment& s : result.iter()) {
        if (s.verb == PathVerb::Move || s.verb == PathVerb::Close) continue;
        if (std::binary_search(known.begin(), known.end(), key(s, false))) continue;
        for (int i = 1; i < s.pointCount(); ++i)
            length += std::hypot(s.points[i].x - s.points[i - 1].x, s.points[i].y - s.points[i - 1].y);
    }
    return length;
}

// Whether points lie within `d` of the outlines of some paths: their edges (the test's own
// flattening) bucketed in square cells of at least `d` over `box`, each under every cell within `d`.
class NearOutlines {
public:
    NearOutlines(const std::vector<const Path*>& paths, const QRectF& box, double d)
        : _box(box), _d(d), _cell(std::max({d, box.width() / 128, box.height() / 128})),
          _nx(int(box.width() / _cell) + 1), _ny(int(box.height() / _cell) + 1), _cells(size_t(_nx * _ny)) {
        for (const Path* p : paths)
            for (const auto& c : polylines(*p))
                for (size_t i = 0; i < c.size(); ++i) {
                    const Seg s{c[i], c[(i + 1) % c.size()]};
                    for (int cy = cellY(std::min(s.p.y, s.q.y) - d); cy <= cellY(std::max(s.p.y, s.q.y) + d); ++cy)
                        for (int cx = cellX(std::min(s.p.x, s.q.x) - d); cx <= cellX(std::max(s.p.x, s.q.x) + d); ++cx)
                            _cells[size_t(cy * _nx + cx)].push_back(s);
                }
    }
    bool operator()(double x, double y) const {
        for (const Seg& s : _cells[size_t(cellY(y) * _nx + cellX(x))]) {
            const double ex = s.q.x - s.p.x, ey = s.q.y - s.p.y, len = ex * ex + ey * ey;
            const double t = len > 0 ? std::clamp(((x - s.p.x) * ex + (y - s.p.y) * ey) / len, 0.0, 1.0) : 0.0;
            const double dx = s.p.x + t * ex - x, dy = s.p.y + t * ey - y;
            if (dx * dx + dy * dy <= _d * _d) return true;
        }
        return false;
    }

private:
    struct Seg {
        P p, q;
    };
    int cellX(double x) const { return std::clamp(int((x - _box.left()) / _cell), 0, _nx - 1); }
    int cellY(double y) const { return std::clamp(int((y - _box.top()) / _cell), 0, _ny - 1); }
    QRectF _box;
    double _d, _cell;
    int _nx, _ny;
    std::vector<std::vector<Seg>> _cells;
};

// How many points where `result` and `a op b` disagree lie farther than `d` from every outline of
// `beside`, sampled along scanlines at steps of `d`. An answer whose new points were rounded to
// float differs from the exact region only beside that region's outline (which the operands'
// outlines hold); a part of the region dropped or kept whole leaves disagreement away from it.
inline int strayDisagreements(const Path& result, const Path& a, const Path& b, PathOp op, std::vector<const Path*> beside,
                              double d, int lines = 400) {
    const QRectF box = a.controlBounds().united(b.controlBounds()).united(result.controlBounds());
    const NearOutlines nearOutline(beside, box, d);
    const double thin = 1e-6 * std::max(box.width(), box.height());
    // Samples of disagreement away from the outlines, by scanline.
    std::vector<std::vector<double>> away(static_cast<size_t>(lines));
    scan<3>({&a, &b, &result}, box, lines, [&](int row, double y, double x0, double x1, const std::array<bool, 3>& in) {
        // Stretches far thinner than the shapes come from rounding where an outline runs back
        // along itself (a contour of no area).
        if (x1 - x0 <= thin || holds(op, in[0], in[1]) == in[2]) return;
        const int samples = 1 + int((x1 - x0) / d);
        for (int i = 0; i < samples; ++i) {
            const double x = x0 + (x1 - x0) * (i + 0.5) / samples;
            if (!nearOutline(x, y)) away[size_t(row)].push_back(x);
        }
    });
    // A scanline that runs exactly along an edge or through a turning point may see a stretch
    // that no neighbouring scanline sees: only what a neighbour sees too counts.
    auto awayAt = [&](int r, double x) {
        if (r < 0 || r >= lines) return false;
        for (double x2 : away[size_t(r)])
            if (std::fabs(x2 - x) <= 2 * d) return true;
        return false;
    };
    int stray = 0;
    for (int r = 0; r < lines; ++r)
        for (double x : away[size_t(r)])
            if (awayAt(r - 1, x) || awayAt(r + 1, x)) ++stray;
    return stray;
}

// Which of `points` lie inside `path` under its fill rule (the test's own flattening).
inline std::vector<bool> inside(const Path& path, const std::vector<P>& points) {
    const auto lines = polylines(path);
    std::vector<bool> out;
    for (const P& q : points) {
        int winding = 0, crossings = 0;
        for (const auto& c : lines)
            for (size_t i = 0; i < c.size(); ++i) {
                const P s = c[i], e = c[(i + 1) % c.size()];
                const bool up = s.y < e.y;
                const double lo = up ? s.y : e.y, hi = up ? e.y : s.y;
                if (q.y < lo || q.y >= hi || s.x + (q.y - s.y) * (e.x - s.x) / (e.y - s.y) >= q.x) continue;
                winding += up ? 1 : -1;
                ++crossings;
            }
        out.push_back(path.fillType() == PathFillType::EvenOdd ? (crossings & 1) != 0 : winding != 0);
    }
    return out;
}

// The pieces of `region` that reach farther than `d` inside its outline, each by its deepest point:
// the region's cells farther than `d` from its outline, on a raster of cells of d / 2 (coarser
// where `box` would need more than `cells` a side), joined where they touch, also corner to corner
// (at d / 2 no outline passes between two such cells, so a piece lies in one part of the region;
// a coarser raster may join two parts, which only checks fewer points), each piece named by its
// cell farthest from the piece's edge.
inline std::vector<P> deepPieces(const Path& region, const QRectF& box, double d, int cells = 256) {
    if (box.isEmpty()) return {};
    const double cell = std::max({d / 2, box.width() / cells, box.height() / cells});
    const int nx = int(box.width() / cell) + 1, ny = int(box.height() / cell) + 1;
    const QRectF raster(box.left(), box.top(), nx * cell, ny * cell);
    const NearOutlines nearOutline({&region}, raster, d);
    // Depth of each cell in cells (chessboard distance to the nearest cell that is not deep).
    std::vector<int> depth(size_t(nx * ny), 0);
    auto at = [&](int x, int y) -> int& { return depth[size_t(y * nx + x)]; };
    scan<1>({&region}, raster, ny, [&](int row, double y, double x0, double x1, const std::array<bool, 1>& in) {
        if (!in[0]) return;
        for (int x = std::max(0, int(std::ceil((x0 - raster.left()) / cell - 0.5))); x < nx; ++x) {
            const double cx = raster.left() + (x + 0.5) * cell;
            if (cx >= x1) break;
            if (!nearOutline(cx, y)) at(x, row) = 1;
        }
    });
    const int far = nx + ny;
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x)
            if (at(x, y)) {
                int m = far;
                for (const auto& [dx, dy] : {std::pair{-1, 0}, {-1, -1}, {0, -1}, {1, -1}})
                    m = std::min(m, x + dx < 0 || x + dx >= nx || y + dy < 0 ? 0 : at(x + dx, y + dy));
                at(x, y) = m + 1;
            }
    for (int y = ny - 1; y >= 0; --y)
        for (int x = nx - 1; x >= 0; --x)
            if (at(x, y)) {
                int m = at(x, y) - 1;
                for (const auto& [dx, dy] : {std::pair{1, 0}, {1, 1}, {0, 1}, {-1, 1}})
                    m = std::min(m, x + dx < 0 || x + dx >= nx || y + dy >= ny ? 0 : at(x + dx, y + dy));
                at(x, y) = m + 1;
            }
    std::vector<P> pieces;
    std::vector<bool> seen(depth.size(), false);
    std::vector<std::pair<int, int>> todo;
    for (int y0 = 0; y0 < ny; ++y0)
        for (int x0 = 0; x0 < nx; ++x0) {
            if (!at(x0, y0) || seen[size_t(y0 * nx + x0)]) continue;
            std::pair<int, int> deepest{x0, y0};
            todo = {{x0, y0}};
            seen[size_t(y0 * nx + x0)] = true;
            while (!todo.empty()) {
                const auto [x, y] = todo.back();
                todo.pop_back();
                if (at(x, y) > at(deepest.first, deepest.second)) deepest = {x, y};
                for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}}) {
                    const int u = x + dx, v = y + dy;
                    if (u < 0 || u >= nx || v < 0 || v >= ny || !at(u, v) || seen[size_t(v * nx + u)]) continue;
                    seen[size_t(v * nx + u)] = true;
                    todo.push_back({u, v});
                }
            }
            pieces.push_back({raster.left() + (deepest.first + 0.5) * cell, raster.top() + (deepest.second + 0.5) * cell});
        }
    return pieces;
}

// The pieces that one of `answer` and `exact` has and the other lacks: each piece of either that
// reaches farther than `d` inside its outline, by its deepest point, which the other must hold.
// Where the answer differs from the exact region only within `d` of its outline, none; an answer
// that drops or keeps a whole piece misses it, however small against the area's slack.
inline std::vector<std::string> missingPieces(const Path& answer, const Path& exact, double d) {
    const QRectF box = answer.controlBounds().united(exact.controlBounds());
    std::vector<std::string> out;
    auto text = [](const char* what, P q) { return std::string(what) + " (" + std::to_string(q.x) + ", " + std::to_string(q.y) + ")"; };
    auto lacking = [&](const Path& region, const Path& other, const char* what) {
        const std::vector<P> pieces = deepPieces(region, box, d);
        const std::vector<bool> held = inside(other, pieces);
        for (size_t i = 0; i < pieces.size(); ++i)
            if (!held[i]) out.push_back(text(what, pieces[i]));
    };
    lacking(exact, answer, "the answer lacks the piece of the exact region at");
    lacking(answer, exact, "the exact region lacks the answer's piece at");
    return out;
}

// Problems of a result's outline: edges of any two contours that cross, and contours that meet
// themselves (a vertex repeated, or lying on a non-adjacent edge of its own contour).
inline std::string outlineFaults(const Path& r, int steps = 64) {
    struct Edge {
        P p, q;
        int contour;
        size_t index, count;
    };
    std::vector<Edge> edges;
    int ci = 0;
    for (const auto& c : polylines(r, steps)) {
        std::vector<P> pts;
        for (const P& p : c)
            if (pts.empty() || p.x != pts.back().x || p.y != pts.back().y) pts.push_back(p);
        if (pts.size() > 1 && pts.front().x == pts.back().x && pts.front().y == pts.back().y) pts.pop_back();
        for (size_t i = 0; i < pts.size(); ++i) edges.push_back({pts[i], pts[(i + 1) % pts.size()], ci, i, pts.size()});
        ++ci;
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return std::min(a.p.x, a.q.x) < std::min(b.p.x, b.q.x); });
    auto orient = [](P a, P b, P c) {
        const double v = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        return v > 0 ? 1 : (v < 0 ? -1 : 0);
    };
    auto onSegment = [&](P a, P b, P c) {  // c on segment ab
        return orient(a, b, c) == 0 && std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) &&
               std::min(a.y, b.y) <= c.y && c.y <= std::max(a.y, b.y);
    };
    int crossings = 0, touches = 0;
    for (size_t i = 0; i < edges.size(); ++i) {
        const Edge& e = edges[i];
        const double maxX = std::max(e.p.x, e.q.x);
        for (size_t j = i + 1; j < edges.size() && std::min(edges[j].p.x, edges[j].q.x) <= maxX; ++j) {
            const Edge& f = edges[j];
            const int o1 = orient(e.p, e.q, f.p), o2 = orient(e.p, e.q, f.q), o3 = orient(f.p, f.q, e.p), o4 = orient(f.p, f.q, e.q);
            if (o1 * o2 < 0 && o3 * o4 < 0) {
                ++crossings;
                continue;
            }
            if (e.contour != f.contour) continue;
            const size_t d = e.index > f.index ? e.index - f.index : f.index - e.index;
            if (d <= 1 || d + 1 == e.count) continue;  // neighbours share an end point
            if (onSegment(e.p, e.q, f.p) || onSegment(e.p, e.q, f.q) || onSegment(f.p, f.q, e.p) || onSegment(f.p, f.q, e.q))
                ++touches;
        }
    }
    if (!crossings && !touches) return {};
    return std::to_string(crossings) + " crossings, " + std::to_string(touches) + " self-touches";
}

inline Path fourCubicCircle(double cx, double cy, double r, int startQuarter = 0) {
    const double k = 0.5522847498 * r;
    Path p;
    // Quarter points counter-clockwise on screen (y down): right, top, left, bottom.
    const P q[4] = {{cx + r, cy}, {cx, cy - r}, {cx - r, cy}, {cx, cy + r}};
    const P t[4] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};  // direction of travel at each quarter point
    p.moveTo(float(q[startQuarter].x), float(q[startQuarter].y));
    for (int i = 0; i < 4; ++i) {
        const int a = (startQuarter + i) % 4, b = (a + 1) % 4;
        p.cubicTo(float(q[a].x + t[a].x * k), float(q[a].y + t[a].y * k), float(q[b].x - t[b].x * k),
                  float(q[b].y - t[b].y * k), float(q[b].x), float(q[b].y));
    }
    return p.close();
}

// A circle as an imported file draws it: two half arcs, starting on the left.
inline Path arcCircle(double cx, double cy, double r, bool clockwise = false) {
    const QString d = QStringLiteral("M%1 %2 A%3 %3 0 1 %5 %4 %2 A%3 %3 0 1 %5 %1 %2Z")
                          .arg(cx - r)
                          .arg(cy)
                          .arg(r)
                          .arg(cx + r)
                          .arg(clockwise ? 1 : 0);
    return PathSvg::fromPathData(d);
}

// The facility's area of a result, checked against the shoelace formula over the test's own fine
// flattening of that result (holes run against their outlines, so the signed sum is the area).
inline double checkedArea(const Path& r) {
    const double a = PathOps::area(r);
    const QRectF b = r.controlBounds();
    EXPECT_NEAR(std::fabs(shoelace(r)), a, 1e-6 * b.width() * b.height() + 1e-12) << "against the test's own flattening";
    return a;
}

inline const PathOp kOps[] = {PathOp::Union, PathOp::Intersect, PathOp::Xor, PathOp::Difference, PathOp::ReverseDifference};

inline double boundsArea(const Path& a, const Path& b) {
    const QRectF box = a.controlBounds().united(b.controlBounds());
    return box.width() * box.height();
}

}  // namespace boolean_checks
