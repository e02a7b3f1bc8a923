#include "platform/path/path_geometry.h"

#include "platform/path/path.h"

#include <algorithm>
#include <cmath>

namespace pathgeom {

double length(Vec2 v) { return std::hypot(v.x, v.y); }

Vec2 evalQuad(const Vec2* p, double t) {
    const double mt = 1.0 - t;
    return p[0] * (mt * mt) + p[1] * (2 * mt * t) + p[2] * (t * t);
}

Vec2 evalConic(const Vec2* p, double w, double t) {
    const double mt = 1.0 - t;
    const double b0 = mt * mt, b1 = 2 * w * mt * t, b2 = t * t;
    const double d = b0 + b1 + b2;
    return (p[0] * b0 + p[1] * b1 + p[2] * b2) * (1.0 / d);
}

Vec2 evalCubic(const Vec2* p, double t) {
    const double mt = 1.0 - t;
    return p[0] * (mt * mt * mt) + p[1] * (3 * mt * mt * t) + p[2] * (3 * mt * t * t) + p[3] * (t * t * t);
}

namespace {
// Roots of a t^2 + b t + c in the open interval (0, 1).
int unitRoots(double a, double b, double c, double* out) {
    int n = 0;
    auto push = [&](double t) {
        if (t > 0.0 && t < 1.0 && std::isfinite(t)) {
            for (int i = 0; i < n; ++i)
                if (out[i] == t) return;
            out[n++] = t;
        }
    };
    const double scale = std::max({std::fabs(a), std::fabs(b), std::fabs(c)});
    if (scale == 0.0) return 0;
    if (std::fabs(a) <= 1e-12 * scale) {
        if (b != 0.0) push(-c / b);
        return n;
    }
    double disc = b * b - 4 * a * c;
    if (disc < 0) {
        if (disc > -1e-12 * b * b) disc = 0;
        else return 0;
    }
    const double sq = std::sqrt(disc);
    // Numerically stable form.
    const double q = -0.5 * (b + (b < 0 ? -sq : sq));
    if (q != 0.0) {
        push(q / a);
        push(c / q);
    } else {
        push(-b / (2 * a));
    }
    std::sort(out, out + n);
    return n;
}
}  // namespace

int quadExtrema(const double* c, double* out) {
    // B'(t) ~ (c1 - c0) + t (c0 - 2 c1 + c2)
    const double a = c[0] - 2 * c[1] + c[2];
    if (a == 0.0) return 0;
    const double t = (c[0] - c[1]) / a;
    if (t > 0.0 && t < 1.0) {
        out[0] = t;
        return 1;
    }
    return 0;
}

int conicExtrema(const double* c, double w, double* out) {
    const double p20 = c[2] - c[0];
    const double p10 = c[1] - c[0];
    const double wp10 = w * p10;
    return unitRoots(w * p20 - p20, p20 - 2 * wp10, wp10, out);
}

int cubicExtrema(const double* c, double* out) {
    // Derivative / 3: A t^2 + B t + C
    const double a = -c[0] + 3 * c[1] - 3 * c[2] + c[3];
    const double b = 2 * (c[0] - 2 * c[1] + c[2]);
    const double cc = c[1] - c[0];
    return unitRoots(a, b, cc, out);
}

namespace {
// Right part of a degree-n Bezier from t (de Casteljau), in place.
template <int N>
void splitRight(Vec2* q, double t) {
    for (int k = 1; k < N; ++k)
        for (int i = 0; i < N - k; ++i) q[i] = lerp(q[i], q[i + 1], t);
}
template <int N>
void splitLeft(Vec2* q, double t) {
    for (int k = 1; k < N; ++k)
        for (int i = N - 1; i >= k; --i) q[i] = lerp(q[i - 1], q[i], t);
}
template <int N>
void chopBezier(const Vec2* p, double t0, double t1, Vec2* out) {
    Vec2 q[N];
    for (int i = 0; i < N; ++i) q[i] = p[i];
    if (t0 > 0.0) splitRight<N>(q, t0);
    if (t1 < 1.0) {
        const double u = t0 >= 1.0 ? 1.0 : (t1 - t0) / (1.0 - t0);
        splitLeft<N>(q, u);
    }
    for (int i = 0; i < N; ++i) out[i] = q[i];
}

struct H3 {
    double x, y, w;
};
H3 hlerp(H3 a, H3 b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.w + (b.w - a.w) * t};
}
}  // namespace

void chopQuad(const Vec2* p, double t0, double t1, Vec2* out) { chopBezier<3>(p, t0, t1, out); }
void chopCubic(const Vec2* p, double t0, double t1, Vec2* out) { chopBezier<4>(p, t0, t1, out); }

void chopConic(const Vec2* p, double w, double t0, double t1, Vec2* out, double* wOut) {
    // A conic is a quadratic in homogeneous coordinates: chop that and normalise the end weights.
    H3 q[3] = {{p[0].x, p[0].y, 1.0}, {p[1].x * w, p[1].y * w, w}, {p[2].x, p[2].y, 1.0}};
    if (t0 > 0.0) {
        q[0] = hlerp(q[0], q[1], t0);
        q[1] = hlerp(q[1], q[2], t0);
        q[0] = hlerp(q[0], q[1], t0);
    }
    if (t1 < 1.0) {
        const double u = t0 >= 1.0 ? 1.0 : (t1 - t0) / (1.0 - t0);
        q[2] = hlerp(q[1], q[2], u);
        q[1] = hlerp(q[0], q[1], u);
        q[2] = hlerp(q[1], q[2], u);
    }
    out[0] = {q[0].x / q[0].w, q[0].y / q[0].w};
    out[2] = {q[2].x / q[2].w, q[2].y / q[2].w};
    if (q[1].w != 0.0) {
        out[1] = {q[1].x / q[1].w, q[1].y / q[1].w};
    } else {
        out[1] = lerp(out[0], out[2], 0.5);
    }
    *wOut = q[1].w / std::sqrt(q[0].w * q[2].w);
}

namespace {
void splitConicHalf(const Vec2* p, double w, Vec2* a, Vec2* b, double* w2) {
    const double inv = 1.0 / (1.0 + w);
    const Vec2 c0 = (p[0] + p[1] * w) * inv;
    const Vec2 c1 = (p[1] * w + p[2]) * inv;
    const Vec2 m = (p[0] + p[1] * (2 * w) + p[2]) * (1.0 / (2 + 2 * w));
    a[0] = p[0];
    a[1] = c0;
    a[2] = m;
    b[0] = m;
    b[1] = c1;
    b[2] = p[2];
    *w2 = std::sqrt((1.0 + w) * 0.5);
}

void conicQuadsRec(const Vec2* p, double w, int depth, std::vector<Vec2>& out) {
    if (depth == 0) {
        out.push_back(p[1]);
        out.push_back(p[2]);
        return;
    }
    Vec2 a[3], b[3];
    double w2;
    splitConicHalf(p, w, a, b, &w2);
    conicQuadsRec(a, w2, depth - 1, out);
    conicQuadsRec(b, w2, depth - 1, out);
}

// Cubic with control points P0 + k (P1 - P0), P2 + k (P1 - P2): exact for w == 1, close otherwise.
void conicCubic(const Vec2* p, double w, Vec2* c) {
    const double k = 4.0 * w / (3.0 * (1.0 + w));
    c[0] = p[0];
    c[1] = p[0] + (p[1] - p[0]) * k;
    c[2] = p[2] + (p[1] - p[2]) * k;
    c[3] = p[2];
}

// Distance from points of the cubic to the conic (each projected onto it by a few Newton steps);
// the two curves run at different speeds, so points at equal parameters are not compared.
double conicCubicError(const Vec2* p, double w) {
    Vec2 c[4];
    conicCubic(p, w, c);
    double err = 0;
    for (double t : {0.2, 0.4, 0.5, 0.6, 0.8}) {
        const Vec2 target = evalCubic(c, t);
        double s = t;
        for (int k = 0; k < 6; ++k) {
            const double h = 1e-5;
            const Vec2 at = evalConic(p, w, s);
            const Vec2 d = (evalConic(p, w, std::min(1.0, s + h)) - evalConic(p, w, std::max(0.0, s - h))) *
                           (1.0 / (std::min(1.0, s + h) - std::max(0.0, s - h)));
            const double dd = d.x * d.x + d.y * d.y;
            if (!(dd > 0)) break;
            const Vec2 diff = at - target;
            s = std::clamp(s - (diff.x * d.x + diff.y * d.y) / dd, 0.0, 1.0);
        }
        err = std::max(err, length(evalConic(p, w, s) - target));
    }
    return err;
}

// The conic as 2^depth cubics, split at equal parameter steps.
void conicCubicsFixed(const Vec2* p, double w, int depth, std::vector<Vec2>& out) {
    if (depth <= 0) {
        Vec2 c[4];
        conicCubic(p, w, c);
        out.push_back(c[1]);
        out.push_back(c[2]);
        out.push_back(c[3]);
        return;
    }
    Vec2 a[3], b[3];
    double w2;
    splitConicHalf(p, w, a, b, &w2);
    conicCubicsFixed(a, w2, depth - 1, out);
    conicCubicsFixed(b, w2, depth - 1, out);
}
}  // namespace

void conicToQuads(const Vec2* p, double w, double tol, std::vector<Vec2>& out) {
    // Error estimate of replacing a conic by the quad with the same control points.
    const double a = w - 1.0;
    const double k = a / (4.0 * (2.0 + a));
    const double x = k * (p[0].x - 2 * p[1].x + p[2].x);
    const double y = k * (p[0].y - 2 * p[1].y + p[2].y);
    double error = std::sqrt(x * x + y * y);
    int pow2 = 0;
    tol = std::max(tol, 1e-9);
    while (error > tol && pow2 < 6) {
        error *= 0.25;
        ++pow2;
    }
    if (!std::isfinite(w) || w <= 0) pow2 = 0;
    conicQuadsRec(p, w, pow2, out);
}

void conicToCubics(const Vec2* p, double w, double tol, std::vector<Vec2>& out) {
    // Halving a conic cuts the error of its cubic by about 64 (the sixth power of the turn); the
    // depth is taken from one measurement at a safe 16 per level instead of measuring every piece.
    tol = std::max(tol, 1e-9);
    double err = conicCubicError(p, w);
    int depth = 0;
    while (!(err <= tol) && depth < 8) {
        err /= 16.0;
        ++depth;
    }
    conicCubicsFixed(p, w, depth, out);
}

namespace {
// Steps for a curve bending `deviation` off its chord: no absolute floor under `tol`, so a shape a
// ten-thousandth of a unit across flattens to the same part of its size as a large one, and a
// tolerance of nothing takes the most steps.
int stepsFor(double deviation, double tol) {
    if (!(deviation > 0.0)) return 1;
    const double n = std::ceil(std::sqrt(deviation / tol));
    if (std::isnan(n)) return 1;
    return static_cast<int>(std::clamp(n, 1.0, 1000.0));
}
}  // namespace

void flattenSegment(const PathSegment& s, double tol, std::vector<Vec2>& out, std::vector<double>* ts) {
    Vec2 p[4];
    for (int i = 0; i < s.pointCount(); ++i) p[i] = {s.points[i].x, s.points[i].y};
    switch (s.verb) {
    case PathVerb::Move:
        return;
    case PathVerb::Line:
    case PathVerb::Close:
        out.push_back(p[1]);
        if (ts) ts->push_back(1.0);
        return;
    case PathVerb::Quad: {
        const int n = stepsFor(length(p[0] - p[1] * 2 + p[2]) / 4.0, tol);
        for (int i = 1; i <= n; ++i) {
            const double t = double(i) / n;
            out.push_back(i == n ? p[2] : evalQuad(p, t));
            if (ts) ts->push_back(t);
        }
        return;
    }
    case PathVerb::Cubic: {
        // The longer of the two second differences, measured once (this runs for every curve).
        const Vec2 a = p[0] - p[1] * 2 + p[2], b = p[1] - p[2] * 2 + p[3];
        const double d = length(a.x * a.x + a.y * a.y >= b.x * b.x + b.y * b.y ? a : b);
        const int n = stepsFor(d * 0.75, tol);
        for (int i = 1; i <= n; ++i) {
            const double t = double(i) / n;
            out.push_back(i == n ? p[3] : evalCubic(p, t));
            if (ts) ts->push_back(t);
        }
        return;
    }
    case PathVerb::Conic: {
        // As many steps as the quads that approximate the conic would need.
        const double w = s.weight;
        std::vector<Vec2> quads;
        conicToQuads(p, w, tol * 0.25, quads);
        int total = 0;
        Vec2 start = p[0];
        for (size_t i = 0; i + 1 < quads.size(); i += 2) {
            total += stepsFor(length(start - quads[i] * 2 + quads[i + 1]) / 4.0, tol);
            start = quads[i + 1];
        }
        const int n = std::clamp(total, 1, 2000);
        for (int i = 1; i <= n; ++i) {
            const double t = double(i) / n;
            out.push_back(i == n ? p[2] : evalConic(p, w, t));
            if (ts) ts->push_back(t);
        }
        return;
    }
    }
}

namespace {
Vec2 vp(PathPoint p) { return {p.x, p.y}; }
PathPoint pt(Vec2 p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }
}  // namespace

Vec2 evalSegment(const PathSegment& s, double t) {
    Vec2 p[4];
    for (int i = 0; i < s.pointCount(); ++i) p[i] = vp(s.points[i]);
    switch (s.verb) {
    case PathVerb::Quad:
        return evalQuad(p, t);
    case PathVerb::Conic:
        return evalConic(p, s.weight, t);
    case PathVerb::Cubic:
        return evalCubic(p, t);
    case PathVerb::Move:
        return p[0];
    default:
        return lerp(p[0], p[1], t);
    }
}

void appendSegmentPart(Path& dst, const PathSegment& s, double t0, double t1, PathPoint end) {
    const bool reverse = t0 > t1;
    const double a = reverse ? t1 : t0, b = reverse ? t0 : t1;
    Vec2 p[4], q[4];
    for (int i = 0; i < s.pointCount(); ++i) p[i] = vp(s.points[i]);
    switch (s.verb) {
    case PathVerb::Quad:
        chopQuad(p, a, b, q);
        dst.quadTo(pt(q[1]), end);
        break;
    case PathVerb::Conic: {
        double w;
        chopConic(p, s.weight, a, b, q, &w);
        dst.conicTo(pt(q[1]), end, static_cast<float>(w));
        break;
    }
    case PathVerb::Cubic:
        chopCubic(p, a, b, q);
        if (reverse) dst.cubicTo(pt(q[2]), pt(q[1]), end);
        else dst.cubicTo(pt(q[1]), pt(q[2]), end);
        break;
    default:
        dst.lineTo(end);
        break;
    }
}

namespace {
double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// The area between a conic of weight w and its chord, in parts of its control triangle's area:
// w (acos(w) / sqrt(1 - w^2) - w) / (1 - w^2), with acosh beyond w = 1 and a series near it,
// where the closed form cancels (2/3 at w = 1, the parabola).
double conicLensFactor(double w) {
    const double e = 1.0 - w;
    if (std::fabs(e) < 0.02) {
        return 2.0 / 3.0 - e * (4.0 / 15.0 + e * (6.0 / 35.0 + e * (32.0 / 315.0 + e * (40.0 / 693.0 + e * (32.0 / 1001.0)))));
    }
    const double s = 1.0 - w * w;
    const double h = w < 1.0 ? std::acos(w) / std::sqrt(s) : std::acosh(w) / std::sqrt(-s);
    return w * (h - w) / s;
}
}  // namespace

double segmentAreaTwice(const PathSegment& s, Vec2 origin) {
    Vec2 p[4];
    for (int i = 0; i < s.pointCount(); ++i) p[i] = vp(s.points[i]) - origin;
    switch (s.verb) {
    case PathVerb::Line:
    case PathVerb::Close:
        return cross(p[0], p[1]);
    case PathVerb::Quad:
        return (cross(p[0], p[2]) + 2.0 * (cross(p[0], p[1]) + cross(p[1], p[2]))) / 3.0;
    case PathVerb::Cubic:
        return (6.0 * cross(p[0], p[1]) + 3.0 * cross(p[0], p[2]) + cross(p[0], p[3]) + 3.0 * cross(p[1], p[2]) +
                3.0 * cross(p[1], p[3]) + 6.0 * cross(p[2], p[3])) /
               10.0;
    case PathVerb::Conic: {
        // The chord plus the lens between chord and curve, which an affine map takes to that of
        // any conic of the same weight.
        const double w = s.weight;
        if (!(w > 0.0)) return cross(p[0], p[2]);  // no weight: the curve is its chord
        return cross(p[0], p[2]) + conicLensFactor(w) * cross(p[1] - p[0], p[2] - p[0]);
    }
    case PathVerb::Move:
        break;
    }
    return 0.0;
}

double projectOnSegment(const PathSegment& s, Vec2 target, double t, double* dist) {
    for (int k = 0; k < 8; ++k) {
        const double h = 1e-6;
        const double lo = std::max(0.0, t - h), hi = std::min(1.0, t + h);
        const Vec2 d = (evalSegment(s, hi) - evalSegment(s, lo)) * (1.0 / (hi - lo));
        const double dd = d.x * d.x + d.y * d.y;
        if (!(dd > 0)) break;
        const Vec2 diff = evalSegment(s, t) - target;
        const double next = std::clamp(t - (diff.x * d.x + diff.y * d.y) / dd, 0.0, 1.0);
        if (std::fabs(next - t) < 1e-12) break;
        t = next;
    }
    *dist = length(evalSegment(s, t) - target);
    return t;
}

}  // namespace pathgeom
