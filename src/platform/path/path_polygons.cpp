#include "platform/path/path_polygons.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace pathops {

namespace {

// A vertex of a polygon by its grid point, ordered by x, then y, then index. Grid coordinates
// stay below 2^25, so each fits 32 bits; the offset keeps the unsigned order that of the signed.
struct SortedVertex {
    std::uint64_t key;
    std::uint32_t index;
    bool operator<(const SortedVertex& o) const { return key != o.key ? key < o.key : index < o.index; }
};
using SortedVertices = std::vector<SortedVertex>;

std::uint32_t orderBits(ClipperLib::cInt c) { return std::uint32_t(std::int32_t(c)) ^ 0x80000000u; }

// The vertices of `p` sorted by x, then y.
void sortVertices(const ClipperLib::Path& p, SortedVertices& pts) {
    pts.resize(p.size());
    for (size_t i = 0; i < p.size(); ++i)
        pts[i] = {(std::uint64_t(orderBits(p[i].X)) << 32) | orderBits(p[i].Y), std::uint32_t(i)};
    std::sort(pts.begin(), pts.end());
}

// Adds to each polygon each of its own vertices that lies inside one of its edges as a vertex of
// that edge too, so that a contour touching itself mid-edge passes through that point twice. True
// when a vertex lies within a grid step of an edge off it (of another polygon, or of its own apart
// from the edge's neighbours): Clipper rounds the points where edges crossed to the grid, and one
// part may poke through another by a fraction of a step there.
bool insertTouchingVertices(ClipperLib::Paths& ps) {
    size_t n = 0;
    for (const ClipperLib::Path& p : ps) n += p.size();
    if (n == 0) return false;
    // Vertices bucketed in a grid of about n cells: each edge looks only at the cells its box
    // covers, so wavy outlines whose vertices share an x or y band stay linear.
    ClipperLib::cInt minX = ps[0].empty() ? 0 : ps[0][0].X, maxX = minX, minY = ps[0].empty() ? 0 : ps[0][0].Y, maxY = minY;
    for (const ClipperLib::Path& p : ps)
        for (const ClipperLib::IntPoint& q : p) {
            minX = std::min(minX, q.X);
            maxX = std::max(maxX, q.X);
            minY = std::min(minY, q.Y);
            maxY = std::max(maxY, q.Y);
        }
    // Cells of a power of two on each side: shifts rather than divisions.
    const ClipperLib::cInt side = std::clamp<ClipperLib::cInt>(ClipperLib::cInt(std::sqrt(double(n))), 1, 1024);
    auto shiftFor = [&](ClipperLib::cInt extent) {
        int sh = 0;
        while ((extent >> sh) >= side) ++sh;
        return sh;
    };
    const int sx = shiftFor(maxX - minX), sy = shiftFor(maxY - minY);
    const ClipperLib::cInt nx = ((maxX - minX) >> sx) + 1, ny = ((maxY - minY) >> sy) + 1;
    auto cellOf = [&](ClipperLib::cInt x, ClipperLib::cInt y) {
        return size_t(((y - minY) >> sy) * nx + ((x - minX) >> sx));
    };
    struct Vertex {
        ClipperLib::IntPoint q;
        std::uint32_t poly, index;
    };
    std::vector<std::uint32_t> start(size_t(nx * ny) + 1, 0);
    for (const ClipperLib::Path& p : ps)
        for (const ClipperLib::IntPoint& q : p) ++start[cellOf(q.X, q.Y) + 1];
    for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    std::vector<Vertex> cells(n);
    {
        std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
        for (size_t k = 0; k < ps.size(); ++k)
            for (size_t i = 0; i < ps[k].size(); ++i)
                cells[next[cellOf(ps[k][i].X, ps[k][i].Y)]++] = {ps[k][i], std::uint32_t(k), std::uint32_t(i)};
    }
    bool near = false;
    std::vector<std::pair<size_t, size_t>> inserts;  // (edge start index, vertex index)
    for (size_t poly = 0; poly < ps.size(); ++poly) {
        ClipperLib::Path& p = ps[poly];
        const size_t m = p.size();
        if (m < 2) continue;
        inserts.clear();
        for (size_t i = 0; i < m; ++i) {
            const ClipperLib::IntPoint a = p[i], b = p[i + 1 == m ? 0 : i + 1];
            const ClipperLib::cInt x0 = std::min(a.X, b.X), x1 = std::max(a.X, b.X);
            const ClipperLib::cInt y0 = std::min(a.Y, b.Y), y1 = std::max(a.Y, b.Y);
            // The cells the edge's box covers (a vertex a grid step off it in the next cell is missed).
            const ClipperLib::cInt cx0 = (x0 - minX) >> sx, cx1 = (x1 - minX) >> sx;
            const ClipperLib::cInt cy0 = (y0 - minY) >> sy, cy1 = (y1 - minY) >> sy;
            for (ClipperLib::cInt cy = cy0; cy <= cy1; ++cy) {
                const size_t row = size_t(cy * nx);
                for (size_t k = start[row + size_t(cx0)], end = start[row + size_t(cx1) + 1]; k < end; ++k) {
                    const Vertex& c = cells[k];
                    const ClipperLib::IntPoint q = c.q;
                    if (q.X < x0 - 1 || q.X > x1 + 1 || q.Y < y0 - 1 || q.Y > y1 + 1 || q == a || q == b) continue;
                    // Exact: grid coordinates stay below 2^25, so the products fit in 64 bits.
                    const ClipperLib::cInt cross = (b.X - a.X) * (q.Y - a.Y) - (b.Y - a.Y) * (q.X - a.X);
                    const bool own = c.poly == poly;
                    if (own && cross == 0) {
                        if (m >= 4 && q.X >= x0 && q.X <= x1 && q.Y >= y0 && q.Y <= y1) inserts.push_back({i, c.index});
                    } else if (!near) {
                        // Within a grid step of the edge's line, and not a vertex beside the edge (the
                        // contour turning back there makes a spike, which the check of the curves'
                        // own crossings looks at).
                        const double dx = double(b.X - a.X), dy = double(b.Y - a.Y), cr = double(cross);
                        const size_t before = i == 0 ? m - 1 : i - 1, after = i + 2 < m ? i + 2 : i + 2 - m;
                        near = cr * cr <= dx * dx + dy * dy && !(own && (c.index == before || c.index == after));
                    }
                }
            }
        }
        if (inserts.empty()) continue;
        // Along each edge, the inserted points in order from its start.
        std::sort(inserts.begin(), inserts.end(), [&](const auto& u, const auto& w) {
            if (u.first != w.first) return u.first < w.first;
            const ClipperLib::IntPoint a = p[u.first];
            const auto d = [&](size_t v) { return std::abs(p[v].X - a.X) + std::abs(p[v].Y - a.Y); };
            return d(u.second) < d(w.second);
        });
        ClipperLib::Path out;
        out.reserve(m + inserts.size());
        size_t k = 0;
        for (size_t i = 0; i < m; ++i) {
            out.push_back(p[i]);
            for (; k < inserts.size() && inserts[k].first == i; ++k)
                if (!(out.back() == p[inserts[k].second])) out.push_back(p[inserts[k].second]);
        }
        p = std::move(out);
    }
    return near;
}

}  // namespace

bool splitTouching(ClipperLib::Paths& ps) {
    const bool near = insertTouchingVertices(ps);
    SortedVertices pts;
    for (size_t k = 0; k < ps.size(); ++k) {
        sortVertices(ps[k], pts);
        bool split = true;
        while (split) {
            split = false;
            ClipperLib::Path& p = ps[k];
            for (size_t i = 1; i < pts.size(); ++i) {
                if (pts[i].key != pts[i - 1].key) continue;
                const size_t a = pts[i - 1].index, b = pts[i].index;  // a < b
                ClipperLib::Path loop(p.begin() + std::ptrdiff_t(a), p.begin() + std::ptrdiff_t(b));
                p.erase(p.begin() + std::ptrdiff_t(a), p.begin() + std::ptrdiff_t(b));
                split = p.size() >= 3;
                // The loop is checked in its turn; `p` is not used after this push.
                if (loop.size() >= 3) ps.push_back(std::move(loop));
                break;
            }
            if (split) sortVertices(ps[k], pts);
        }
    }
    ps.erase(std::remove_if(ps.begin(), ps.end(), [](const ClipperLib::Path& p) { return p.size() < 3; }), ps.end());
    return near;
}

void resolveCrossings(ClipperLib::Paths& ps) {
    for (int pass = 0; pass < 3 && meetings(ps) == Meeting::Cross; ++pass) {
        ClipperLib::Paths again;
        ClipperLib::SimplifyPolygons(ps, again, ClipperLib::pftNonZero);
        ps = std::move(again);
        splitTouching(ps);
    }
}

Meeting meetings(const ClipperLib::Paths& ps) {
    // Grid coordinates stay below 2^30 (the grid's below 2^24, the fine check's below 2^30): 32 bits
    // hold them, which keeps the sort and the sweep small; differences are taken in 64 bits.
    struct Pt {
        std::int32_t X, Y;
    };
    struct Edge {
        Pt a, b;
        std::int32_t x0, x1, y0, y1;
        std::uint32_t poly, index, count;
    };
    std::vector<Edge> unsorted;
    size_t total = 0;
    for (const ClipperLib::Path& p : ps) total += p.size();
    unsorted.reserve(total);
    for (size_t k = 0; k < ps.size(); ++k) {
        const ClipperLib::Path& p = ps[k];
        for (size_t i = 0; i < p.size(); ++i) {
            const ClipperLib::IntPoint& u = p[i];
            const ClipperLib::IntPoint& w = p[i + 1 == p.size() ? 0 : i + 1];
            const Pt a{std::int32_t(u.X), std::int32_t(u.Y)}, b{std::int32_t(w.X), std::int32_t(w.Y)};
            unsorted.push_back({a, b, std::min(a.X, b.X), std::max(a.X, b.X), std::min(a.Y, b.Y), std::max(a.Y, b.Y),
                                std::uint32_t(k), std::uint32_t(i), std::uint32_t(p.size())});
        }
    }
    // Sorted by left end through packed 8-byte keys, cheaper to move than the edges.
    std::vector<std::uint64_t> order(unsorted.size());
    for (size_t i = 0; i < unsorted.size(); ++i)
        order[i] = (std::uint64_t(std::uint32_t(unsorted[i].x0) ^ 0x80000000u) << 32) | std::uint32_t(i);
    std::sort(order.begin(), order.end());
    std::vector<Edge> edges(unsorted.size());
    for (size_t i = 0; i < order.size(); ++i) edges[i] = unsorted[std::uint32_t(order[i])];
    auto orient = [](const Pt& a, const Pt& b, const Pt& c) {
        const std::int64_t v = (std::int64_t(b.X) - a.X) * (std::int64_t(c.Y) - a.Y) - (std::int64_t(b.Y) - a.Y) * (std::int64_t(c.X) - a.X);
        return v > 0 ? 1 : (v < 0 ? -1 : 0);
    };
    size_t budget = 64 * edges.size() + 1024;
    Meeting result = Meeting::None;
    for (size_t i = 0; i < edges.size(); ++i) {
        const Edge& e = edges[i];
        for (size_t j = i + 1; j < edges.size() && edges[j].x0 <= e.x1; ++j) {
            if (budget-- == 0) return Meeting::Touch;
            const Edge& f = edges[j];
            if (f.y1 < e.y0 || f.y0 > e.y1) continue;
            if (e.poly == f.poly) {
                const std::uint32_t d = e.index > f.index ? e.index - f.index : f.index - e.index;
                if (d == 1 || d + 1 == e.count) {
                    // Neighbours: they meet only at their shared point unless they fold back.
                    const bool eFirst = (e.index + 1) % e.count == f.index;
                    const Pt& o = eFirst ? e.a : f.a;  // start of the first
                    const Pt& m = eFirst ? e.b : f.b;  // the shared point
                    const Pt& q = eFirst ? f.b : e.b;  // end of the second
                    if (orient(o, m, q) == 0 &&
                        ((std::int64_t(q.X) - m.X) * (std::int64_t(o.X) - m.X) + (std::int64_t(q.Y) - m.Y) * (std::int64_t(o.Y) - m.Y)) > 0)
                        result = Meeting::Touch;
                    continue;
                }
            }
            const int o1 = orient(e.a, e.b, f.a), o2 = orient(e.a, e.b, f.b);
            const int o3 = orient(f.a, f.b, e.a), o4 = orient(f.a, f.b, e.b);
            if (o1 * o2 < 0 && o3 * o4 < 0) return Meeting::Cross;
            if ((o1 == 0 || o2 == 0 || o3 == 0 || o4 == 0) && o1 * o2 <= 0 && o3 * o4 <= 0) result = Meeting::Touch;
        }
    }
    return result;
}

}  // namespace pathops
