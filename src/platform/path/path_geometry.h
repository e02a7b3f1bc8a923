#pragma once
// Curve arithmetic in double precision shared by the path facility's parts (internal).
#include "platform/path/path.h"

#include <vector>

namespace pathgeom {

struct Vec2 {
    double x = 0.0;
    double y = 0.0;
};
inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, double s) { return {a.x * s, a.y * s}; }
inline Vec2 lerp(Vec2 a, Vec2 b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
// Between the path's float points and the double arithmetic.
inline Vec2 v(PathPoint p) { return {p.x, p.y}; }
inline PathPoint pp(Vec2 p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }
double length(Vec2 v);

Vec2 evalQuad(const Vec2* p, double t);
Vec2 evalConic(const Vec2* p, double w, double t);
Vec2 evalCubic(const Vec2* p, double t);

// Parameters in (0, 1) where one coordinate (c = that coordinate of the control points) has an
// extremum; returns the count written to out.
int quadExtrema(const double* c, double* out);
int conicExtrema(const double* c, double w, double* out);
int cubicExtrema(const double* c, double* out);

// The part [t0, t1] of a curve as a curve of the same kind.
void chopQuad(const Vec2* p, double t0, double t1, Vec2* out);
void chopCubic(const Vec2* p, double t0, double t1, Vec2* out);
void chopConic(const Vec2* p, double w, double t0, double t1, Vec2* out, double* wOut);

// Appends quads (control, end pairs) approximating the conic within `tol`.
void conicToQuads(const Vec2* p, double w, double tol, std::vector<Vec2>& out);
// Appends cubics (control1, control2, end triples) approximating the conic within `tol`.
void conicToCubics(const Vec2* p, double w, double tol, std::vector<Vec2>& out);

// Appends points after the start point that follow the segment within `tol` (close and move add
// nothing for move, the contour start for close). When `ts` is given, it receives the curve
// parameter of each appended point.
void flattenSegment(const PathSegment& s, double tol, std::vector<Vec2>& out, std::vector<double>* ts = nullptr);

Vec2 evalSegment(const PathSegment& s, double t);
// Appends the part of `s` from t0 to t1 (backwards when t0 > t1) with the segment's own verb, from
// the current point of `dst` to `end`.
void appendSegmentPart(Path& dst, const PathSegment& s, double t0, double t1, PathPoint end);
// Twice the signed area the segment sweeps about `origin` (the integral of x dy - y dx along it):
// in closed form for every verb, so exact up to rounding.
double segmentAreaTwice(const PathSegment& s, Vec2 origin);

// The parameter of the point of `s` nearest to `target`, searched from `t`; `dist` gets the distance.
double projectOnSegment(const PathSegment& s, Vec2 target, double t, double* dist);

}  // namespace pathgeom
