// The one-pass union of many outlines that the union command uses: the same region as folding the
// operands one by one, curves kept, each operand read under its own fill rule, small curved shapes
// beside a far larger one kept whole.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/path/path_measure.h"
#include "platform/path/path_ops.h"
#include "platform/path/path_svg.h"

namespace {

// A spiral of overlapping circles.
std::vector<Path> circles(int n) {
    std::vector<Path> out;
    for (int i = 0; i < n; ++i) {
        const double a = i * 0.35, r = 40 + i * 2.5;
        out.push_back(Path().addOval(QRectF(r * std::cos(a) - 30, r * std::sin(a) - 30, 60, 60)));
    }
    return out;
}

bool hasCurves(const Path& p) {
    for (const PathSegment& s : p.segments())
        if (s.verb == PathVerb::Cubic || s.verb == PathVerb::Conic || s.verb == PathVerb::Quad) return true;
    return false;
}

}  // namespace

TEST(Unite, ManyCirclesGiveThePairwiseRegionWithItsCurves) {
    for (int n : {2, 7, 60}) {
        const std::vector<Path> c = circles(n);
        Path pairwise = c[0];
        for (std::size_t i = 1; i < c.size(); ++i) pairwise = PathOps::combine(pairwise, c[i], PathOp::Union);

        const Path once = PathOps::unite(c);

        const double area = PathOps::area(pairwise);
        EXPECT_NEAR(PathOps::area(once), area, area * 1e-3) << n << " circles";
        EXPECT_LT(PathOps::area(PathOps::combine(once, pairwise, PathOp::Xor)), area * 1e-3) << n << " circles";
        EXPECT_TRUE(hasCurves(once)) << n << " circles";
    }
}

TEST(Unite, EachOperandIsReadUnderItsOwnFillRule) {
    Path ring;
    ring.addOval(QRectF(0, 0, 200, 200));
    ring.addOval(QRectF(50, 50, 100, 100));  // the same direction: a hole only under even-odd
    const Path disc = Path().addOval(QRectF(150, 0, 100, 100));

    ring.setFillType(PathFillType::EvenOdd);
    EXPECT_FALSE(PathOps::unite({ring, disc}).contains(100, 100));
    ring.setFillType(PathFillType::NonZero);
    EXPECT_TRUE(PathOps::unite({ring, disc}).contains(100, 100));
}

TEST(Unite, EmptyAndRejectedOperands) {
    EXPECT_FALSE(PathOps::hasAnyContour(PathOps::unite({})));
    EXPECT_FALSE(PathOps::hasAnyContour(PathOps::unite({Path(), Path()})));
    Path broken;
    broken.moveTo(0, 0);
    broken.lineTo(std::nanf(""), 10);
    broken.lineTo(10, 10);
    EXPECT_THROW(PathOps::unite({circles(1)[0], broken}), PathOpsError);
}

namespace {

// A small shape closed by its curves' chord or by two curves, beside a bar a thousand times larger:
// the bar's size sets a flattening tolerance that is a good part of the small shape's height.
struct SmallShapeRow {
    const char* name;
    const char* path;  // path data
};

void PrintTo(const SmallShapeRow& row, std::ostream* os) { *os << row.name; }

class SmallCurvedShapeBesideALargeOne : public ::testing::TestWithParam<SmallShapeRow> {};

}  // namespace

TEST_P(SmallCurvedShapeBesideALargeOne, KeepsItsArea) {
    bool ok = false;
    const Path small = PathSvg::fromPathData(QString::fromLatin1(GetParam().path), &ok);
    ASSERT_TRUE(ok);
    const Path bar = Path().addRect(QRectF(-5, -1000, 10005, 990));
    const double want = PathOps::area(small) + PathOps::area(bar);
    // The curves come back whole, their ends on the grid: the float step of the bar's far corner.
    double outline = 0;
    const PathMeasure measure(small, true);
    for (const ContourMeasure& c : measure.contours()) outline += c.length();
    const double step = std::ldexp(1.0, std::ilogb(10000.0) - 23);
    EXPECT_NEAR(PathOps::area(PathOps::unite({small, bar})), want, outline * step) << "the weld";
    EXPECT_NEAR(PathOps::area(PathOps::combine(small, bar, PathOp::Union, PathOps::Engine::Polygons)), want, outline * step)
        << "the polygon union";
}

INSTANTIATE_TEST_SUITE_P(Unite, SmallCurvedShapeBesideALargeOne,
                         ::testing::Values(SmallShapeRow{"arch_of_a_cubic", "M0 0C0 4 10 4 10 0Z"},
                                           SmallShapeRow{"arch_of_a_quadratic", "M0 0Q5 6 10 0Z"},
                                           SmallShapeRow{"lens_of_two_arcs", "M0 0A8 8 0 0 1 10 0A16 16 0 0 1 0 0Z"},
                                           SmallShapeRow{"lens_of_two_quadratics", "M0 0Q5 4 10 0Q5 -2 0 0Z"}),
                         [](const ::testing::TestParamInfo<SmallShapeRow>& info) { return std::string(info.param.name); });
