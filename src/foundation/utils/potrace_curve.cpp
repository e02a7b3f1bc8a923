// The tracer's polygon and curve fitting: prefix sums, longest straight runs, optimal polygon,
// vertex adjustment, smoothing with corners, and joining curve runs. Formulas are evaluated in their
// written order; the output text depends on it to the last digit.
#include <cmath>

#include "foundation/utils/potrace_stages.h"

namespace PotraceStages {

namespace {

// Cosine of 179 degrees. optiPenalty drops a run when one of its edges turns further than that
// from the first edge.
constexpr double kCos179 = -0.999847695156;
// Largest distance, in pixels, by which a joined curve may miss an edge or fall short of a segment
// it replaces.
constexpr double kOptTolerance = 0.2;
constexpr double kAlphaMax = 1.0;

int64_t xprod(int64_t ux, int64_t uy, int64_t vx, int64_t vy) { return ux * vy - uy * vx; }
int isign(int64_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// b lies cyclically in [a, c).
bool cyclic(int a, int b, int c) { return a <= c ? (a <= b && b < c) : (a <= b || b < c); }

// Rounds towards minus infinity, where C++ division truncates towards zero: floorDiv(-7, 2) is
// -((7 + 1) / 2) = -4, while -7 / 2 is -3.
int64_t floorDiv(int64_t a, int64_t b) {  // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

// Resets as well as sizes: assign overwrites old contents, so storage reused from another path
// carries nothing over. Three points of c belong to one segment.
void _Curve::resize(int count) {
    n = count;
    tag.assign(size_t(count), Tag::curve);
    vertex.assign(size_t(count), {});
    c.assign(size_t(3 * count), {});
    alpha.assign(size_t(count), 0);
}

// Point at fraction lambda of the way from a to b. Values outside 0 to 1 extrapolate along the
// same line.
_DPoint interval(double lambda, const _DPoint& a, const _DPoint& b) {
    return {a.x + lambda * (b.x - a.x), a.y + lambda * (b.y - a.y)};
}

// Twice the signed area of the triangle p0, p1, p2; 0 when they are collinear. The sign gives the
// turn direction, so swapping two points flips it.
double dpara(const _DPoint& p0, const _DPoint& p1, const _DPoint& p2) {
    return (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
}

// Cross product of the edges p0→p1 and p2→p3; 0 means parallel.
double cprod(const _DPoint& p0, const _DPoint& p1, const _DPoint& p2, const _DPoint& p3) {
    return (p1.x - p0.x) * (p3.y - p2.y) - (p3.x - p2.x) * (p1.y - p0.y);
}

double iprod(const _DPoint& p0, const _DPoint& p1, const _DPoint& p2) {
    return (p1.x - p0.x) * (p2.x - p0.x) + (p1.y - p0.y) * (p2.y - p0.y);
}

// Dot product of the edges p0→p1 and p2→p3, where iprod takes both vectors from p0.
double iprod1(const _DPoint& p0, const _DPoint& p1, const _DPoint& p2, const _DPoint& p3) {
    return (p1.x - p0.x) * (p3.x - p2.x) + (p1.y - p0.y) * (p3.y - p2.y);
}

double ddist(const _DPoint& p, const _DPoint& q) {
    return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
}

_DPoint bezier(double t, const _DPoint& p0, const _DPoint& p1, const _DPoint& p2, const _DPoint& p3) {
    // The middle terms form the monomial first and then take the factor 3: 3·(s·s·t), not (3·s·s)·t.
    // The last bit decides joins whose penalties tie but for rounding (symmetric shapes).
    const double s = 1 - t;
    return {s * s * s * p0.x + 3 * (s * s * t) * p1.x + 3 * (t * t * s) * p2.x + t * t * t * p3.x,
            s * s * s * p0.y + 3 * (s * s * t) * p1.y + 3 * (t * t * s) * p2.y + t * t * t * p3.y};
}

// Finds the parameter in [0, 1] at which the cubic runs parallel to q0→q1. A, B and C are the
// cross products of the three control edges with that direction, and the derivative's cross
// product (1-t)²A + 2t(1-t)B + t²C is expanded to at² + bt + c. Returns -1.0 when no root
// qualifies, and also when a is 0; callers test for a result below -0.5.
double tangent(const _DPoint& p0, const _DPoint& p1, const _DPoint& p2, const _DPoint& p3, const _DPoint& q0,
               const _DPoint& q1) {
    const double A = cprod(p0, p1, q0, q1);
    const double B = cprod(p1, p2, q0, q1);
    const double C = cprod(p2, p3, q0, q1);
    const double a = A - 2 * B + C;
    const double b = -2 * A + 2 * B;
    const double c = A;
    const double d = b * b - 4 * a * c;
    if (a == 0 || d < 0) return -1.0;
    const double s = std::sqrt(d);
    const double r1 = (-b + s) / (2 * a);
    const double r2 = (-b - s) / (2 * a);
    if (r1 >= 0 && r1 <= 1) return r1;
    if (r2 >= 0 && r2 <= 1) return r2;
    return -1.0;
}

// Evaluates the form at (w.x, w.y, 1). For the matrices adjustVertices builds, this is the sum of
// squared distances from w to the lines that were added.
double quadform(const _Quad& q, const _DPoint& w) {
    const double v[3] = {w.x, w.y, 1};
    double sum = 0.0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) sum += v[r] * q.at(r, c) * v[c];
    return sum;
}

void _ProcessPath::run(std::vector<_Path>& paths, Stage last) {
    for (_Path& p : paths) runPath(p, last);
}

// The order is fixed by the data: lon feeds bestPolygon, po and sums feed adjustVertices, the
// vertices feed smooth, and optiCurve reads the control points and alpha that smooth stored.
void _ProcessPath::runPath(_Path& path, Stage last) {
    calcSums(path);
    if (last == Stage::sums) return;
    calcLon(path);
    if (last == Stage::lon) return;
    bestPolygon(path);
    if (last == Stage::polygon) return;
    adjustVertices(path);
    if (last == Stage::vertices) return;
    // Has to sit between its neighbours: the vertices exist only after adjustVertices, and smooth
    // derives its control points from their order.
    if (path.sign == '-') reverseVertices(path);
    if (last == Stage::reversal) return;
    smooth(path.curve);
    if (last == Stage::smooth) return;
    optiCurve(path);
}

// sums[i] covers points 0 to i-1, so the total over points i..j is sums[j + 1] - sums[i] without a
// loop. The path needs at least one point.
void _ProcessPath::calcSums(_Path& path) {
    const int n = path.n;
    // Sums are relative to the first point, which keeps the products small. Code that uses them
    // must shift too: penalty3 subtracts pt[0], and adjustVertices adds x0 and y0 back at the end.
    path.x0 = path.pt[0].x;
    path.y0 = path.pt[0].y;
    path.sums.assign(size_t(n + 1), {});
    for (int i = 0; i < n; ++i) {
        const int64_t x = path.pt[size_t(i)].x - path.x0;
        const int64_t y = path.pt[size_t(i)].y - path.y0;
        const _Sum& s = path.sums[size_t(i)];
        path.sums[size_t(i + 1)] = {s.x + x, s.y + y, s.xy + x * y, s.x2 + x * x, s.y2 + y * y};
    }
}

// For each point i, finds how far the outline can be followed while one straight line still
// approximates it. The first pass stores the corner ending the axis-parallel run from i, the
// second a limit per start point in _pivot, and the third tightens those limits into lon.
void _ProcessPath::calcLon(_Path& path) {
    const int n = path.n;
    const std::vector<_Point>& pt = path.pt;
    _nc.resize(size_t(n));
    _pivot.resize(size_t(n));
    path.lon.resize(size_t(n));

    // Walking backwards, k stays the end of the current horizontal or vertical run. For the
    // outline (0,0), (0,1), (0,2), (1,2), (2,2), ... of a 2×2 square, _nc[0] and _nc[1] are 2 and
    // _nc[2] is 4. Index 0 counts as a run end even in the middle of a straight side.
    int k = 0;
    for (int i = n - 1; i >= 0; --i) {
        if (pt[size_t(i)].x != pt[size_t(k)].x && pt[size_t(i)].y != pt[size_t(k)].y) k = i + 1;
        _nc[size_t(i)] = k;
    }

    for (int i = n - 1; i >= 0; --i) {
        // Which of the four directions the run uses; only whether each count is non-zero matters.
        unsigned seen = 0;
        const _Point& pi = pt[size_t(i)];
        const _Point& pnext = pt[size_t(mod(i + 1, n))];
        // Turns a step along one axis into a bit number: left 0, up 1, down 2, right 3. For
        // example, up is (3 + 0 - 1) / 2 = 1. The formula relies on steps never being diagonal.
        seen |= 1u << ((3 + 3 * isign(pnext.x - pi.x) + isign(pnext.y - pi.y)) / 2);

        // c0 and c1 bound the cone of directions from pi that still pass close enough to the
        // corners met so far. Zero vectors make both cross products 0, so nothing is excluded at
        // first.
        int64_t c0x = 0, c0y = 0, c1x = 0, c1y = 0;
        k = _nc[size_t(i)];
        int k1 = i;
        bool found = false;
        while (true) {
            const _Point& pk = pt[size_t(k)];
            const _Point& pk1 = pt[size_t(k1)];
            seen |= 1u << ((3 + 3 * isign(pk.x - pk1.x) + isign(pk.y - pk1.y)) / 2);
            // A run using all four directions cannot be straight, so it ends at k1, the last
            // corner accepted.
            if (seen == 15u) {
                _pivot[size_t(i)] = k1;
                found = true;
                break;
            }
            const int64_t curx = pk.x - pi.x, cury = pk.y - pi.y;
            // The corner lies outside the cone; the exact stopping point between k1 and k is
            // worked out after the loop.
            if (xprod(c0x, c0y, curx, cury) < 0 || xprod(c1x, c1y, curx, cury) > 0) break;
            // Narrows the cone using two corners of the square reaching one unit around cur. For
            // cur = (3, 0) they are (2, -1) and (2, 1). A corner within one unit of pi on both
            // axes sets no limit.
            if (std::llabs(curx) > 1 || std::llabs(cury) > 1) {
                int64_t offx = curx + ((cury >= 0 && (cury > 0 || curx < 0)) ? 1 : -1);
                int64_t offy = cury + ((curx <= 0 && (curx < 0 || cury < 0)) ? 1 : -1);
                // Accept the new bound only if it lies on the inner side of the old one; the cone
                // must never widen.
                if (xprod(c0x, c0y, offx, offy) >= 0) {
                    c0x = offx;
                    c0y = offy;
                }
                offx = curx + ((cury <= 0 && (cury < 0 || curx < 0)) ? 1 : -1);
                offy = cury + ((curx >= 0 && (curx > 0 || cury < 0)) ? 1 : -1);
                if (xprod(c1x, c1y, offx, offy) <= 0) {
                    c1x = offx;
                    c1y = offy;
                }
            }
            k1 = k;
            k = _nc[size_t(k1)];
            // Stop when the step from k1 to k jumps over i, meaning the run has gone round the
            // whole outline.
            if (!cyclic(k, i, k1)) break;
        }
        if (found) continue;

        const _Point& pk = pt[size_t(k)];
        const _Point& pk1 = pt[size_t(k1)];
        // k1 fits and k may not, so find the largest number of unit steps j from k1 that stays in
        // the cone: a + j·b >= 0 and c + j·d <= 0. With c1 = (2, 1), k1 at (3, 0) from pi and
        // steps of (0, 1), c = -3 and d = 2, so j = floorDiv(3, 2) = 1: (3, 1) fits, (3, 2) does
        // not.
        const int64_t dkx = isign(pk.x - pk1.x), dky = isign(pk.y - pk1.y);
        const int64_t curx = pk1.x - pi.x, cury = pk1.y - pi.y;
        const int64_t a = xprod(c0x, c0y, curx, cury);
        const int64_t b = xprod(c0x, c0y, dkx, dky);
        const int64_t c = xprod(c1x, c1y, curx, cury);
        const int64_t d = xprod(c1x, c1y, dkx, dky);
        int64_t j = 10000000;
        if (b < 0) j = floorDiv(a, -b);
        if (d > 0) j = std::min(j, floorDiv(-c, d));
        _pivot[size_t(i)] = mod(int(int64_t(k1) + j) % n, n);
    }

    // A run from i may not reach past the limit of a later start inside it, so j carries the
    // nearest limit backwards.
    int j = _pivot[size_t(n - 1)];
    path.lon[size_t(n - 1)] = j;
    for (int i = n - 2; i >= 0; --i) {
        if (cyclic(i + 1, _pivot[size_t(i)], j)) j = _pivot[size_t(i)];
        path.lon[size_t(i)] = j;
    }
    // The outline is closed, so the limit found for index 0 also applies to the last indices; go
    // on from the end until it no longer shortens anything.
    for (int i = n - 1; cyclic(mod(i + 1, n), j, path.lon[size_t(i)]); --i) path.lon[size_t(i)] = j;
}

// Cost of replacing points i..j by the chord between them: chord length times the root mean square
// distance of the points from the chord's line. a, b and c are the mean second moments about the
// chord's midpoint, and (ex, ey) is the chord turned by 90 degrees. For (0,0), (1,0), (1,1), s =
// 0.25 - 0.1667 + 0.25 = 1/3, so the cost is about 0.577.
double _ProcessPath::penalty3(const _Path& path, int i, int j) const {
    const int n = path.n;
    const std::vector<_Sum>& sums = path.sums;
    const std::vector<_Point>& pt = path.pt;
    int64_t x, y, xy, x2, y2, k;
    // The range runs past the end of the outline, so one full turn, sums[n], is added. bestPolygon
    // passes j = n for the closing point, which becomes index 0 here.
    if (j >= n) {
        j -= n;
        x = sums[size_t(j + 1)].x - sums[size_t(i)].x + sums[size_t(n)].x;
        y = sums[size_t(j + 1)].y - sums[size_t(i)].y + sums[size_t(n)].y;
        x2 = sums[size_t(j + 1)].x2 - sums[size_t(i)].x2 + sums[size_t(n)].x2;
        xy = sums[size_t(j + 1)].xy - sums[size_t(i)].xy + sums[size_t(n)].xy;
        y2 = sums[size_t(j + 1)].y2 - sums[size_t(i)].y2 + sums[size_t(n)].y2;
        k = j + 1 - i + n;
    } else {
        x = sums[size_t(j + 1)].x - sums[size_t(i)].x;
        y = sums[size_t(j + 1)].y - sums[size_t(i)].y;
        x2 = sums[size_t(j + 1)].x2 - sums[size_t(i)].x2;
        xy = sums[size_t(j + 1)].xy - sums[size_t(i)].xy;
        y2 = sums[size_t(j + 1)].y2 - sums[size_t(i)].y2;
        k = j + 1 - i;
    }
    const double dk = double(k);
    const double px = double(pt[size_t(i)].x + pt[size_t(j)].x) / 2.0 - pt[0].x;
    const double py = double(pt[size_t(i)].y + pt[size_t(j)].y) / 2.0 - pt[0].y;
    const double ey = double(pt[size_t(j)].x - pt[size_t(i)].x);
    const double ex = -double(pt[size_t(j)].y - pt[size_t(i)].y);

    const double a = (double(x2) - 2 * double(x) * px) / dk + px * px;
    const double b = (double(xy) - double(x) * py - double(y) * px) / dk + px * py;
    const double c = (double(y2) - 2 * double(y) * py) / dk + py * py;
    const double s = ex * ex * a + 2 * ex * ey * b + ey * ey * c;
    return std::sqrt(s);
}

// Chooses the polygon with the fewest sides and, among those, the lowest total penalty3. Positions
// run from 0 to n, where n is point 0 again, so point 0 is always a vertex. The choice is made by
// dynamic programming over the number of sides.
void _ProcessPath::bestPolygon(_Path& path) {
    const int n = path.n;
    _clip0.resize(size_t(n));
    _clip1.resize(size_t(n + 1));
    _seg0.resize(size_t(n + 1));
    _seg1.resize(size_t(n + 1));
    _pen.resize(size_t(n + 1));
    _prev.resize(size_t(n + 1));

    for (int i = 0; i < n; ++i) {
        // _clip0[i] is the furthest position one side from i may reach. Starting from lon of the
        // point before i and stepping back one leaves a point of slack at both ends. If that gives
        // i itself, move on by one so the walk below advances; a target that wrapped round is cut
        // to n.
        int c = mod(path.lon[size_t(mod(i - 1, n))] - 1, n);
        if (c == i) c = mod(i + 1, n);
        _clip0[size_t(i)] = c < i ? n : c;
    }

    // _clip1[j] is the inverse: the earliest position from which one side reaches j. j never moves
    // back, so this depends on _clip0 not decreasing.
    int j = 1;
    for (int i = 0; i < n; ++i) {
        while (j <= _clip0[size_t(i)]) {
            _clip1[size_t(j)] = i;
            ++j;
        }
    }

    // Taking the longest side each time gives the minimum number of sides, m, and in _seg0[j] the
    // latest place for vertex j.
    int i = 0;
    for (j = 0; i < n; ++j) {
        _seg0[size_t(j)] = i;
        i = _clip0[size_t(i)];
    }
    _seg0[size_t(j)] = n;
    const int m = j;

    // The same walk backwards from n gives the earliest place for vertex j in _seg1.
    i = n;
    for (j = m; j > 0; --j) {
        _seg1[size_t(j)] = i;
        i = _clip1[size_t(i)];
    }
    _seg1[0] = 0;

    _pen[0] = 0;
    for (j = 1; j <= m; ++j) {
        for (i = _seg1[size_t(j)]; i <= _seg0[size_t(j)]; ++i) {
            double best = -1.0;
            // The candidates k for the previous vertex lie in the range the previous round filled,
            // so _pen[k] is ready. k descends and the comparison is strict, so the later k wins a
            // tie.
            for (int k = _seg0[size_t(j - 1)]; k >= _clip1[size_t(i)]; --k) {
                const double thispen = penalty3(path, k, i) + _pen[size_t(k)];
                if (best < 0 || thispen < best) {
                    _prev[size_t(i)] = k;
                    best = thispen;
                }
            }
            _pen[size_t(i)] = best;
        }
    }

    path.m = m;
    path.po.assign(size_t(m), 0);
    // Follow the predecessors back from n; the last one stored is po[0] = 0.
    for (i = n, j = m - 1; i > 0; --j) {
        i = _prev[size_t(i)];
        path.po[size_t(j)] = i;
    }
}

// Fits a line to points i..j: ctr is their mean, dir the unit direction of greatest spread.
// Indices outside 0..n-1 are allowed.
void _ProcessPath::pointslope(const _Path& path, int i, int j, _DPoint& ctr, _DPoint& dir) const {
    const int n = path.n;
    const std::vector<_Sum>& sums = path.sums;
    // r counts the full turns to add back. With n = 10, i = 8 and j = 12, j becomes 2 and r
    // becomes 1, so k = 2 + 1 - 8 + 10 = 5 points: 8, 9, 0, 1, 2.
    int r = 0;
    while (j >= n) {
        j -= n;
        r += 1;
    }
    while (i >= n) {
        i -= n;
        r -= 1;
    }
    while (j < 0) {
        j += n;
        r -= 1;
    }
    while (i < 0) {
        i += n;
        r += 1;
    }
    const _Sum& sj = sums[size_t(j + 1)];
    const _Sum& si = sums[size_t(i)];
    const _Sum& sn = sums[size_t(n)];
    const int64_t x = sj.x - si.x + r * sn.x;
    const int64_t y = sj.y - si.y + r * sn.y;
    const int64_t x2 = sj.x2 - si.x2 + r * sn.x2;
    const int64_t xy = sj.xy - si.xy + r * sn.xy;
    const int64_t y2 = sj.y2 - si.y2 + r * sn.y2;
    const double k = double(int64_t(j) + 1 - i + int64_t(r) * n);

    ctr = {double(x) / k, double(y) / k};

    // Covariance matrix of the points: a for xx, b for xy, c for yy.
    double a = (double(x2) - double(x * x) / k) / k;
    double b = (double(xy) - double(x * y) / k) / k;
    double c = (double(y2) - double(y * y) / k) / k;

    // The larger eigenvalue. Subtracting it from the diagonal makes the matrix singular, and the
    // vector it maps to zero is the wanted direction.
    const double lambda2 = (a + c + std::sqrt((a - c) * (a - c) + 4 * (b * b))) / 2;
    a -= lambda2;
    c -= lambda2;

    double l;
    // Either row yields that vector; the one with the larger diagonal entry avoids dividing by a
    // length close to zero.
    if (std::fabs(a) >= std::fabs(c)) {
        l = std::sqrt(a * a + b * b);
        if (l != 0) dir = {-b / l, a / l};
    } else {
        l = std::sqrt(c * c + b * b);
        if (l != 0) dir = {-c / l, b / l};
    }
    // Equal spread in all directions leaves no preferred line; adjustVertices takes a zero
    // direction as no constraint.
    if (l == 0) dir = {0, 0};
}

// Moves each polygon vertex to where the lines fitted to its two sides come closest, but at most
// half a pixel per axis from its outline point. Works in coordinates relative to x0, y0, as the
// sums do.
void _ProcessPath::adjustVertices(_Path& path) {
    const int m = path.m;
    const int n = path.n;
    const std::vector<int>& po = path.po;
    const double x0 = path.x0, y0 = path.y0;
    path.curve.resize(m);
    _ctr.assign(size_t(m), {});
    _dir.assign(size_t(m), {});
    _q.assign(size_t(m), {});

    for (int i = 0; i < m; ++i) {
        // Unwraps the end of the side so that it follows its start: with n = 10, a side from 8 to
        // 0 becomes 8 to 10.
        const int j = mod(po[size_t(mod(i + 1, m))] - po[size_t(i)], n) + po[size_t(i)];
        pointslope(path, po[size_t(i)], j, _ctr[size_t(i)], _dir[size_t(i)]);
    }

    for (int i = 0; i < m; ++i) {
        const _DPoint& dir = _dir[size_t(i)];
        const _DPoint& ctr = _ctr[size_t(i)];
        const double d = dir.x * dir.x + dir.y * dir.y;
        _Quad& q = _q[size_t(i)];
        if (d == 0.0) {
            q = {};
        } else {
            // v holds the line as v0·x + v1·y + v2 = 0. Its outer product divided by d is a form
            // whose value at a point is the squared distance to the line.
            double v[3];
            v[0] = dir.y;
            v[1] = -dir.x;
            v[2] = -v[1] * ctr.y - v[0] * ctr.x;
            for (int l = 0; l < 3; ++l)
                for (int k = 0; k < 3; ++k) q.at(l, k) = v[l] * v[k] / d;
        }
    }

    for (int i = 0; i < m; ++i) {
        const _DPoint s{double(path.pt[size_t(po[size_t(i)])].x) - x0,
                        double(path.pt[size_t(po[size_t(i)])].y) - y0};
        const int j = mod(i - 1, m);
        // Side j ends at this vertex and side i starts there; adding their forms adds the squared
        // distances.
        _Quad Q;
        for (int l = 0; l < 3; ++l)
            for (int k = 0; k < 3; ++k) Q.at(l, k) = _q[size_t(j)].at(l, k) + _q[size_t(i)].at(l, k);

        _DPoint w;
        while (true) {
            // The minimum is where both partial derivatives vanish, a 2×2 system solved by
            // Cramer's rule.
            const double det = Q.at(0, 0) * Q.at(1, 1) - Q.at(0, 1) * Q.at(1, 0);
            if (det != 0.0) {
                w.x = (-Q.at(0, 2) * Q.at(1, 1) + Q.at(1, 2) * Q.at(0, 1)) / det;
                w.y = (Q.at(0, 2) * Q.at(1, 0) - Q.at(1, 2) * Q.at(0, 0)) / det;
                break;
            }
            // Singular: add a line through s and solve again.
            double v[3];
            // v is the normal of the added line, at right angles to that of the parallel lines, so
            // the solution becomes the point on them nearest s. If Q is all zero, the first pass
            // adds (1, 0), the next adds (0, 1), and the result is s.
            if (Q.at(0, 0) > Q.at(1, 1)) {
                v[0] = -Q.at(0, 1);
                v[1] = Q.at(0, 0);
            } else if (Q.at(1, 1) != 0.0) {
                v[0] = -Q.at(1, 1);
                v[1] = Q.at(1, 0);
            } else {
                v[0] = 1;
                v[1] = 0;
            }
            const double d = v[0] * v[0] + v[1] * v[1];
            v[2] = -v[1] * s.y - v[0] * s.x;
            for (int l = 0; l < 3; ++l)
                for (int k = 0; k < 3; ++k) Q.at(l, k) += v[l] * v[k] / d;
        }

        _DPoint& vertex = path.curve.vertex[size_t(i)];
        if (std::fabs(w.x - s.x) <= 0.5 && std::fabs(w.y - s.y) <= 0.5) {
            vertex = {w.x + x0, w.y + y0};
            continue;
        }

        // Outside the unit square around s: the best point on its edges or corners.
        double min = quadform(Q, s);
        _DPoint best = s;
        // On the two edges with fixed y, solve for the x where the form is least; it counts only
        // if it lies within the edge. A zero coefficient would mean dividing by zero. The next
        // block does the same for the edges with fixed x.
        if (Q.at(0, 0) != 0.0) {
            for (int z = 0; z < 2; ++z) {
                w.y = s.y - 0.5 + z;
                w.x = -(Q.at(0, 1) * w.y + Q.at(0, 2)) / Q.at(0, 0);
                const double cand = quadform(Q, w);
                if (std::fabs(w.x - s.x) <= 0.5 && cand < min) {
                    min = cand;
                    best = w;
                }
            }
        }
        if (Q.at(1, 1) != 0.0) {
            for (int z = 0; z < 2; ++z) {
                w.x = s.x - 0.5 + z;
                w.y = -(Q.at(1, 0) * w.x + Q.at(1, 2)) / Q.at(1, 1);
                const double cand = quadform(Q, w);
                if (std::fabs(w.y - s.y) <= 0.5 && cand < min) {
                    min = cand;
                    best = w;
                }
            }
        }
        // The corners cover the case where the least value along an edge's line lies beyond the
        // edge's end.
        for (int l = 0; l < 2; ++l) {
            for (int k = 0; k < 2; ++k) {
                w = {s.x - 0.5 + l, s.y - 0.5 + k};
                const double cand = quadform(Q, w);
                if (cand < min) {
                    min = cand;
                    best = w;
                }
            }
        }
        vertex = {best.x + x0, best.y + y0};
    }
}

// Only the vertices need turning round, because smooth computes tags, control points and alpha
// afterwards.
void _ProcessPath::reverseVertices(_Path& path) {
    std::vector<_DPoint>& v = path.curve.vertex;
    const int m = path.curve.n;
    for (int i = 0, j = m - 1; i < j; ++i, --j) std::swap(v[size_t(i)], v[size_t(j)]);
}

// Segment j rounds vertex j: it starts at the midpoint of side i-j, which segment i stored as its
// end, and stops at the midpoint of side j-k.
void _ProcessPath::smooth(_Curve& curve) {
    const int m = curve.n;
    const std::vector<_DPoint>& v = curve.vertex;
    for (int i = 0; i < m; ++i) {
        const int j = mod(i + 1, m);
        const int k = mod(i + 2, m);
        const _DPoint mid = interval(0.5, v[size_t(k)], v[size_t(j)]);

        // With these signs denom equals |dx| + |dy| between v[i] and v[k], so it is 0 only when
        // the two coincide. That case gets 4/3 and becomes a corner.
        const int rx = -sign(v[size_t(k)].y - v[size_t(i)].y);
        const int ry = sign(v[size_t(k)].x - v[size_t(i)].x);
        const double denom = ry * (v[size_t(k)].x - v[size_t(i)].x) - rx * (v[size_t(k)].y - v[size_t(i)].y);
        double alpha;
        if (denom != 0.0) {
            // dd grows with the vertex's distance from the line v[i]-v[k]. A right angle with legs
            // of 4 gives 16 / 8 = 2 and alpha 0.5 / 0.75 = 0.67, a curve; legs of 8 give 64 / 16 =
            // 4 and alpha 1, a corner.
            double dd = dpara(v[size_t(i)], v[size_t(j)], v[size_t(k)]) / denom;
            dd = std::fabs(dd);
            alpha = dd > 1 ? (1 - 1.0 / dd) : 0;
            alpha = alpha / 0.75;
        } else {
            alpha = 4 / 3.0;
        }

        if (alpha >= kAlphaMax) {
            curve.tag[size_t(j)] = Tag::corner;
            // A corner is two straight lines, to the vertex and on to the midpoint, so slot 3j is
            // not written.
            curve.c[size_t(3 * j + 1)] = v[size_t(j)];
            curve.c[size_t(3 * j + 2)] = mid;
        } else {
            // The lower limit keeps the control points at least 0.775 of the way from the
            // neighbouring vertices to v[j].
            if (alpha < 0.55) alpha = 0.55;
            curve.tag[size_t(j)] = Tag::curve;
            curve.c[size_t(3 * j + 0)] = interval(0.5 + 0.5 * alpha, v[size_t(i)], v[size_t(j)]);
            curve.c[size_t(3 * j + 1)] = interval(0.5 + 0.5 * alpha, v[size_t(k)], v[size_t(j)]);
            curve.c[size_t(3 * j + 2)] = mid;
        }
        curve.alpha[size_t(j)] = alpha;
    }
}

void _ProcessPath::prepareOpti(const _Curve& curve) {
    const int m = curve.n;
    const std::vector<_DPoint>& v = curve.vertex;
    _conv.resize(size_t(m));
    _areac.resize(size_t(m + 1));
    for (int i = 0; i < m; ++i) {
        // The turn direction at a vertex, or 0 at a corner, which lets optiPenalty reject runs
        // containing one.
        _conv[size_t(i)] = curve.tag[size_t(i)] == Tag::curve
                               ? sign(dpara(v[size_t(mod(i - 1, m))], v[size_t(i)], v[size_t(mod(i + 1, m))]))
                               : 0;
    }
    double area = 0.0;
    _areac[0] = 0.0;
    const _DPoint p0 = v[0];
    for (int i = 0; i < m; ++i) {
        const int i1 = mod(i + 1, m);
        // Running signed area seen from p0: the part between a segment and its chord, then the
        // triangle from p0 to that chord. A curve with parameter alpha covers 0.3·alpha·(4 -
        // alpha) of its control triangle, 0.9 at alpha 1. Corners add nothing, as no joined run
        // includes them.
        if (curve.tag[size_t(i1)] == Tag::curve) {
            const double alpha = curve.alpha[size_t(i1)];
            area += 0.3 * alpha * (4 - alpha) *
                    dpara(curve.c[size_t(3 * i + 2)], v[size_t(i1)], curve.c[size_t(3 * i1 + 2)]) / 2;
            area += dpara(p0, curve.c[size_t(3 * i + 2)], curve.c[size_t(3 * i1 + 2)]) / 2;
        }
        _areac[size_t(i + 1)] = area;
    }
}

// Tests whether one cubic can replace segments i+1 to j, taken cyclically. Needs the tables from
// prepareOpti for the same curve. res is complete only when the result is true; a late failure
// leaves it partly written.
bool _ProcessPath::optiPenalty(const _Curve& curve, int i, int j, _Opti& res) const {
    const int m = curve.n;
    const std::vector<_DPoint>& v = curve.vertex;
    const std::vector<_DPoint>& c = curve.c;
    // optiCurve passes end m as 0, so this refuses to turn the whole outline into one curve.
    if (i == j) return false;

    const int i1 = mod(i + 1, m);
    const int conv = _conv[size_t(i1)];
    if (conv == 0) return false;
    const double d = ddist(v[size_t(i)], v[size_t(i1)]);
    // The run must turn one way throughout, and its edges must stay within 179 degrees of the
    // first edge.
    for (int k = i1; k != j;) {
        const int k1 = mod(k + 1, m);
        const int k2 = mod(k + 2, m);
        if (_conv[size_t(k1)] != conv) return false;
        if (sign(cprod(v[size_t(i)], v[size_t(i1)], v[size_t(k1)], v[size_t(k2)])) != conv) return false;
        if (iprod1(v[size_t(i)], v[size_t(i1)], v[size_t(k1)], v[size_t(k2)]) <
            d * ddist(v[size_t(k1)], v[size_t(k2)]) * kCos179)
            return false;
        k = k1;
    }

    const _DPoint p0 = c[size_t(3 * i + 2)].copy();
    const _DPoint p1 = v[size_t(i1)].copy();
    const _DPoint p2 = v[size_t(j)].copy();
    const _DPoint p3 = c[size_t(3 * j + 2)].copy();

    // Area between the run and its chord p0-p3: the difference of the running sums less the
    // triangle from v[0]. When the run wraps past the end, the total for the full outline is
    // added.
    double area = _areac[size_t(j)] - _areac[size_t(i)] - dpara(v[0], c[size_t(3 * i + 2)], c[size_t(3 * j + 2)]) / 2;
    if (i >= j) area += _areac[size_t(m)];

    // The lines p0-p1 and p3-p2 meet at an apex, t of the way along the first and s along the
    // second. Equal A1 and A2 mean parallel lines and no apex. A is the area of the triangle p0,
    // apex, p3.
    const double A1 = dpara(p0, p1, p2);
    const double A2 = dpara(p0, p1, p3);
    const double A3 = dpara(p0, p2, p3);
    const double A4 = A1 + A3 - A2;
    if (A2 == A1) return false;

    const double t = A3 / (A3 - A4);
    const double s = A2 / (A2 - A1);
    const double A = A2 * t / 2.0;
    if (A == 0.0) return false;

    // Picks alpha so the new curve encloses the same area as the run, solving 0.3·alpha·(4 -
    // alpha) = R. R = 0.9 gives 2 - sqrt(4 - 3) = 1.
    const double R = area / A;
    const double alpha = 2 - std::sqrt(4 - R / 0.3);  // not a number for R > 1.2: fails below

    res.c[0] = interval(t * alpha, p0, p1);
    res.c[1] = interval(s * alpha, p3, p2);
    res.alpha = alpha;
    res.t = t;
    res.s = s;
    res.pen = 0;
    const _DPoint& q1 = res.c[0];
    const _DPoint& q2 = res.c[1];

    // First check: where the new curve is parallel to a polygon edge, it must lie within the
    // tolerance of that edge and project between its ends. Squared distances add up to the
    // penalty.
    for (int k = i1; k != j;) {
        const int k1 = mod(k + 1, m);
        const double tau = tangent(p0, q1, q2, p3, v[size_t(k)], v[size_t(k1)]);
        if (tau < -0.5) return false;
        const _DPoint pt = bezier(tau, p0, q1, q2, p3);
        const double e = ddist(v[size_t(k)], v[size_t(k1)]);
        if (e == 0.0) return false;
        const double d1 = dpara(v[size_t(k)], v[size_t(k1)], pt) / e;
        if (std::fabs(d1) > kOptTolerance) return false;
        if (iprod(v[size_t(k)], v[size_t(k1)], pt) < 0 || iprod(v[size_t(k1)], v[size_t(k)], pt) < 0) return false;
        res.pen += d1 * d1;
        k = k1;
    }

    // Second check: over the chord of a replaced segment, the new curve must not bulge noticeably
    // less than that segment did.
    for (int k = i; k != j;) {
        const int k1 = mod(k + 1, m);
        const _DPoint& ck = c[size_t(3 * k + 2)];
        const _DPoint& ck1 = c[size_t(3 * k1 + 2)];
        const double tau = tangent(p0, q1, q2, p3, ck, ck1);
        if (tau < -0.5) return false;
        const _DPoint pt = bezier(tau, p0, q1, q2, p3);
        const double e = ddist(ck, ck1);
        if (e == 0.0) return false;
        double d1 = dpara(ck, ck1, pt) / e;
        // Height of the old segment over its chord: 0.75·alpha of the vertex's height. A height of
        // 2 with alpha 0.8 gives 1.2. The sign flip below makes both turn directions compare
        // alike.
        double d2 = dpara(ck, ck1, v[size_t(k1)]) / e * (0.75 * curve.alpha[size_t(k1)]);
        if (d2 < 0) {
            d1 = -d1;
            d2 = -d2;
        }
        if (d1 < d2 - kOptTolerance) return false;
        // Bulging less than before costs the squared shortfall; bulging more costs nothing here.
        if (d1 < d2) res.pen += (d1 - d2) * (d1 - d2);
        k = k1;
    }
    return true;
}

// Joins runs of segments so that the fewest remain, with the penalty sum deciding ties. Entry j of
// the tables describes the best result for the first j segments, and _pt[j] is where its last
// piece starts.
void _ProcessPath::optiCurve(_Path& path) {
    const _Curve& curve = path.curve;
    const int m = curve.n;
    prepareOpti(curve);

    _pt.resize(size_t(m + 1));
    _optPen.resize(size_t(m + 1));
    _len.resize(size_t(m + 1));
    _opt.resize(size_t(m + 1));

    _pt[0] = -1;
    _optPen[0] = 0;
    _len[0] = 0;
    _Opti o;
    for (int j = 1; j <= m; ++j) {
        // Default: keep segment j as it is, at no penalty.
        _pt[size_t(j)] = j - 1;
        _optPen[size_t(j)] = _optPen[size_t(j - 1)];
        _len[size_t(j)] = _len[size_t(j - 1)] + 1;
        for (int i = j - 2; i >= 0; --i) {
            // Once a run ending at j fails, longer ones are not tried.
            if (!optiPenalty(curve, i, mod(j, m), o)) break;
            if (_len[size_t(j)] > _len[size_t(i)] + 1 ||
                (_len[size_t(j)] == _len[size_t(i)] + 1 && _optPen[size_t(j)] > _optPen[size_t(i)] + o.pen)) {
                _pt[size_t(j)] = i;
                _optPen[size_t(j)] = _optPen[size_t(i)] + o.pen;
                _len[size_t(j)] = _len[size_t(i)] + 1;
                _opt[size_t(j)] = o;
            }
        }
    }

    const int om = _len[size_t(m)];
    _Curve& out = _joined;  // its storage is the previous path's curve, reused
    out.resize(om);
    int j = m;
    for (int i = om - 1; i >= 0; --i) {
        const int jm = mod(j, m);
        // A joined run starts at j - 2 or earlier, so j - 1 marks a kept segment, for which
        // _opt[j] holds nothing valid.
        if (_pt[size_t(j)] == j - 1) {
            out.tag[size_t(i)] = curve.tag[size_t(jm)];
            out.c[size_t(3 * i + 0)] = curve.c[size_t(3 * jm + 0)];
            out.c[size_t(3 * i + 1)] = curve.c[size_t(3 * jm + 1)];
            out.c[size_t(3 * i + 2)] = curve.c[size_t(3 * jm + 2)];
            out.vertex[size_t(i)] = curve.vertex[size_t(jm)];
            out.alpha[size_t(i)] = curve.alpha[size_t(jm)];
        } else {
            const _Opti& op = _opt[size_t(j)];
            out.tag[size_t(i)] = Tag::curve;
            out.c[size_t(3 * i + 0)] = op.c[0];
            out.c[size_t(3 * i + 1)] = op.c[1];
            out.c[size_t(3 * i + 2)] = curve.c[size_t(3 * jm + 2)];
            // The apex of the joined curve, s of the way from its end point towards the last
            // vertex, matching how optiPenalty measured s.
            out.vertex[size_t(i)] = interval(op.s, curve.c[size_t(3 * jm + 2)], curve.vertex[size_t(jm)]);
            out.alpha[size_t(i)] = op.alpha;
        }
        j = _pt[size_t(j)];
    }
    // The local reference curve now names the joined result, so its old contents must not be read
    // after this.
    std::swap(path.curve, out);
}

}  // namespace PotraceStages
