#include "platform/path/bounded_bezier.h"

#include "platform/path/path_geometry.h"

#include <algorithm>
#include <cmath>

namespace pathgeom {

namespace {

// Bisection steps on a monotone piece: 64 halvings reach the resolution of a double parameter.
constexpr int kBisections = 64;

double bernstein(const double* c, int n, double t) {
    double q[4];
    std::copy(c, c + n, q);
    for (int k = 1; k < n; ++k)
        for (int i = 0; i < n - k; ++i) q[i] += (q[i + 1] - q[i]) * t;
    return q[0];
}

// 0, the parameters in (0, 1) where the coordinate turns (ascending), and 1.
int monotoneCuts(const double* c, int n, double* cuts) {
    double ts[2];
    const int k = n == 3 ? quadExtrema(c, ts) : n == 4 ? cubicExtrema(c, ts) : 0;
    if (k == 2 && ts[1] < ts[0]) std::swap(ts[0], ts[1]);
    int m = 0;
    cuts[m++] = 0.0;
    for (int i = 0; i < k; ++i) cuts[m++] = ts[i];
    cuts[m++] = 1.0;
    return m;
}

// Value at a cut: the end coefficients exactly at the ends.
double at(const double* c, int n, double t) { return t <= 0.0 ? c[0] : t >= 1.0 ? c[n - 1] : bernstein(c, n, t); }

// The parameter in [a, b] where f = c - v changes sign (fa = f(a), fa and f(b) of opposite signs
// or fa zero): a fixed number of halvings.
double bisect(const double* c, int n, double v, double a, double b, double fa) {
    if (fa == 0.0) return a;
    for (int i = 0; i < kBisections; ++i) {
        const double mid = 0.5 * (a + b);
        if (mid <= a || mid >= b) break;
        const double fm = bernstein(c, n, mid) - v;
        if (fm == 0.0) return mid;
        if ((fm < 0) == (fa < 0)) {
            a = mid;
            fa = fm;
        } else {
            b = mid;
        }
    }
    return 0.5 * (a + b);
}

template <unsigned Degree>
void coefficients(const Geom::D2<Geom::Bezier>& inner, Geom::Dim2 d, double* c) {
    for (unsigned i = 0; i <= Degree; ++i) c[i] = inner[d][i];
}

}  // namespace

int bernsteinRoots(const double* c, int n, double v, double* out) {
    if (std::all_of(c, c + n, [v](double x) { return x == v; })) return 0;
    double cuts[4];
    const int m = monotoneCuts(c, n, cuts);
    int count = 0;
    auto push = [&](double t) {
        if (count == 0 || out[count - 1] != t) out[count++] = t;
    };
    for (int i = 0; i + 1 < m; ++i) {
        const double a = cuts[i], b = cuts[i + 1];
        const double fa = at(c, n, a) - v, fb = at(c, n, b) - v;
        if (fa == 0.0) push(a);
        else if ((fa < 0) != (fb < 0) && fb != 0.0) push(bisect(c, n, v, a, b, fa));
    }
    if (c[n - 1] == v) push(1.0);
    return count;
}

template <unsigned Degree>
Geom::Curve* BoundedBezier<Degree>::duplicate() const {
    return new BoundedBezier(*this);
}

template <unsigned Degree>
Geom::Curve* BoundedBezier<Degree>::portion(Geom::Coord from, Geom::Coord to) const {
    return new BoundedBezier(Geom::portion(this->inner, from, to));
}

template <unsigned Degree>
Geom::Curve* BoundedBezier<Degree>::reverse() const {
    return new BoundedBezier(Geom::reverse(this->inner));
}

template <unsigned Degree>
Geom::Curve* BoundedBezier<Degree>::derivative() const {
    const Geom::Bezier dx = Geom::derivative(this->inner[Geom::X]), dy = Geom::derivative(this->inner[Geom::Y]);
    if constexpr (Degree == 3) return new BoundedBezier<2>(dx, dy);
    else return new Geom::LineSegment(dx, dy);
}

template <unsigned Degree>
Geom::Rect BoundedBezier<Degree>::boundsExact() const {
    constexpr int n = int(Degree) + 1;
    Geom::Interval range[2];
    for (Geom::Dim2 d : {Geom::X, Geom::Y}) {
        double c[4], cuts[4];
        coefficients<Degree>(this->inner, d, c);
        range[d] = Geom::Interval(c[0], c[n - 1]);
        const int m = monotoneCuts(c, n, cuts);
        for (int i = 1; i + 1 < m; ++i) range[d].expandTo(bernstein(c, n, cuts[i]));
    }
    return Geom::Rect(range[Geom::X], range[Geom::Y]);
}

template <unsigned Degree>
std::vector<Geom::Coord> BoundedBezier<Degree>::roots(Geom::Coord v, Geom::Dim2 d) const {
    double c[4], ts[4];
    coefficients<Degree>(this->inner, d, c);
    const int k = bernsteinRoots(c, int(Degree) + 1, v, ts);
    return std::vector<Geom::Coord>(ts, ts + k);
}

// Crossings of the ray from p towards +x, each monotone piece counted over its y range with the
// top end left out: lib2geom's rule for lines and for the curves whose box p lies left of, so
// the pieces of one contour add up to its winding number.
template <unsigned Degree>
int BoundedBezier<Degree>::winding(Geom::Point const& p) const {
    constexpr int n = int(Degree) + 1;
    double cx[4], cy[4], cuts[4];
    coefficients<Degree>(this->inner, Geom::X, cx);
    coefficients<Degree>(this->inner, Geom::Y, cy);
    const int m = monotoneCuts(cy, n, cuts);
    int w = 0;
    for (int i = 0; i + 1 < m; ++i) {
        const double a = cuts[i], b = cuts[i + 1];
        const double y0 = at(cy, n, a), y1 = at(cy, n, b);
        if (y0 == y1 || p[Geom::Y] < std::min(y0, y1) || p[Geom::Y] >= std::max(y0, y1)) continue;
        const double t = bisect(cy, n, p[Geom::Y], a, b, y0 - p[Geom::Y]);
        if (bernstein(cx, n, t) > p[Geom::X]) w += y1 > y0 ? 1 : -1;
    }
    return w;
}

// The nearest of evenly spaced samples, refined by narrowing the bracket around it a fixed number
// of times.
template <unsigned Degree>
Geom::Coord BoundedBezier<Degree>::nearestTime(Geom::Point const& p, Geom::Coord from, Geom::Coord to) const {
    constexpr int kSamples = 32, kNarrowings = 80;
    auto dist = [&](double t) { return Geom::distanceSq(this->inner.valueAt(t), p); };
    int best = 0;
    double bestD = dist(from);
    for (int i = 1; i <= kSamples; ++i) {
        const double d = dist(from + (to - from) * i / kSamples);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    double a = from + (to - from) * std::max(0, best - 1) / kSamples;
    double b = from + (to - from) * std::min(kSamples, best + 1) / kSamples;
    for (int i = 0; i < kNarrowings; ++i) {
        const double t1 = a + (b - a) / 3, t2 = b - (b - a) / 3;
        if (dist(t1) < dist(t2)) b = t2;
        else a = t1;
    }
    const double t = 0.5 * (a + b);
    return dist(t) < bestD ? t : from + (to - from) * best / kSamples;
}

template <unsigned Degree>
std::vector<Geom::Coord> BoundedBezier<Degree>::allNearestTimes(Geom::Point const& p, Geom::Coord from,
                                                                 Geom::Coord to) const {
    return {nearestTime(p, from, to)};
}

template class BoundedBezier<2>;
template class BoundedBezier<3>;

}  // namespace pathgeom
