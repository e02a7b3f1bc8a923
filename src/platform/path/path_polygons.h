#pragma once
// How polygons on the combinations' grid meet themselves and each other, exactly on grid points
// (private to the path facility: only its own .cpp files include this).
#include <clipper.hpp>

namespace pathops {

enum class Meeting { None, Touch, Cross };

// How the edges of the polygons meet apart from neighbours sharing their end point: some cross
// properly, or some touch (a point on another edge, or overlapping collinear edges), or none.
// A sweep over edges sorted by their left end; exact on grid points. Answers Touch, the
// cautious answer, where the sweep would take too long.
Meeting meetings(const ClipperLib::Paths& ps);

// Splits every polygon that passes through one point twice (at a vertex, or at a vertex lying on
// one of its edges) into two loops there, so no result contour touches itself. True when a vertex
// lies within a grid step of an edge off it (of another polygon, or of its own away from the
// edge's neighbours): where Clipper rounded the points at which edges crossed to the grid, one part
// may poke through another by a fraction of a step there (beside a corner of one piece that touches
// an edge of another), which resolveCrossings mends.
bool splitTouching(ClipperLib::Paths& ps);

// Clipper's rounding can also leave an edge crossing another at the tip of a sliver: polygons whose
// edges cross go through once more (outer contours and holes run opposite ways, so a non-zero union
// keeps the region).
void resolveCrossings(ClipperLib::Paths& ps);

}  // namespace pathops
