// The polygon and curve fitting through its stage hook: corners and curves from smoothing, hole
// reversal, joins kept and refused.
#include <gtest/gtest.h>

#include <cmath>

#include "tracer_fixtures.h"

using namespace PotraceStages;
using namespace tracertest;

namespace {

// A three-vertex curve; smoothing decides segment 1, the one around the middle vertex.
_Curve threeVertices(_DPoint a, _DPoint b, _DPoint c) {
    // Checks the fitting one stage at a time, either by stopping runPath at a given Stage or by
    // calling smooth, optiCurve and optiPenalty directly. Smoothing and joining start from
    // vertices set by hand, the other tests mostly from decomposed pictures. Results build up in
    // the path: polygon indices in po, then the curve's vertices, then its tags, alphas and
    // control points. Segment i owns c[3i] to c[3i+2], the last being its end point. The joining
    // tests keep the order smooth, prepareOpti, optiPenalty, as each works on what the one before
    // left in the curve.
    _Curve curve;
    curve.resize(3);
    curve.vertex = {a, b, c};
    _ProcessPath::smooth(curve);
    return curve;
}

// The expected alphas here fit (1 - 1/dd) / 0.75: dd 4 gives exactly 1, the value at which a curve
// turns into a corner.
TEST(Smoothing, CornerExactlyAtDdFourAndCurveJustBelow) {
    // Neighbours (0,0) and (4,0): dd is the middle vertex's height.
    const _Curve atFour = threeVertices({0, 0}, {2, 4}, {4, 0});
    EXPECT_EQ(atFour.tag[1], Tag::corner);
    EXPECT_EQ(atFour.alpha[1], 1.0);
    // On a corner, c[4] is the vertex itself and c[5] the middle of the edge to the next vertex,
    // (2,4) to (4,0), hence (3,2).
    EXPECT_EQ(atFour.c[4], (_DPoint{2, 4}));
    EXPECT_EQ(atFour.c[5], (_DPoint{3, 2}));

    const _Curve below = threeVertices({0, 0}, {2, 4 - 1e-9}, {4, 0});
    EXPECT_EQ(below.tag[1], Tag::curve);
    EXPECT_LT(below.alpha[1], 1.0);
    EXPECT_GT(below.alpha[1], 0.999);
}

TEST(Smoothing, CollinearVertexIsACurveWithAlphaRaisedTo055) {
    const _Curve c = threeVertices({0, 0}, {2, 0}, {4, 0});
    EXPECT_EQ(c.tag[1], Tag::curve);
    EXPECT_EQ(c.alpha[1], 0.55);
    // The factor is 0.5 + 0.55 / 2 = 0.775, which puts the control points at x = 1.55 and x =
    // 2.45, either side of the vertex.
    EXPECT_EQ(c.c[3], interval(0.775, {0, 0}, {2, 0}));
    EXPECT_EQ(c.c[4], interval(0.775, {4, 0}, {2, 0}));
}

// With both neighbours at one point there is no line to measure dd from. The alpha of 4/3 is what
// (1 - 1/dd) / 0.75 approaches as dd grows without limit.
TEST(Smoothing, CoincidingNeighboursMakeACornerWithAlphaFourThirds) {
    const _Curve c = threeVertices({1, 1}, {3, 2}, {1, 1});
    EXPECT_EQ(c.tag[1], Tag::corner);
    EXPECT_EQ(c.alpha[1], 4 / 3.0);
}

TEST(Fitting, TwoByTwoBlockIsFourCurvesOnTheCorners) {
    _Path p = decompose(art({"##", "##"})).at(0);
    _ProcessPath().runPath(p, Stage::smooth);
    // These are indices into the eight grid points; every second one is a corner of the block.
    EXPECT_EQ(p.po, (std::vector<int>{0, 2, 4, 6}));
    EXPECT_EQ(p.curve.vertex, (std::vector<_DPoint>{{0, 0}, {0, 2}, {2, 2}, {2, 0}}));
    // A square of side s has dd s / 2 at its vertices, so here dd is 1, the formula gives alpha 0,
    // and the lower bound of 0.55 applies.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.curve.tag[size_t(i)], Tag::curve);
        EXPECT_EQ(p.curve.alpha[size_t(i)], 0.55);
    }
}

TEST(Fitting, GivenPointsFitLikeTheDecomposedPath) {
    _Path given = _Path::fromPoints({{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {1, 0}}, '+');
    EXPECT_EQ(given.area, 4);
    EXPECT_EQ(given.maxX, 2);
    _Path decomposed = decompose(art({"##", "##"})).at(0);
    // One _ProcessPath fits both paths, so the second result must not depend on anything the first
    // left behind.
    _ProcessPath pp;
    pp.runPath(given);
    pp.runPath(decomposed);
    EXPECT_EQ(given.curve.c, decomposed.curve.c);
    EXPECT_EQ(given.curve.tag, decomposed.curve.tag);
}

// Paths where no join is accepted: the square's parallel edges, and corners everywhere.
TEST(Fitting, WithoutJoinsTheCurveIsTheSmoothedOneShiftedByOne) {
    const QStringList shapes[] = {{"##", "##"}, {"########", "########", "########", "########"}};
    for (const QStringList& rows : shapes) {
        _Path smoothed = decompose(art(rows)).at(0);
        _ProcessPath().runPath(smoothed, Stage::smooth);
        _Path final = smoothed;
        _ProcessPath().optiCurve(final);
        const int m = smoothed.curve.n;
        // An unchanged count shows that nothing was joined, and keeps the indexing below in range.
        ASSERT_EQ(final.curve.n, m);
        for (int i = 0; i < m; ++i) {
            // The final curve starts at smoothed segment 1 and wraps: with four segments, final 3
            // is smoothed 0.
            const int s = (i + 1) % m;
            EXPECT_EQ(final.curve.tag[size_t(i)], smoothed.curve.tag[size_t(s)]);
            EXPECT_EQ(final.curve.vertex[size_t(i)], smoothed.curve.vertex[size_t(s)]);
            EXPECT_EQ(final.curve.alpha[size_t(i)], smoothed.curve.alpha[size_t(s)]);
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(final.curve.c[size_t(3 * i + k)], smoothed.curve.c[size_t(3 * s + k)]);
        }
    }
}

TEST(Fitting, AHolesVerticesAreReversedBeforeSmoothing) {
    // An L-shaped boundary traced as an outline and as a hole: same vertices, opposite order, and
    // smoothing sees the reversed order.
    _Path outline = decompose(art({"###...", "###...", "######", "######"})).at(0);
    // Only the sign differs between the copies, so any difference in the vertices comes from the
    // reversal.
    _Path hole = outline;
    hole.sign = '-';
    _ProcessPath pp;
    pp.runPath(outline, Stage::vertices);
    pp.runPath(hole, Stage::reversal);
    const int m = outline.curve.n;
    ASSERT_EQ(hole.curve.n, m);
    for (int i = 0; i < m; ++i) EXPECT_EQ(hole.curve.vertex[size_t(i)], outline.curve.vertex[size_t(m - 1 - i)]);

    _Path smoothedHole = outline;
    smoothedHole.sign = '-';
    pp.runPath(smoothedHole, Stage::smooth);
    // Smoothing the reversed vertices directly must equal a run stopped at Stage::smooth, so the
    // reversal has to come first and nothing else may alter the curve in between.
    _Curve byHand = hole.curve;
    _ProcessPath::smooth(byHand);
    EXPECT_EQ(smoothedHole.curve.c, byHand.c);
    EXPECT_EQ(smoothedHole.curve.tag, byHand.tag);
}

TEST(Fitting, AGentleArcIsJoinedIntoFewerSegments) {
    QStringList rows;
    const int r = 20;
    // A disc of radius 20 centred on (21,21), tested at pixel centres; the 42 x 42 picture leaves
    // a white margin one pixel wide.
    for (int y = 0; y < 2 * r + 2; ++y) {
        QString row;
        for (int x = 0; x < 2 * r + 2; ++x)
            row += (std::hypot(x + 0.5 - r - 1, y + 0.5 - r - 1) < r) ? u'#' : u'.';
        rows << row;
    }
    _Path p = decompose(art(rows)).at(0);
    _ProcessPath pp;
    pp.runPath(p, Stage::smooth);
    // Read before optiCurve, which replaces p's curve with the joined one.
    const int smoothed = p.curve.n;
    pp.optiCurve(p);
    EXPECT_LE(p.curve.n, smoothed / 2);
    for (Tag t : p.curve.tag) EXPECT_EQ(t, Tag::curve);
}

TEST(Joining, AnAreaRatioAbove12GivesNoAlphaAndRejectsTheJoin) {
    // Raising the end point between the two joined segments enlarges the area under them against
    // the tangent triangle: a ratio of about 1.15 still gives an alpha, above 1.2 none.
    const auto tryJoin = [](double raise, _Opti& o) {
        _Curve c;
        c.resize(5);
        c.vertex = {{0, 0}, {4, 3.75}, {8, 2}, {12, 0}, {6, -10}};
        _ProcessPath::smooth(c);
        // c[5] ends segment 1 and starts segment 2, the two being joined. It moves after
        // smoothing, which would overwrite it, and before prepareOpti, so that the prepared data
        // includes the change.
        c.c[5].y += raise;
        _ProcessPath pp;
        pp.prepareOpti(c);
        return pp.optiPenalty(c, 0, 2, o);
    };
    _Opti o;
    EXPECT_TRUE(tryJoin(0, o));
    EXPECT_GT(o.alpha, 0.9);
    // The return value is ignored because only the alpha matters here; the join may still be
    // refused on other grounds.
    tryJoin(1.0, o);
    EXPECT_FALSE(std::isnan(o.alpha));
    EXPECT_FALSE(tryJoin(1.5, o));
    // The same _Opti held a number after the previous call, so NaN here shows that a rejection
    // overwrites the old alpha.
    EXPECT_TRUE(std::isnan(o.alpha));
}

TEST(Joining, NoJoinAcrossACorner) {
    _Curve c;
    c.resize(5);
    c.vertex = {{0, 0}, {4, 3.75}, {8, 2}, {12, 0}, {6, -10}};
    _ProcessPath::smooth(c);
    _Opti o;
    // The same vertices are accepted as a join in the test above, so the refusal comes from this
    // tag alone. It is set before prepareOpti so that both steps see the corner.
    c.tag[2] = Tag::corner;
    _ProcessPath pp;
    pp.prepareOpti(c);
    EXPECT_FALSE(pp.optiPenalty(c, 0, 2, o));
}

}  // namespace
