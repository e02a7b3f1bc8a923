#pragma once
// Boolean combination of two paths.
//
// Contours of the second operand that run within a small part of their size of a contour of the
// first along their whole length (one circle drawn with arcs and with cubics, or in other pieces
// from another start or the other way round, a redrawn hole, a copy rotated by a hair) are taken
// as that contour, so such combinations come out exact.
// The curve engine (lib2geom) runs first so curves survive; its result is checked against a
// polygon result (Clipper) of the flattened operands: finite, contours that neither cross nor
// overlap, contour for contour the same area and bounds within the flattening tolerance, and the
// same total area from its curves. Where the check fails the polygon result is used; runs of its
// vertices that lie on one operand curve are turned back into (chopped) curves.
// Curve-curve crossings come from lib2geom's Bezier clipping, under a static recursion bound of
// the library's own; nearest points on curves (the curve engine's and the curve recovery's) are
// approximate, from a fixed number of samples and refinements.
// Tolerances are relative to the operands' size and never below the float steps of their
// coordinates, so shapes far from the origin get the answers they get near it. Curves that are
// straight lines (control points on the chord) go to both engines as lines, and segments of no
// length not at all.
// Operands with straight edges only, and very large operands, go to the polygon engine directly.
// Operands are read under their own fill types and every contour is taken as closed; contours that
// enclose nothing (all their points on one line up to float rounding, as a straight pen line or a
// single point) take no part. Results have
// closed contours that neither cross nor touch themselves, holes run opposite to the contours
// around them (so both fill rules give the same area), and the even-odd fill type.
#include "platform/path/path.h"

#include <stdexcept>
#include <vector>

enum class PathOp { Union, Intersect, Xor, Difference, ReverseDifference };

// A combination the facility rejects: non-finite coordinates or weights, or operands so far from
// each other that the one grid they share would lose the features of one of them (a small shape
// beside a point a billion units away).
class PathOpsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PathOps {
public:
    enum class Engine {
        Auto,      // curves, checked, with the polygon fallback
        Curves,    // lib2geom only, unchecked (for tests and measurements)
        Polygons,  // Clipper only (curves recovered from the polygon vertices)
    };
    // Which engine produced the last result (per thread), for tests and measurements.
    enum class Outcome { Trivial, Curves, Polygons };

    // a op b; Difference is a - b, ReverseDifference is b - a. Throws PathOpsError.
    static Path combine(const Path& a, const Path& b, PathOp op, Engine engine = Engine::Auto);
    static Outcome lastOutcome();

    // The union of all the paths, each read under its own fill type, in one polygon pass with the
    // operands' curves recovered (the polygon engine's result; many operands at once cost about
    // what one pairwise step does). Throws PathOpsError.
    static Path unite(const std::vector<Path>& paths);

    // The area of `p` under its fill type, as non-crossing contours (a self-crossing figure eight
    // becomes two loops). Throws PathOpsError.
    static Path simplify(const Path& p);

    // True when some contour has a segment of non-zero length.
    static bool hasAnyContour(const Path& p);

    // Area of the region `p` covers under its fill type: from the curves themselves when its
    // contours neither cross nor overlap (exact for lines, far within 1e-6 of the bounds' area for
    // curves), else from a fine flattening. Throws PathOpsError.
    static double area(const Path& p);
};
