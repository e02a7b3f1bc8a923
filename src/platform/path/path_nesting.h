#pragma once
// Which contour of an operand lies directly around which, for the grid's checks of an outer contour
// with its holes (private to the path facility: its own .cpp files, its tests and benchmarks).
#include "platform/path/path_geometry.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

namespace pathops {

using pathgeom::Vec2;

// A contour that rounding to the grid may visibly change: its points (Flat::points[begin, end)),
// twice its signed area, its outline length and its box.
struct ContourShape {
    size_t begin = 0, end = 0;
    double twice = 0, length = 0;
    Vec2 lo, hi;
    double extent() const { return std::max(hi.x - lo.x, hi.y - lo.y); }
};

// For each contour of `shapes` (whose points `points` holds), the one directly around it, or -1:
// the smallest larger contour whose box holds its box and whose outline holds its first point
// (even-odd); of larger ones of equal area, the one the area sort puts first. The work grows with
// the contours, not with their pairs, where no outlines cross or touch (one sweep), and otherwise
// with the contours and the points their outlines pass close to. `steps`, where given, counts the
// edges and tree nodes looked at.
std::vector<long> enclosingContours(const std::vector<ContourShape>& shapes, const std::vector<Vec2>& points,
                                    size_t* steps = nullptr);

// The same by one sweep over the edges, where no two outlines, nor two parts of one, cross, touch
// or come within nestingMargin of each other along a horizontal line; nullopt elsewhere, and where
// a contour has fewer than three edges of some length.
std::optional<std::vector<long>> enclosingBySweep(const std::vector<ContourShape>& shapes,
                                                  const std::vector<Vec2>& points, size_t* steps = nullptr);
// The same for any contours, each taking those it holds from a tree of their first points.
std::vector<long> enclosingByTree(const std::vector<ContourShape>& shapes, const std::vector<Vec2>& points,
                                  size_t* steps = nullptr);

// A distance far beyond what the even-odd test may be off by at these points' coordinates (a few
// units in the 53rd bit), and far below anything drawn.
double nestingMargin(const std::vector<Vec2>& points);

}  // namespace pathops
