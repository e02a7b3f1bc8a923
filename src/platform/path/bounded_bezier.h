#pragma once
// Quadratic and cubic curves for the curve engine (internal to the path facility).
//
// lib2geom finds the roots of a curve's coordinate with a Bernstein subdivision that recurses
// without a bound where rounding keeps a double root split in two (until the stack overflows), and
// its boolean graph reaches that through the curves' winding, roots, nearest points and exact
// bounds. These curves answer those with a fixed amount of work instead: the curve is cut where
// its coordinate turns (in closed form for degree 2 and 3), and each monotone piece is bisected a
// fixed number of times. Copies, parts and reversals stay of this kind.
#include <2geom/bezier-curve.h>

namespace pathgeom {

template <unsigned Degree>
class BoundedBezier final : public Geom::BezierCurveN<Degree> {
    static_assert(Degree == 2 || Degree == 3);

public:
    using Geom::BezierCurveN<Degree>::BezierCurveN;

    Geom::Curve* duplicate() const override;
    Geom::Curve* portion(Geom::Coord from, Geom::Coord to) const override;
    Geom::Curve* reverse() const override;
    Geom::Curve* derivative() const override;
    Geom::Rect boundsExact() const override;
    std::vector<Geom::Coord> roots(Geom::Coord v, Geom::Dim2 d) const override;
    int winding(Geom::Point const& p) const override;
    Geom::Coord nearestTime(Geom::Point const& p, Geom::Coord from = 0, Geom::Coord to = 1) const override;
    std::vector<Geom::Coord> allNearestTimes(Geom::Point const& p, Geom::Coord from = 0, Geom::Coord to = 1) const override;
};

extern template class BoundedBezier<2>;
extern template class BoundedBezier<3>;

// Parameters in [0, 1] where the polynomial with Bernstein coefficients c[0..n) (n = 2 to 4)
// takes the value v, ascending; none where it is that value throughout. Bounded work.
int bernsteinRoots(const double* c, int n, double v, double* out);

}  // namespace pathgeom
