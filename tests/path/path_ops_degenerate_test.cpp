// Booleans whose second operand has degenerate segments, as drawing exports write them: curves that
// are straight lines, segments of no length, repeated points. Every operation under both fill rules
// and with every engine runs to an answer; the checked engines' areas agree with a scanline
// integration of the operands.
#include "support/boolean_checks.h"
#include "platform/path/path_ops.h"
#include "platform/path/path_svg.h"

#include <cctype>
#include <gtest/gtest.h>
#include <string>

using namespace boolean_checks;

namespace {

struct DegenerateRow {
    const char* name;
    const char* data;  // SVG path data of the second operand
};

// Each a figure of some area with one degenerate part, placed to overlap the first operands.
const DegenerateRow kDegenerate[] = {
    {"quad written as a line, control on its start", "M3 1 T0 0"},
    {"quad with its control on its start", "M0 0 Q0 0 40 0 L20 30 Z"},
    {"quad with its control on its end", "M0 0 Q40 0 40 0 L20 30 Z"},
    {"quad with its control mid-chord", "M0 0 Q20 0 40 0 L20 30 Z"},
    {"quad with its control on the chord past the end", "M0 0 Q60 0 40 0 L20 30 Z"},
    {"quad with its control on a slanted chord", "M0 0 Q10 3 30 9 L0 30 Z"},
    {"cubic with its controls on its ends", "M0 0 C0 0 40 0 40 0 L20 30 Z"},
    {"cubic with its controls on the chord", "M0 0 C10 0 30 0 40 0 L20 30 Z"},
    {"cubic running back and forth along its chord", "M0 0 C60 0 -20 0 40 0 L20 30 Z"},
    {"cubic with its first control on its start", "M0 0 C0 0 30 20 40 0 L20 30 Z"},
    {"cubic with its last control on its end", "M0 0 C10 20 40 0 40 0 L20 30 Z"},
    {"smooth cubic after a move", "m0 2 S50 0 1 0 0 1 0 -80"},
    {"cubic collapsed to a point", "M0 0 C0 0 0 0 0 0 L40 0 L20 30 Z"},
    {"cubic loop back to its start", "M0 0 C40 -30 40 30 0 0 L-20 30 Z"},
    {"arc with its ends on one point", "M0 0 A20 20 0 0 1 0 0 L40 0 L20 30 Z"},
    {"zero-length lines and repeated points", "M0 0 L0 0 L40 0 L40 0 L40 0 L20 30 L20 30 Z"},
    {"lines far shorter than the shape", "M0 0 L1e-6 0 L2e-6 0 L40 0 L20 30 L20 30.000001 Z"},
    {"contour of one point beside a triangle", "M5 5 Z M0 0 L40 0 L20 30 Z"},
    {"line there and back", "M0 0 L40 10 L0 0 Z"},
    {"triangle with a quad spike along an edge", "M0 0 L40 0 Q60 0 40 0 L20 30 Z"},
};

// First operands: the smooth cubics of an imported drawing, a circle, and a shape with lines.
Path firstOperand(int i) {
    switch (i) {
    case 0:
        return PathSvg::fromPathData(u"m0 2 S50 0 1 0 0 1 0 -80");
    case 1:
        return Path().addOval(QRectF(-10, -15, 45, 40));
    default:
        return PathSvg::fromPathData(u"M-5 -5 L30 -5 C45 10 45 20 30 40 L-5 40 Z");
    }
}

class DegenerateSegments : public testing::TestWithParam<DegenerateRow> {};

TEST_P(DegenerateSegments, EveryOperationRunsToAnAnswer) {
    bool ok = false;
    Path b = PathSvg::fromPathData(QString::fromLatin1(GetParam().data), &ok);
    ASSERT_TRUE(ok);
    for (int first = 0; first < 3; ++first) {
        Path a = firstOperand(first);
        for (PathFillType fill : {PathFillType::NonZero, PathFillType::EvenOdd}) {
            a.setFillType(fill);
            b.setFillType(fill);
            for (PathOp op : kOps) {
                SCOPED_TRACE(testing::Message() << "first " << first << " even-odd " << (fill == PathFillType::EvenOdd)
                                                << " op " << int(op));
                const double want = scanArea(a, b, op, 3000);
                const double slack = 2e-4 * boundsArea(a, b) + 1e-3;
                for (PathOps::Engine engine : {PathOps::Engine::Auto, PathOps::Engine::Polygons}) {
                    const Path r = PathOps::combine(a, b, op, engine);
                    ASSERT_TRUE(r.isFinite());
                    EXPECT_NEAR(PathOps::area(r), want, slack) << "engine " << int(engine);
                    EXPECT_EQ(outlineFaults(r), "") << "engine " << int(engine);
                }
                // The curve engine alone answers or declines; either way the process goes on.
                try {
                    const Path r = PathOps::combine(a, b, op, PathOps::Engine::Curves);
                    EXPECT_TRUE(r.isFinite());
                } catch (const PathOpsError&) {
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PathOps, DegenerateSegments, testing::ValuesIn(kDegenerate),
                         [](const testing::TestParamInfo<DegenerateRow>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

}  // namespace
