/*
 * Checks the measuring units, shape names and ruler steps, and the matrices LayerMixin uses to
 * keep boards, selections and new layers within their limits. Most tests run a table of inputs
 * through one static function and compare the result with numbers worked out by hand. Limit
 * functions return a Matrix4 that is inspected directly, whereas the mat moves act on a FakeLayer
 * whose bounding box is read afterwards. Rectangles written with ltrb give left, top, right and
 * bottom; those written with QRectF give left, top, width and height.
 */
#include <gtest/gtest.h>

#include "support/matrix_util.h"
#include "core/graphic/common/layer_mixin.h"
#include "core/graphic/common/nv_shape.h"
#include "core/graphic/common/size_unit.h"
#include "fake_layer.h"
#include "localization/string_ext.h"

namespace {

using testutil::map;

// Compares the four edges rather than position and size. The ASSERT leaves only this helper, not
// the calling test, but it does so before an empty optional is dereferenced.
void expectRect(const std::optional<QRectF>& actual, const QRectF& expected, double eps = 1e-9) {
    ASSERT_TRUE(actual.has_value());
    EXPECT_NEAR(actual->left(), expected.left(), eps);
    EXPECT_NEAR(actual->top(), expected.top(), eps);
    EXPECT_NEAR(actual->right(), expected.right(), eps);
    EXPECT_NEAR(actual->bottom(), expected.bottom(), eps);
}

// ---- SizeUnit ----

TEST(SizeUnitTest, EveryUnitsTable) {
    struct Case {
        SizeUnit unit;
        const char* name;
        double value;
        double cutpad;
        double perInch;
    };
    // The rows follow the order of kValues, which the loop compares index by index. The inch row
    // sets the scale: 150 * 25.4 is 3810 mm and 12 * 25.4 is 304.8 mm, while a pixel counts as a
    // hundredth of an inch.
    const Case cases[] = {
        {SizeUnit::inch, "in", 150, 12, 1},
        {SizeUnit::mm, "mm", 3810, 304.8, 25.4},
        {SizeUnit::cm, "cm", 381, 30.48, 2.54},
        {SizeUnit::px, "px", 15000, 1200, 100},
    };
    // Stops here if a unit is added without a row, since the loop below indexes kValues by the
    // length of this table.
    ASSERT_EQ(SizeUnitExt::kValues.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(SizeUnitExt::kValues[i], c.unit);
        EXPECT_EQ(SizeUnitExt::name(c.unit), c.name);
        EXPECT_EQ(SizeUnitExt::value(c.unit), c.value);
        EXPECT_EQ(SizeUnitExt::cutpadValue(c.unit), c.cutpad);
        EXPECT_EQ(SizeUnitExt::unit(c.unit), 1);
        // 150 inches across the board and a 12-inch mat in every unit.
        EXPECT_NEAR(SizeUnitExt::value(c.unit) / 150, c.perInch, 1e-12) << c.name;
        EXPECT_NEAR(SizeUnitExt::cutpadValue(c.unit) / 12, c.perInch, 1e-12) << c.name;
        EXPECT_EQ(SizeUnitExt::fromName(c.name), c.unit);
    }
    // An unknown, empty or differently cased name falls back to inch instead of failing, so the
    // lookup is case-sensitive.
    EXPECT_EQ(SizeUnitExt::fromName("ft"), SizeUnit::inch);
    EXPECT_EQ(SizeUnitExt::fromName(""), SizeUnit::inch);
    EXPECT_EQ(SizeUnitExt::fromName("MM"), SizeUnit::inch);
}

TEST(SizeUnitTest, UnitNames) {
    // cm and px are shown as they are; inch and mm go through the translated strings, so the test
    // asks for the same keys instead of fixed words.
    EXPECT_EQ(SizeUnitExt::unitName(SizeUnit::cm), "cm");
    EXPECT_EQ(SizeUnitExt::unitName(SizeUnit::px), "px");
    EXPECT_EQ(SizeUnitExt::unitName(SizeUnit::inch), StringExt::localString("INCH"));
    EXPECT_EQ(SizeUnitExt::unitName(SizeUnit::mm), StringExt::localString("MILLIMETER"));
}

TEST(SizeUnitTest, ShapesAndOperations) {
    struct Case {
        NVShape shape;
        const char* file;
        const char* text;
    };
    // rect and rectangle are separate values with separate names but share one file. The line has
    // no file, which the null pointer marks.
    const Case cases[] = {
        {NVShape::hexagon, "assets/svg/hexagon.svg", "NVShape.hexagon"},
        {NVShape::rect, "assets/svg/rect.svg", "NVShape.rect"},
        {NVShape::circle, "assets/svg/circle.svg", "NVShape.circle"},
        {NVShape::star, "assets/svg/shape_star.svg", "NVShape.star"},
        {NVShape::heart, "assets/svg/shape_heart.svg", "NVShape.heart"},
        {NVShape::arch, "assets/svg/shape_arch.svg", "NVShape.arch"},
        {NVShape::banner1, "assets/svg/shape_banner1.svg", "NVShape.banner1"},
        {NVShape::banner2, "assets/svg/shape_banner2.svg", "NVShape.banner2"},
        {NVShape::diamond, "assets/svg/shape_diamond.svg", "NVShape.diamond"},
        {NVShape::oval, "assets/svg/shape_oval.svg", "NVShape.oval"},
        {NVShape::triangle, "assets/svg/shape_triangle.svg", "NVShape.triangle"},
        {NVShape::line, nullptr, "NVShape.line"},
        {NVShape::rectangle, "assets/svg/rect.svg", "NVShape.rectangle"},
        {NVShape::semicircle, "assets/svg/semicircle.svg", "NVShape.semicircle"},
    };
    for (const Case& c : cases) {
        if (c.file)
            EXPECT_EQ(ShapeExt::file(c.shape), QString(c.file));
        else
            EXPECT_FALSE(ShapeExt::file(c.shape).has_value());
        EXPECT_EQ(ShapeExt::toString(c.shape), c.text);
    }
    EXPECT_EQ(toString(NVLayerOperation::group), "NVLayerOperation.group");
    EXPECT_EQ(toString(NVLayerOperation::ungroup), "NVLayerOperation.ungroup");
}

// ---- ruler ----

TEST(RulerTest, StepsByZoom) {
    struct Case {
        double zoom;
        double step;
        double spacing;
    };
    // The board is 150 inches wide and measures 10808 at zoom 1, so this is one inch on screen at
    // that zoom.
    const double inch = 10808.0 / 150;  // 72.0533…
    // The spacing is the step times the zoomed inch. At zoom 0.3 an inch is 21.616, and a step of
    // 2 gives 43.232; at zoom 3 it is 216.16, and a step of 0.25 gives 54.04.
    const Case cases[] = {
        {1, 1, inch}, {0.3, 2, 43.232}, {3, 0.25, 54.04}, {0.5, 2, inch}, {2, 0.5, inch},
        {0.25, 4, inch}, {4, 0.25, inch}, {5, 0.125, inch * 0.625}, {0.26, 2, inch * 0.52},
    };
    for (const Case& c : cases) {
        const QRectF board(-120, 35, 10808 * c.zoom, 10808 * c.zoom);
        const auto r = LayerMixin::computeRuler(board);
        ASSERT_TRUE(r.has_value());
        EXPECT_DOUBLE_EQ(r->rulerStep, c.step) << c.zoom;
        EXPECT_NEAR(r->rulerScreenStep, c.spacing, 1e-9) << c.zoom;
        // The ruler starts at the board's top-left corner, wherever the board has been moved.
        EXPECT_EQ(r->rulerOrigin, QPointF(-120, 35));
        // Over these zooms the spacing stays between half an inch and one inch of the unzoomed
        // board; the slack covers rounding at both ends.
        EXPECT_GE(r->rulerScreenStep, inch / 2 - 1e-9);
        EXPECT_LE(r->rulerScreenStep, inch + 1e-9);
    }
    // A board of zero or negative width has no scale to derive a step from, so no ruler is given.
    EXPECT_FALSE(LayerMixin::computeRuler(QRectF(0, 0, 0, 10)).has_value());
    EXPECT_FALSE(LayerMixin::computeRuler(ltrb(10, 0, 5, 10)).has_value());
}

// ---- limits ----

TEST(LimitTest, TranslateKeepsTheBoardOverTheView) {
    const QRectF view = ltrb(0, 0, 800, 600);
    struct Case {
        QRectF board;
        std::optional<QRectF> limit;
        QPointF t;
    };
    // A gap between board and view is closed by moving the board. A left edge at 20 needs -20, and
    // a right edge at 700 needs +100 to reach 800. Without a limit only the left and top edges are
    // brought to 0.
    const Case cases[] = {
        {ltrb(-100, -50, 5000, 6000), view, {0, 0}},
        {ltrb(20, 0, 5000, 6000), view, {-20, 0}},
        {ltrb(-4500, 0, 700, 6000), view, {100, 0}},
        {ltrb(0, 30, 5000, 6000), view, {0, -30}},
        {ltrb(0, -5900, 5000, 500), view, {0, 100}},
        {ltrb(50, 60, 700, 500), view, {100, 100}},  // right and bottom win over left and top
        {ltrb(50, 60, 700, 500), std::nullopt, {-50, -60}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayerMixin::detectionLimitTranslate(c.board, c.limit), Matrix4::translation(c.t.x(), c.t.y()));
}

TEST(LimitTest, ScaleKeepsTheBoardWidthInRange) {
    // The board's normal width and both ends of the default range, 50 and 54040, are left alone,
    // so the bounds are inclusive.
    EXPECT_TRUE(LayerMixin::detectionLimitScale(QRectF(0, 0, 10808, 10808)).isIdentity());
    EXPECT_TRUE(LayerMixin::detectionLimitScale(QRectF(0, 0, 50, 50)).isIdentity());
    EXPECT_TRUE(LayerMixin::detectionLimitScale(QRectF(0, 0, 54040, 54040)).isIdentity());

    // 50 / 40 is 1.25: a board that is too small grows just to the minimum.
    const Matrix4 grow = LayerMixin::detectionLimitScale(QRectF(0, 0, 40, 40), 50);
    EXPECT_DOUBLE_EQ(grow[0], 1.25);
    EXPECT_DOUBLE_EQ(grow[5], 1.25);

    const Matrix4 shrink = LayerMixin::detectionLimitScale(QRectF(0, 0, 60000, 60000));
    EXPECT_DOUBLE_EQ(shrink[0], 54040.0 / 60000);
    EXPECT_DOUBLE_EQ(shrink[5], 54040.0 / 60000);

    // The trackpad's minimum of 2702 (a zoom of 0.25); the ratio is kept.
    const Matrix4 pad = LayerMixin::detectionLimitScale(QRectF(0, 0, 2000, 1000), 2702);
    // 2702 / 2000 is 1.351. The width alone decides, and the height of 1000 takes the same factor.
    EXPECT_DOUBLE_EQ(pad[0], 1.351);
    EXPECT_DOUBLE_EQ(pad[5], 1.351);
    // Elements 12 and 13 hold the translation. The matrix scales about the origin and does not
    // move the board back.
    EXPECT_EQ(pad[12], 0);
    EXPECT_EQ(pad[13], 0);
}

TEST(LimitTest, OutputBoardMovesVertically) {
    struct Case {
        QRectF mat;
        std::optional<QSizeF> view;
        double ty;
    };
    // A top below 0 is pulled up by its full distance. Otherwise the bottom counts: the mat at -1
    // ends at 499, one short of its width of 500, and moves by 1, while a gap of 0.5 is ignored.
    // With the view, the bottom of 900 is brought to 940, hence 40.
    const Case cases[] = {
        {QRectF(10, 35.2, 500, 500), std::nullopt, -35.2},
        {QRectF(10, -0.5, 500, 500), std::nullopt, 0},
        {QRectF(10, -1, 500, 500), std::nullopt, 1},
        {QRectF(10, -100, 400, 1000), QSizeF(1200, 940), 40},   // q = 3: bottom pulled to the view
        {QRectF(10, 20, 400, 1000), QSizeF(1200, 940), -20},
        {QRectF(10, -100, 400, 1000), std::nullopt, 0},         // limit = the mat's width
        {QRectF(10, -800, 400, 1000), std::nullopt, 200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayerMixin::detectionLimitTranslateForCutmatLayout(c.mat, c.view), Matrix4::translation(0, c.ty))
            << c.mat.top();
}

TEST(LimitTest, PaintBoundPullsTheSelectionInside) {
    const QRectF bound = ltrb(0, 0, 800, 600);
    struct Case {
        std::optional<QRectF> sel;
        std::optional<QRectF> bound;
        bool both;
        QPointF t;
    };
    // Without the flag only the left and top edges are tested, so a selection reaching 900 stays
    // put. With it, the right edge is brought back to 800 by -100. A missing selection or bound
    // gives no movement.
    const Case cases[] = {
        {ltrb(-15, 10, 85, 110), bound, false, {15, 0}},
        {ltrb(10, -20, 85, 110), bound, false, {0, 20}},
        {ltrb(700, 10, 900, 110), bound, false, {0, 0}},
        {ltrb(700, 10, 900, 110), bound, true, {-100, 0}},
        {ltrb(10, 550, 100, 650), bound, true, {0, -50}},
        {ltrb(-10, 0, 900, 100), bound, true, {-100, 0}},  // wider than the bound: the right edge wins
        {std::nullopt, bound, true, {0, 0}},
        {ltrb(-15, 10, 85, 110), std::nullopt, true, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayerMixin::detectionLimitPaintBound(c.sel, c.bound, c.both), Matrix4::translation(c.t.x(), c.t.y()));
}

TEST(LimitTest, CutmatScaleKeepsTheSelectionBetweenOneUnitAndTheLimit) {
    const QSizeF limit(300, 300);
    // Keep-ratio: a landscape selection 0.5 wide is doubled about its top-left.
    const Matrix4 tiny = LayerMixin::detectionLimitScaleForCutmatLayout(ltrb(10, 20, 10.5, 20.25), limit, true);
    // The top-left corner is the fixed point, and the height doubles along with the width, from
    // 0.25 to 0.5.
    EXPECT_EQ(map(tiny, {10, 20}), QPointF(10, 20));
    EXPECT_EQ(map(tiny, {10.5, 20.25}), QPointF(11, 20.5));
    // 1.5 times as wide as the limit: 2/3 on both axes.
    const Matrix4 wide = LayerMixin::detectionLimitScaleForCutmatLayout(ltrb(0, 0, 450, 100), limit, true);
    // 300 / 450 applies to the height too, although 100 was already within the limit.
    EXPECT_DOUBLE_EQ(wide[0], 2.0 / 3);
    EXPECT_DOUBLE_EQ(wide[5], 2.0 / 3);
    // Portrait: the height decides.
    const Matrix4 tall = LayerMixin::detectionLimitScaleForCutmatLayout(ltrb(5, 5, 105, 605), QSizeF(300, 400), true);
    // The selection is 100 by 600 and the limit 400 high, so 400 / 600 is used although the width
    // of 100 would fit.
    EXPECT_DOUBLE_EQ(tall[0], 400.0 / 600);
    EXPECT_EQ(map(tall, {5, 5}), QPointF(5, 5));
    EXPECT_TRUE(LayerMixin::detectionLimitScaleForCutmatLayout(ltrb(0, 0, 200, 100), limit, true).isIdentity());
    EXPECT_TRUE(LayerMixin::detectionLimitScaleForCutmatLayout(std::nullopt, limit, true).isIdentity());

    struct Case {
        QRectF sel;
        std::optional<QRectF> target;
        double sx, sy;
    };
    // With free ratio each axis has its own factor. With a target of 280 by 100, a selection of
    // 450 by 120 returns to it on both axes. If the height already equals the target's, the width
    // is only clamped to the limit of 300. In the last row the height is clamped to 300 and the
    // width goes back to 180.
    const Case free[] = {
        {ltrb(0, 0, 200, 100), std::nullopt, 1, 1},
        {ltrb(0, 0, 450, 100), std::nullopt, 300.0 / 450, 1},
        {ltrb(0, 0, 200, 450), std::nullopt, 1, 300.0 / 450},
        {ltrb(0, 0, 0.5, 450), std::nullopt, 2, 1},                        // width first; height not tested
        {ltrb(0, 0, 450, 120), ltrb(0, 0, 280, 100), 280.0 / 450, 100.0 / 120},  // both back to the target
        {ltrb(0, 0, 450, 100), ltrb(0, 0, 280, 100), 300.0 / 450, 1},            // height unchanged: width clamped
        {ltrb(0, 0, 200, 450), ltrb(0, 0, 180, 280), 180.0 / 200, 300.0 / 450},  // height clamped, width back
    };
    for (const Case& c : free) {
        const Matrix4 m = LayerMixin::detectionLimitScaleForCutmatLayout(c.sel, limit, false, c.target);
        EXPECT_DOUBLE_EQ(m[0], c.sx) << c.sel.width() << "x" << c.sel.height();
        EXPECT_DOUBLE_EQ(m[5], c.sy) << c.sel.width() << "x" << c.sel.height();
    }
}

// ---- mat moves ----

TEST(MatMoveTest, FolderToCutMatCoordinateSpace) {
    // The corner moves to the origin and the size is divided by the scale: 200 / 2 gives 100.
    FakeLayer folder(ltrb(100, 50, 300, 250));
    LayerMixin::toCutMatCoordinateSpaceByFolder(folder, 2);
    expectRect(folder.boundingBox(), ltrb(0, 0, 100, 100));

    FakeLayer hidden(ltrb(100, 50, 300, 250));
    // A hidden folder is skipped entirely; no transform at all may be recorded for it.
    hidden.visible = false;
    LayerMixin::toCutMatCoordinateSpaceByFolder(hidden, 2);
    EXPECT_TRUE(hidden.applied.empty());
}

TEST(MatMoveTest, NewLayerIsFittedIntoTheView) {
    struct Case {
        QRectF layer;
        QRectF view;
        double zoom;
        bool text;
        QRectF expected;
    };
    // On the view of 1000 by 800 the layer is fitted to 0.4 of the side that limits it. A width of
    // 200 becomes 400, and a height of 300 becomes 320, a factor of 0.4 / 0.375. The view of 500
    // uses one half instead, giving 250. The zoom multiplies the fitted size.
    const Case cases[] = {
        {ltrb(0, 0, 200, 100), ltrb(0, 0, 1000, 800), 1, false, ltrb(10, 20, 410, 220)},   // 400 on a wide view
        {ltrb(0, 0, 200, 100), ltrb(0, 0, 1000, 800), 2, false, ltrb(10, 20, 810, 420)},   // then the zoom
        {ltrb(0, 0, 100, 300), ltrb(0, 0, 1000, 800), 1, false, ltrb(10, 20, 10 + 100 * 0.4 / 0.375, 20 + 300 * 0.4 / 0.375)},  // height limits
        {ltrb(0, 0, 100, 50), ltrb(0, 0, 500, 500), 1, false, ltrb(10, 20, 260, 145)},     // half of a small view
        {ltrb(0, 0, 200, 100), ltrb(0, 0, 1000, 800), 1, true, ltrb(10, 20, 210, 120)},    // text keeps its size
        {ltrb(0, 0, 200, 100), ltrb(0, 0, 0, 0), 1, false, ltrb(10, 20, 210, 120)},        // no view: no fit
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        FakeLayer layer(c.layer);
        layer.text = c.text;
        // The point is where the layer's top-left corner must land, whatever its size becomes.
        LayerMixin::toViewPortByCutMatCoordinate(layer, c.view, QPointF(10, 20), c.zoom);
        const auto b = layer.boundingBox();
        ASSERT_TRUE(b.has_value());
        EXPECT_NEAR(b->left(), 10, 1e-9) << i;
        EXPECT_NEAR(b->top(), 20, 1e-9) << i;
        EXPECT_NEAR(b->right(), c.expected.right(), 1e-9) << i;
        EXPECT_NEAR(b->bottom(), c.expected.bottom(), 1e-9) << i;
    }
}

TEST(MatMoveTest, FolderPlacedInTheMatArea) {
    struct Case {
        QRectF folder;
        QRectF area;
        double s;
        QRectF expected;
    };
    // A folder that is too large after scaling is fitted by its longer side: 1000 into 300 gives
    // 0.3. In the fourth row 400 into 300 gives 0.75, so the width is 150 and the folder moves
    // left by 50 to end at 100. The last row shows that the folder's own offset is scaled and
    // kept: 5 * 0.5 + 100 is 102.5.
    const Case cases[] = {
        {ltrb(0, 0, 100, 50), ltrb(10, 10, 510, 510), 2, ltrb(10, 10, 210, 110)},      // fits after scaling
        {ltrb(0, 0, 1000, 500), ltrb(10, 10, 310, 310), 1, ltrb(10, 10, 310, 160)},    // landscape: width fits
        {ltrb(0, 0, 100, 1000), ltrb(0, 0, 300, 300), 1, ltrb(0, 0, 30, 300)},         // portrait: height fits
        {ltrb(0, 0, 200, 400), ltrb(0, 0, 100, 300), 1, ltrb(-50, 0, 100, 300)},       // still too wide: pulled left
        {ltrb(5, 5, 25, 25), ltrb(100, 100, 400, 400), 0.5, ltrb(102.5, 102.5, 112.5, 112.5)},
    };
    for (const Case& c : cases) {
        FakeLayer folder(c.folder);
        LayerMixin::transfromToCoordnateSpace(folder, c.area, c.s, c.s);
        expectRect(folder.boundingBox(), c.expected);
    }
}

TEST(MatMoveTest, PrintMarksMovedOntoTheAreaCorner) {
    // A pure move by 95 and 195: the marks keep their size of 45 by 55, even though the area is
    // much larger.
    FakeLayer marks(ltrb(5, 5, 50, 60));
    LayerMixin::transfromInBounds(marks, ltrb(100, 200, 300, 400));
    expectRect(marks.boundingBox(), ltrb(100, 200, 145, 255));

    FakeLayer hidden(ltrb(5, 5, 50, 60));
    // Hidden marks are left untouched, as a hidden folder is above.
    hidden.visible = false;
    LayerMixin::transfromInBounds(hidden, ltrb(100, 200, 300, 400));
    EXPECT_TRUE(hidden.applied.empty());
}

}  // namespace
