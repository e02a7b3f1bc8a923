#pragma once
// Contour measuring: the contours of a path in order, each with its length, and extraction of a
// length range as a new path that keeps the curve verbs.
#include "platform/path/path.h"

#include <vector>

class ContourMeasure {
public:
    double length() const { return _length; }
    // Closed by a close verb, or measured with forced closing.
    bool isClosed() const { return _closed; }

    // Appends the part [startD, stopD] (clamped to [0, length]) to `dst`, starting with a move when
    // `startWithMoveTo`; curve verbs are kept, chopped at the ends. A closed contour extracted whole
    // ends with a close. False (nothing appended) when startD > stopD or the contour is empty.
    bool getSegment(double startD, double stopD, Path& dst, bool startWithMoveTo = true) const;
    // The part [startD, stopD] as a new path.
    Path extract(double startD, double stopD) const;
    // Position and unit tangent at distance d (clamped).
    bool getPosTan(double d, PathPoint* position, PathPoint* tangent) const;

private:
    friend class PathMeasure;
    struct Piece {
        PathSegment segment;  // move-free: line, quad, conic or cubic
        double start = 0;     // distance at the piece's start
        std::vector<double> ts, dists;  // samples: curve parameter and distance from the piece start
    };
    // Piece index and curve parameter at distance d.
    void locate(double d, size_t* piece, double* t) const;

    std::vector<Piece> _pieces;
    double _length = 0;
    bool _closed = false;
};

class PathMeasure {
public:
    // Measures every contour of `path`; with `forceClosed` each contour counts as closed and its
    // closing segment is part of its length. Contours of zero length are skipped. `tolerance` is the
    // flattening tolerance used for lengths (in path units).
    explicit PathMeasure(const Path& path, bool forceClosed = false, double tolerance = 0.01);

    const std::vector<ContourMeasure>& contours() const { return _contours; }
    bool isEmpty() const { return _contours.empty(); }

private:
    std::vector<ContourMeasure> _contours;
};
