// Booleans of curved shapes far from the origin, of curved pairs at every size, and of a ring whose
// hole is the same circle as a disk drawn in other pieces, from another start or the other way
// round. Areas are checked against the test's own flattening and scanline integration, and results
// against crossing outlines.
#include "support/boolean_checks.h"
#include "platform/matrix4.h"
#include "platform/path/path_ops.h"
#include "platform/path/path_svg.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace boolean_checks;

namespace {

// A circle as SVG arcs: `pieces` equal arcs from angle `start`, clockwise on screen or not.
Path arcPiecesCircle(double cx, double cy, double r, int pieces, double start, bool clockwise) {
    auto at = [&](int k) {
        const double a = start + (clockwise ? 1 : -1) * 2 * std::numbers::pi * k / pieces;
        return QStringLiteral("%1 %2").arg(cx + r * std::cos(a), 0, 'g', 17).arg(cy + r * std::sin(a), 0, 'g', 17);
    };
    QString d = "M" + at(0);
    for (int k = 1; k <= pieces; ++k) d += QStringLiteral(" A%1 %1 0 0 %2 ").arg(r, 0, 'g', 17).arg(clockwise ? 1 : 0) + at(k);
    return PathSvg::fromPathData(d + "Z");
}

// Outline length of the shape's bounds box, a bound on a convex outline's length.
double boxPerimeter(const Path& p) {
    const QRectF b = p.tightBounds();
    return 2 * (b.width() + b.height());
}

struct FarRow {
    const char* name;
    int shape;
    double angle, pivotX;  // the copy turns about (offset + pivotX, offset)
};

Path farShape(int shape, double o) {
    Path p = Path().addOval(QRectF(o - 2e5, o - 1.5e5, 4e5, 3e5));
    if (shape == 1) {
        p.addOval(QRectF(o - 1e5, o - 1e5, 3e5, 3e5));
    } else if (shape == 2) {
        p.addPath(fourCubicCircle(o, o, 6e4));
        p.setFillType(PathFillType::EvenOdd);
    } else if (shape == 3) {
        // An imported circle and an ellipse overlapping it, in one operand.
        p = arcPiecesCircle(o, o, 1.5e5, 4, 0.3, false);
        p.addOval(QRectF(o + 5e4, o - 5e4, 3e5, 1e5));
    }
    return p;
}

const FarRow kFar[] = {
    {"ellipse_turned_about_its_centre", 0, 0.02, 0},
    {"ellipse_turned_about_another_point", 0, 0.3, 3e4},
    {"ellipse_and_circle_turned_a_little", 1, 0.02, 3e4},
    {"ellipse_and_circle_turned_far", 1, 1.2, 0},
    {"ellipse_with_a_hole_turned", 2, 0.3, 0},
    {"ellipse_with_a_hole_turned_a_little", 2, 0.02, 3e4},
    {"arc_circle_and_ellipse_turned_a_little", 3, 0.02, 0},
    {"arc_circle_and_ellipse_turned_far", 3, 1.2, 0},
};

class FarFromTheOrigin : public testing::TestWithParam<FarRow> {};

TEST_P(FarFromTheOrigin, GivesTheAnswersItGivesNearTheOrigin) {
    const FarRow& row = GetParam();
    for (double offset : {0.0, 1e4, 1e6, 1e7}) {
        const Path a = farShape(row.shape, offset);
        const Path b = a.transformed(Matrix4::aboutPivot(Matrix4::rotationZ(float(row.angle)), float(offset + row.pivotX), float(offset)));
        // The facility promises areas within its flattening tolerance (1e-4 of the size) along the
        // outlines, plus the float steps of the coordinates.
        const double step = std::ldexp(1.0, std::ilogb(offset + 4e5) - 23);
        const double slack = 2 * (1e-4 * 4e5 + 2 * step) * (boxPerimeter(a) + boxPerimeter(b));
        for (PathOp op : kOps) {
            SCOPED_TRACE(testing::Message() << "offset " << offset << " op " << int(op));
            const Path r = PathOps::combine(a, b, op);
            Path evenOdd = r;
            evenOdd.setFillType(PathFillType::EvenOdd);
            const double want = scanArea(a, b, op, 3000);
            EXPECT_NEAR(std::fabs(shoelace(r)), want, slack);
            EXPECT_NEAR(PathOps::area(evenOdd), want, slack);
            EXPECT_EQ(outlineFaults(r, 1024), "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PathOps, FarFromTheOrigin, testing::ValuesIn(kFar),
                         [](const testing::TestParamInfo<FarRow>& info) { return std::string(info.param.name); });

struct HoleRow {
    const char* name;
    int pieces;
    double start;
};

const HoleRow kHoles[] = {
    {"two_arcs_from_the_right", 2, 0.0},  {"two_arcs_from_an_odd_angle", 2, 1.0},
    {"three_arcs_from_the_right", 3, 0.0}, {"three_arcs_from_below", 3, std::numbers::pi / 2},
    {"four_arcs_from_the_right", 4, 0.0},  {"four_arcs_from_an_odd_angle", 4, 2.5},
    {"eight_arcs_from_the_right", 8, 0.0}, {"eight_arcs_from_an_odd_angle", 8, 1.0},
};

class RedrawnHole : public testing::TestWithParam<HoleRow> {};

// A ring whose hole is a circle in arcs, against a disk of that circle in three arcs from
// another start: the disk is exactly the hole, whichever way either runs.
TEST_P(RedrawnHole, IsTheHoleItself) {
    const HoleRow& row = GetParam();
    const double outer = 2500 * std::numbers::pi, hole = 400 * std::numbers::pi;
    for (bool holeClockwise : {false, true})
        for (bool diskClockwise : {false, true}) {
            Path ring = Path().addOval(QRectF(0, 0, 100, 100));
            ring.addPath(arcPiecesCircle(50, 50, 20, row.pieces, row.start, holeClockwise));
            ring.setFillType(PathFillType::EvenOdd);
            const Path disk = arcPiecesCircle(50, 50, 20, 3, row.start + 0.7, diskClockwise);
            const struct {
                PathOp op;
                double area;
            } expected[] = {{PathOp::Intersect, 0},
                            {PathOp::Union, outer},
                            {PathOp::Xor, outer},
                            {PathOp::Difference, outer - hole},
                            {PathOp::ReverseDifference, hole}};
            for (const auto& e : expected) {
                SCOPED_TRACE(testing::Message() << "hole clockwise " << holeClockwise << " disk clockwise " << diskClockwise
                                                << " op " << int(e.op));
                const Path r = PathOps::combine(ring, disk, e.op);
                // Arcs are conics: exact circles, so the areas are those of true circles.
                EXPECT_NEAR(checkedArea(r), e.area, 1e-6 * 1e4);
                EXPECT_LE(r.contourCount(), 2);
                EXPECT_EQ(outlineFaults(r, 1024), "");
            }
        }
}

INSTANTIATE_TEST_SUITE_P(PathOps, RedrawnHole, testing::ValuesIn(kHoles),
                         [](const testing::TestParamInfo<HoleRow>& info) { return std::string(info.param.name); });

struct ScaleRow {
    const char* name;
    const char* a;
    const char* b;
};

const ScaleRow kScalePairs[] = {
    // The second's last cubic has its two control points in one place.
    {"cubic_with_coincident_controls", "M1 2.5L3 3C1.66666667 7.66666667 0.666666667 7.5 0 2.5Z",
     "M4 10C4 1 3 3 -1 2.5C0 0 0 0 0 1Z"},
    {"quadratic_and_cubics_with_controls_on_their_ends", "M3 15Q3 9 1 0C10 14 10 14 5 12C9 15 9 15 3 15Z",
     "M7 10L10 15C7 13 7 13 8 9C4 2 7 5 7 5C13 6 7 10 7 10Z"},
    // A corner of the second, between curves with controls on their ends, lies on a line of the first:
    // the pieces of the answer touch there.
    {"corner_on_a_line", "M13 15L5 5C10 7 10 7 10 12Q14 4 5 14Q9 7 13 15Z", "M10 4C2 12 9 10 2 6C12 8 9 10 9 10C9 10 10 0 10 4Z"},
};

class AtEveryScale : public testing::TestWithParam<ScaleRow> {};

// Each pair scaled to sizes from under a ten-thousandth to a million units across, at the origin
// and moved to 2^20: every operation under both fill rules gives the scanline area to the
// facility's tolerance (1e-4 of the size along the outlines, plus half a float step of the largest
// coordinate along the outlines that moving new points to float may shift), and no answer's
// outlines cross.
TEST_P(AtEveryScale, GivesTheScanlineArea) {
    const ScaleRow& row = GetParam();
    const Path a0 = PathSvg::fromPathData(QString::fromLatin1(row.a)), b0 = PathSvg::fromPathData(QString::fromLatin1(row.b));
    const QRectF box0 = a0.controlBounds().united(b0.controlBounds());
    for (double across : {7e-5, 1e-3, 1e-2, 1.0, 10.0, 1e2, 1e4, 1e6})
        for (double offset : {0.0, double(1 << 20)})
            for (PathFillType fill : {PathFillType::NonZero, PathFillType::EvenOdd}) {
                const double k = across / std::max(box0.width(), box0.height());
                const Matrix4 m = Matrix4::translation(offset, offset) * Matrix4::scaling(k, k);
                Path a = a0.transformed(m), b = b0.transformed(m);
                a.setFillType(fill);
                b.setFillType(fill);
                const QRectF box = a.controlBounds().united(b.controlBounds());
                const double size = std::max(box.width(), box.height());
                const double far = std::max({std::fabs(box.left()), std::fabs(box.right()), std::fabs(box.top()), std::fabs(box.bottom())});
                const double step = std::ldexp(1.0, std::ilogb(std::max(far, 1e-30)) - 23);
                const double outlines = newOutlineLength(a, Path(), Path()) + newOutlineLength(b, Path(), Path());
                for (PathOp op : kOps) {
                    SCOPED_TRACE(testing::Message() << across << " across, offset " << offset << ", fill " << int(fill) << ", op "
                                                    << int(op));
                    const Path r = PathOps::combine(a, b, op);
                    const double slack = 1e-4 * size * outlines + 0.75 * step * (outlines + newOutlineLength(r, a, b));
                    EXPECT_NEAR(std::fabs(shoelace(r)), scanArea(a, b, op), slack) << PathSvg::toPathData(r).toStdString();
                    const std::string faults = outlineFaults(r, 1024);
                    // Self-touches may come with the operands' own curves (controls on their ends); crossings not.
                    EXPECT_TRUE(faults.empty() || faults.rfind("0 crossings", 0) == 0) << faults;
                }
            }
}

INSTANTIATE_TEST_SUITE_P(PathOps, AtEveryScale, testing::ValuesIn(kScalePairs),
                         [](const testing::TestParamInfo<ScaleRow>& info) { return std::string(info.param.name); });

}  // namespace
