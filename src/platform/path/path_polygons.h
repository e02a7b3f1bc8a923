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
// one of its edges) into two loops there, so no result contour touches itself.
void splitTouching(ClipperLib::Paths& ps);

}  // namespace pathops
