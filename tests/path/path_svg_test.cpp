/*
 * Checks SVG path text in both directions: PathSvg::toPathData writes a Path as text and
 * PathSvg::fromPathData parses text into a Path. The tables run under SCOPED_TRACE, so a failure
 * names its row. Arcs are judged by tight bounds and conic count, written conics by distance,
 * bounds or area, since their text is an approximation. Where a test passes ok to the reader, it
 * first sets it to the opposite of the expected result, so a reader that leaves it alone fails.
 */
#include "platform/path/path_measure.h"
#include "platform/path/path_ops.h"
#include "platform/path/path_svg.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The size check comes first because the loop indexes both lists. ASSERT_EQ leaves just this
// helper, so the calling test goes on with its next row.
void expectPoints(const Path& p, const std::vector<PathPoint>& pts, double eps = 1e-4) {
    ASSERT_EQ(p.points().size(), pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_NEAR(p.points()[i].x, pts[i].x, eps) << i;
        EXPECT_NEAR(p.points()[i].y, pts[i].y, eps) << i;
    }
}

TEST(PathSvg, Writer) {
    struct Row {
        const char* name;
        Path path;
        const char* expected;
    };
    // The rect row gets its far corner from 1 + 3 = 4 and 2 + 4 = 6 and leaves the fourth edge to
    // Z. In the last row the default options write a cubic, whose handles lie two thirds of the
    // way from the ends to the control point: 2/3 * 5 = 3.33 and 2/3 * 10 = 6.67.
    const std::vector<Row> rows = {
        {"empty", Path(), ""},
        {"rect", Path().addRect(QRectF(1, 2, 3, 4)), "M1 2L4 2L4 6L1 6Z"},
        {"shortest float form", Path().moveTo(0.1f, -2.5f).lineTo(1e-7f, 123456.79f), "M0.1 -2.5L1e-07 123456.79"},
        {"negative zero", Path().moveTo(-0.0f, 0), "M0 0"},
        {"quad and cubic", Path().moveTo(0, 0).quadTo(1, 2, 3, 4).cubicTo(5, 6, 7, 8, 9, 10), "M0 0Q1 2 3 4C5 6 7 8 9 10"},
        {"conic of weight 1 is one quad", Path().moveTo(0, 0).conicTo(5, 10, 10, 0, 1.0f), "M0 0C3.3333333 6.6666665 6.6666665 6.6666665 10 0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(PathSvg::toPathData(r.path).toStdString(), r.expected);
    }
    // A conic of weight 1 is a plain quadratic curve, so with Quads its control point 5 10 comes
    // out unchanged.
    SvgPathWriteOptions quads;
    quads.conicAs = SvgPathWriteOptions::ConicAs::Quads;
    EXPECT_EQ(PathSvg::toPathData(Path().moveTo(0, 0).conicTo(5, 10, 10, 0, 1.0f), quads), "M0 0Q5 10 10 0");
}

TEST(PathSvg, ConicsStayWithinTheStatedTolerance) {
    Path circle;
    // Centring the circle on the origin makes hypot(x, y) - 100 the radial error of a sampled
    // point.
    circle.addOval(QRectF(-100, -100, 200, 200));
    for (auto conicAs : {SvgPathWriteOptions::ConicAs::Quads, SvgPathWriteOptions::ConicAs::Cubics}) {
        for (double tol : {0.5, 0.01}) {
            SCOPED_TRACE(testing::Message() << int(conicAs) << " tol " << tol);
            SvgPathWriteOptions o;
            o.conicAs = conicAs;
            o.conicTolerance = tol;
            bool ok = false;
            const Path back = PathSvg::fromPathData(PathSvg::toPathData(circle, o), &ok);
            ASSERT_TRUE(ok);
            // Every point along the written curves lies on the circle within the tolerance.
            const ContourMeasure c = PathMeasure(back).contours()[0];
            double worst = 0;
            // The step is 1/500 of the length, about 1.26 units on a circumference of 628, so
            // samples also fall between the joints, where an approximation strays from the circle.
            for (double d = 0; d < c.length(); d += c.length() / 500) {
                PathPoint pos;
                c.getPosTan(d, &pos, nullptr);
                worst = std::max(worst, std::fabs(std::hypot(double(pos.x), double(pos.y)) - 100.0));
            }
            EXPECT_LE(worst, tol + 1e-3);
            EXPECT_EQ(back.verbs().back(), PathVerb::Close);
        }
    }
}

TEST(PathSvg, Reader) {
    using V = PathVerb;
    // points is one flat list over the verbs: a Move or Line adds one point, a Quad two, a Cubic
    // three and a Close none.
    struct Row {
        const char* name;
        const char* d;
        std::vector<PathVerb> verbs;
        std::vector<PathPoint> points;
    };
    // In the compact row a second dot or a minus sign starts a new number, so 1.5.5 reads as 1.5
    // and 0.5. The smooth rows mirror the last handle through the current point: (10, 10) about
    // (10, 0) gives (10, -10). Without a cubic before it, S takes the current point as its first
    // handle.
    const std::vector<Row> rows = {
        {"absolute", "M10 20 L30 40 Z", {V::Move, V::Line, V::Close}, {{10, 20}, {30, 40}}},
        {"relative", "m10 20 l5 5 l-5 0 z", {V::Move, V::Line, V::Line, V::Close}, {{10, 20}, {15, 25}, {10, 25}}},
        {"implicit lines after move", "M0 0 10 0 10 10", {V::Move, V::Line, V::Line}, {{0, 0}, {10, 0}, {10, 10}}},
        {"implicit relative lines", "m1 1 1 0 0 1", {V::Move, V::Line, V::Line}, {{1, 1}, {2, 1}, {2, 2}}},
        {"H and V", "M1 1H5V7h-2v-1", {V::Move, V::Line, V::Line, V::Line, V::Line}, {{1, 1}, {5, 1}, {5, 7}, {3, 7}, {3, 6}}},
        {"compact numbers", "M1.5.5L-1-2e1", {V::Move, V::Line}, {{1.5f, 0.5f}, {-1, -20}}},
        {"commas and newlines", "M 1,2\n\tL3 , 4", {V::Move, V::Line}, {{1, 2}, {3, 4}}},
        {"smooth cubic reflects", "M0 0C0 10 10 10 10 0S20 -10 20 0", {V::Move, V::Cubic, V::Cubic},
         {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {10, -10}, {20, -10}, {20, 0}}},
        {"smooth cubic without a cubic before", "M0 0S5 5 10 0", {V::Move, V::Cubic}, {{0, 0}, {0, 0}, {5, 5}, {10, 0}}},
        {"smooth quad reflects", "M0 0Q5 10 10 0T20 0", {V::Move, V::Quad, V::Quad}, {{0, 0}, {5, 10}, {10, 0}, {15, -10}, {20, 0}}},
        {"relative smooth quad", "M0 0q5 10 10 0t10 0", {V::Move, V::Quad, V::Quad}, {{0, 0}, {5, 10}, {10, 0}, {15, -10}, {20, 0}}},
        {"relative move after close starts at the subpath start", "M10 10l5 0zm1 1l1 0",
         {V::Move, V::Line, V::Close, V::Move, V::Line}, {{10, 10}, {15, 10}, {11, 11}, {12, 11}}},
        {"line after close starts at the subpath start", "M10 10L20 10ZL10 20", {V::Move, V::Line, V::Close, V::Move, V::Line},
         {{10, 10}, {20, 10}, {10, 10}, {10, 20}}},
        {"arc with zero radius is a line", "M0 0A0 5 0 0 1 10 0", {V::Move, V::Line}, {{0, 0}, {10, 0}}},
        {"arc to the same point draws nothing", "M0 0A5 5 0 0 1 0 0", {V::Move}, {{0, 0}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        bool ok = false;
        const Path p = PathSvg::fromPathData(QString::fromLatin1(r.d), &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(p.verbs(), r.verbs);
        expectPoints(p, r.points);
    }
}

TEST(PathSvg, Arcs) {
    struct Row {
        const char* name;
        const char* d;
        QRectF tight;
        int conics;
    };
    // Expected conics follow the angle, one per quarter turn: 90 degrees give 1, 270 give 3.
    // Radius 1 cannot span a chord of 10, so it grows to 5. The ellipse turned by 90 degrees
    // reaches 5 sideways but needs 10, so both radii double and its top lies at -20. In the
    // compact row 0010 splits into the flags 0 and 0 and the x value 10.
    const std::vector<Row> rows = {
        // Sweep flag 1 turns the positive way, which is through the top when y points down.
        {"half circle, sweep 1", "M0 0A5 5 0 0 1 10 0", QRectF(0, -5, 10, 5), 2},
        {"half circle, sweep 0", "M0 0A5 5 0 0 0 10 0", QRectF(0, 0, 10, 5), 2},
        {"compact flags, relative", "M0 0a5 5 0 0010 0", QRectF(0, 0, 10, 5), 2},
        {"small arc of a big circle", "M0 0A10 10 0 0 1 10 10", QRectF(0, 0, 10, 10), 1},
        {"large arc of a big circle", "M0 0A10 10 0 1 1 10 10", QRectF(0, -10, 20, 20), 3},
        {"radii too small are scaled up", "M0 0A1 1 0 0 1 10 0", QRectF(0, -5, 10, 5), 2},
        {"rotated ellipse", "M-10 0A10 5 90 0 1 10 0", QRectF(-10, -20, 20, 20), 2},
        {"full circle from two arcs", "M-5 0A5 5 0 1 1 5 0A5 5 0 1 1 -5 0Z", QRectF(-5, -5, 10, 10), 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        bool ok = false;
        const Path p = PathSvg::fromPathData(QString::fromLatin1(r.d), &ok);
        EXPECT_TRUE(ok);
        const QRectF b = p.tightBounds();
        EXPECT_NEAR(b.left(), r.tight.left(), 1e-3);
        EXPECT_NEAR(b.top(), r.tight.top(), 1e-3);
        EXPECT_NEAR(b.right(), r.tight.right(), 1e-3);
        EXPECT_NEAR(b.bottom(), r.tight.bottom(), 1e-3);
        EXPECT_EQ(std::count(p.verbs().begin(), p.verbs().end(), PathVerb::Conic), r.conics);
    }
    // Arcs are exact: the full circle's area is pi r^2.
    const Path circle = PathSvg::fromPathData(u"M-5 0A5 5 0 1 1 5 0A5 5 0 1 1 -5 0Z");
    EXPECT_NEAR(PathOps::area(circle), 3.14159265 * 25, 0.01);
}

TEST(PathSvg, MalformedDataKeepsWhatCameBefore) {
    struct Row {
        const char* name;
        const char* d;
        std::vector<PathVerb> verbs;
    };
    using V = PathVerb;
    // A failing command adds nothing, while the ones before it stay: L5 lacks its y, so Move and
    // the first Line remain. 1e999 is too large even for a double; 1e303 fits a double but not a
    // float, whose limit is about 3.4e38.
    const std::vector<Row> rows = {
        {"missing coordinate", "M0 0L10 0L5", {V::Move, V::Line}},
        {"unknown command", "M0 0L10 0X5 5", {V::Move, V::Line}},
        {"no move first", "L10 10", {}},
        {"bad arc flag", "M0 0A5 5 0 2 1 10 0", {V::Move}},
        {"number after close", "M0 0L1 1Z 5 5", {V::Move, V::Line, V::Close}},
        {"overflowing number", "M0 0L1e999 0", {V::Move}},
        // Arcs whose conversion has no finite float form.
        {"arc to a point far beyond floats", "M0 0L1 1A5 5 0 0 1 1e303 1e303", {V::Move, V::Line}},
        {"arc with radii far beyond floats", "M0 0L1 1A1e303 1e303 0 0 1 10 0", {V::Move, V::Line}},
        {"move to a point far beyond floats", "M0 0L1 1M1e303 0L2 2", {V::Move, V::Line}},
        {"line to a point far beyond floats", "M0 0L1 1L-1e303 0", {V::Move, V::Line}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        bool ok = true;
        const Path p = PathSvg::fromPathData(QString::fromLatin1(r.d), &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(p.verbs(), r.verbs);
        EXPECT_TRUE(p.isFinite());
    }
    // Blank text is valid and gives an empty path. The row that starts with L also ends up empty
    // but reports failure, so ok is what tells the two apart.
    bool ok = false;
    EXPECT_TRUE(PathSvg::fromPathData(u"  ", &ok).isEmpty());
    EXPECT_TRUE(ok);
}

TEST(PathSvg, WriteThenReadKeepsTheGeometry) {
    Path p;
    // Values such as 0.1 have no exact binary form, so the floats come back equal only if the
    // writer prints enough digits.
    p.moveTo(0.1f, 0.2f).lineTo(10.3f, -4.7f).quadTo(3.14159f, 2.71828f, 1e-3f, 12345.678f);
    p.cubicTo(-1, -2, -3.5f, 4.25f, 7, 7).close();
    p.addRect(QRectF(100, 100, 0.3, 0.7));
    bool ok = false;
    // Without conics the text reads back to the very same floats.
    EXPECT_EQ(PathSvg::fromPathData(PathSvg::toPathData(p), &ok), p);
    EXPECT_TRUE(ok);

    Path curved;
    // Both shapes contain conics, which the default options write as cubics. The verbs therefore
    // differ after reading, and just the geometry can be compared.
    curved.addRRect(QRectF(0, 0, 50, 30), 8, 6).addOval(QRectF(60, 0, 40, 20));
    const Path back = PathSvg::fromPathData(PathSvg::toPathData(curved));
    const QRectF a = curved.tightBounds(), b = back.tightBounds();
    EXPECT_NEAR(a.left(), b.left(), 0.01);
    EXPECT_NEAR(a.right(), b.right(), 0.01);
    EXPECT_NEAR(a.top(), b.top(), 0.01);
    EXPECT_NEAR(a.bottom(), b.bottom(), 0.01);
    EXPECT_NEAR(PathOps::area(back), PathOps::area(curved), 0.5);  // both flattened for the area
    EXPECT_EQ(back.contourCount(), 2);
}

}  // namespace
