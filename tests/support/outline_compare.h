#pragma once
// Outlines compared point by point, for the tests of text layouts.
#include <cmath>
#include <limits>
#include <vector>

#include "platform/path/path.h"

namespace testutil {

// Largest distance between corresponding points of two paths of the same shape; infinity when
// the shapes differ.
inline double maxPointDistance(const Path& a, const Path& b) {
    const std::vector<PathSegment> sa = a.segments(), sb = b.segments();
    if (sa.size() != sb.size()) return std::numeric_limits<double>::infinity();
    double d = 0;
    for (std::size_t i = 0; i < sa.size(); ++i) {
        if (sa[i].verb != sb[i].verb) return std::numeric_limits<double>::infinity();
        for (int k = 0; k < sa[i].pointCount(); ++k)
            d = std::max<double>(d, std::hypot(sa[i].points[k].x - sb[i].points[k].x, sa[i].points[k].y - sb[i].points[k].y));
    }
    return d;
}

}  // namespace testutil
