#pragma once
// The integer grid path combinations run on, the float steps that size it, and the way back from
// it to float points (private to the path facility: only its own .cpp files include this).
#include "platform/path/path.h"
#include "platform/path/path_geometry.h"
#include "platform/path/path_nesting.h"

#include <QRectF>
#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pathops {

using pathgeom::Vec2;

// ---- Float steps ----
// Path points are floats, 24 significant bits: floats of magnitude in [2^k, 2^(k+1)) lie 2^(k-23)
// apart. That spacing is the float step at the magnitude; rounding a coordinate to float moves it
// by up to half of it. A point's float step is that of its larger coordinate, and a grid's (see
// Grid::floatStep) that of the operands' largest coordinate.
inline double floatStep(double magnitude) {
    // Below 1e-30 nothing is drawn: a nominal step keeps the slack of such points nil.
    return magnitude < 1e-30 ? 1e-37 : std::ldexp(1.0, std::ilogb(magnitude) - 23);
}
inline double floatStep(Vec2 p) { return floatStep(std::max(std::fabs(p.x), std::fabs(p.y))); }

// A frame of coordinates: point p is (p - origin) * scale in it. The scale is a power of two, so
// scaling back is exact and only the origin's subtraction rounds.
struct Frame {
    Vec2 origin{0, 0};
    double scale = 1.0;

    Vec2 to(Vec2 p) const { return {(p.x - origin.x) * scale, (p.y - origin.y) * scale}; }
    Vec2 from(Vec2 q) const {
        const double inv = 1.0 / scale;
        return {origin.x + q.x * inv, origin.y + q.y * inv};
    }
};

// The two operands share one integer grid and one flattening tolerance: grid point (X, Y) is the
// point at frame coordinates (X, Y) (see gridForBox).
struct Grid : Frame {
    // floatStep() of the operands' largest coordinate: how far writing a result to float points may
    // move a point the grid holds more finely.
    double floatStep = 0;
    double tol = 0.05;
    // How far conics may move when the curve engine gets them as cubics.
    double conicTol = 0.05;
    // How far a control point may lie off its curve's chord for the curve to count as the straight
    // line it was written for.
    double straight = 0;

    // What writing a point to the grid or to float may move it by: the coarser of the two steps.
    double writeStep() const { return std::max(floatStep, 1.0 / scale); }
};

// Relative flattening tolerance of the polygon pass: gaps a thousand times thinner than the
// operands still come out as gaps. Where the curve engine fails, the polygon result that replaces
// its result is flattened at the conic tolerance below.
constexpr double kRelativeTolerance = 1e-4;
// Conics reach the curve engine as cubics this close to them: its result is then as exact as
// the figures it is given.
constexpr double kRelativeConicTolerance = 2e-5;

// The box holding both: QRectF::united leaves out a box of no width and height, which an operand
// whose points all coincide still has, and whose point the grid must still hold.
QRectF bothBoxes(const QRectF& a, const QRectF& b);
Grid gridForBox(const QRectF& box);
Grid gridFor(const Path& a, const Path& b);

// std::llround (halves away from zero) without its call, which every point pays for twice.
inline ClipperLib::cInt roundToGrid(double x) {
    // Below 2^52 a double's fraction is exact: x - t is.
    if (!(std::fabs(x) < 0x1p52)) return std::llround(x);
    const auto t = static_cast<ClipperLib::cInt>(x);
    const double f = x - static_cast<double>(t);
    return t + (f >= 0.5) - (f <= -0.5);
}
inline ClipperLib::IntPoint toGrid(Vec2 p, const Grid& g) {
    const Vec2 q = g.to(p);
    return ClipperLib::IntPoint(roundToGrid(q.x), roundToGrid(q.y));
}
// A grid point in path units: exact, since the origin and every grid step are powers of two apart.
inline Vec2 fromGrid(const ClipperLib::IntPoint& q, const Grid& g) { return g.from({double(q.X), double(q.Y)}); }
inline PathPoint floatPoint(const ClipperLib::IntPoint& q, const Grid& g) {
    const Vec2 p = fromGrid(q, g);
    return {float(p.x), float(p.y)};
}
// Whether the grid holds points more finely than floats do.
inline bool finerThanFloat(const Grid& g) { return g.scale * g.floatStep > 1.0; }

// The flattened contours of one operand on the grid.
struct Flat {
    ClipperLib::Paths paths;
    std::vector<int> contours;  // for each polygon, the index of the contour it came from
    // Whether the contours the grid may visibly change are kept for requireKeptByGrid.
    bool judged = false;
    std::vector<ContourShape> shapes;
    std::vector<Vec2> points;
};

// Adds the closed polyline `pts` (contour number `contour`) to `out` on the grid, and where `out`
// is judged and rounding may visibly change the contour, keeps its shape.
void addContour(Flat& out, const std::vector<Vec2>& pts, const Grid& g, int contour);
// Whether rounding to `g` can move an edge of some shape of `operand` that shows beside it by a
// pixel of that shape drawn 400 pixels across: elsewhere (operands near the origin, or large beside
// the grid's step) nothing of it is judged.
bool gridMayShow(const Path& operand, const Grid& g);
// Refuses `operand`, flattened as `f` on `g`, where the grid visibly changes the shape of a contour
// of it, of an outer contour with its holes, or where its contours move against each other, seen
// beside the operand (throws PathOpsError).
void requireKeptByGrid(const Flat& f, const Path& operand, const Grid& g);

// The polygons as a path of float points, even-odd, with no edges crossing (see floatExact).
Path fromClipper(const ClipperLib::Paths& polys, const Grid& g);

}  // namespace pathops
