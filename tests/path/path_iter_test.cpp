// Path::iter(): the read-only walk gives exactly the segments of segments(), without allocating.
#include "platform/path/path.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

namespace {
// Heap allocations of this thread while counting is on (the walk runs on the test's thread).
thread_local bool t_counting = false;
std::atomic<int> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    if (t_counting) ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

std::vector<Path> samplePaths() {
    Path allVerbs;
    allVerbs.moveTo(1, 2).lineTo(3, 4).quadTo(5, 6, 7, 8).conicTo(9, 10, 11, 12, 0.5f).cubicTo(13, 14, 15, 16, 17, 18);
    allVerbs.close();
    Path contours;
    contours.lineTo(5, 5);  // no move: starts at the origin
    contours.close();
    contours.lineTo(7, 0);  // starts at the closed contour's start
    contours.moveTo(1, 1).conicTo(4, 1, 4, 4, 2.0f).close().moveTo(8, 8).cubicTo(9, 9, 10, 8, 11, 9);
    Path shapes;
    shapes.addOval(QRectF(0, 0, 40, 20)).addRRect(QRectF(50, 0, 30, 30), 5, 8).addRect(QRectF(-5, -5, 2, 2));
    return {Path(), allVerbs, contours, shapes};
}

TEST(PathIter, GivesTheSegmentsOfSegmentsInOrder) {
    for (const Path& p : samplePaths()) {
        const std::vector<PathSegment> expected = p.segments();
        std::vector<PathSegment> walked;
        for (const PathSegment& s : p.iter()) walked.push_back(s);
        ASSERT_EQ(walked.size(), expected.size());
        for (size_t i = 0; i < walked.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(walked[i].verb, expected[i].verb);
            EXPECT_EQ(walked[i].weight, expected[i].weight);
            // All four points, the unused ones too.
            for (int k = 0; k < 4; ++k) EXPECT_EQ(walked[i].points[k], expected[i].points[k]);
        }
    }
}

TEST(PathIter, WalkingAndTightBoundsAllocateNothing) {
    const std::vector<Path> paths = samplePaths();
    int segments = 0;
    QRectF bounds;
    g_allocations = 0;
    t_counting = true;
    for (const Path& p : paths) {
        for (const PathSegment& s : p.iter()) segments += s.pointCount();
        bounds |= p.tightBounds();
    }
    t_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_GT(segments, 40);
    EXPECT_FALSE(bounds.isEmpty());
}

}  // namespace
