/*
 * Checks how dragging a selection's handle becomes a matrix, and how a changed snapshot is
 * replayed onto a layer. In a scale drag the mode picks a pivot, the distance from pivot to
 * pointer gives unsigned factors, and calculateScaleMatrix adds mirror signs from flags kept in
 * the gesture. Those flags carry over between steps, so a step is right only if it gets the
 * gesture and the selection left by the previous one. A rotation goes from two lines to an angle,
 * then to a matrix about a centre. The snapshot tests start from layers that agree with their
 * snapshot, change something and read the recorded matrices.
 */
#include <gtest/gtest.h>

#include <memory>
#include <numbers>

#include "support/matrix_util.h"
#include "core/graphic/common/layer_mixin.h"
#include "core/utils/mouse_cursor_config.h"
#include "fake_layer.h"

namespace {

using M = MouseHoverMode;

using testutil::map;

// The tolerance applies to x and y separately, not to the distance between the points.
void expectPoint(QPointF a, QPointF b, double eps = 1e-9) {
    EXPECT_NEAR(a.x(), b.x(), eps);
    EXPECT_NEAR(a.y(), b.y(), eps);
}

// The gesture fields the scale drag reads and writes.
struct Gesture {
    // Fixed point of the drag; when it is empty, calculateScaleMatrix returns identity and leaves
    // both flags as they were.
    std::optional<QPointF> scalePivot;
    // True while the selection is mirrored on that axis. A step compares it with the pointer's new
    // side and negates the factor only when the two differ.
    bool inverseX = false;
    bool inverseY = false;
};

// A scale handle pivots on the opposite corner or the middle of the opposite edge, so that point
// stays put while the handle moves. Rotate handles share the centre, and none falls back to the
// top-left corner.
TEST(HandleDragTest, PivotOfEveryMode) {
    const QRectF r = ltrb(10, 20, 110, 220);
    struct Case {
        MouseHoverMode mode;
        QPointF pivot;
    };
    // The rectangle is 100 wide and 200 high, so its centre is (60, 120). Its unequal sides and
    // non-zero origin make swapped axes or a forgotten offset show up.
    const Case cases[] = {
        {M::scaleTopLeft, {110, 220}},     {M::scaleTopCenter, {60, 220}},   {M::scaleTopRight, {10, 220}},
        {M::scaleCenterLeft, {110, 120}},  {M::scaleCenterRight, {10, 120}}, {M::scaleBottomLeft, {110, 20}},
        {M::scaleBottomCenter, {60, 20}},  {M::scaleBottomRight, {10, 20}},  {M::rotateTopLeft, {60, 120}},
        {M::rotateTopRight, {60, 120}},    {M::rotateBottomLeft, {60, 120}}, {M::rotateBottomRight, {60, 120}},
        {M::none, {10, 20}},
    };
    for (const Case& c : cases) EXPECT_EQ(LayerMixin::calculateScalePivot(c.mode, r), c.pivot) << int(c.mode);
}

// Without keep-ratio, a factor is the pointer's distance from the pivot on one axis divided by the
// selection's size on that axis. Edge handles leave the other axis at 1, however far the pointer
// strays along it.
TEST(HandleDragTest, ScaleFactors) {
    struct Case {
        MouseHoverMode mode;
        bool keepRatio;
        QRectF sel;
        // Given by hand, so these rows don't depend on calculateScalePivot.
        QPointF pivot;
        QPointF pointer;
        double sx, sy;
    };
    // With keep-ratio the handle decides which distance counts: top and bottom centre use the
    // vertical one, the side handles and bottomRight the horizontal one. For bottomRight with
    // pointer (300, 10) on a 200 by 100 selection, 300 / 200 = 1.5 goes to both axes and the 10 is
    // ignored.
    const Case cases[] = {
        {M::scaleBottomRight, false, ltrb(0, 0, 100, 100), {0, 0}, {150, 120}, 1.5, 1.2},
        {M::scaleTopLeft, false, ltrb(0, 0, 100, 100), {100, 100}, {50, 20}, 0.5, 0.8},
        {M::scaleTopCenter, false, ltrb(0, 0, 200, 100), {100, 100}, {10, -50}, 1, 1.5},
        {M::scaleCenterRight, false, ltrb(0, 0, 200, 100), {0, 50}, {300, 500}, 1.5, 1},
        // Keep-ratio: both factors from one distance.
        {M::scaleTopCenter, true, ltrb(0, -50, 200, 50), {100, 50}, {100, -100}, 1.5, 1.5},
        {M::scaleBottomCenter, true, ltrb(0, 0, 200, 100), {100, 0}, {0, 50}, 0.5, 0.5},
        {M::scaleCenterRight, true, ltrb(0, 0, 200, 100), {0, 50}, {100, 50}, 0.5, 0.5},
        {M::scaleCenterLeft, true, ltrb(0, 0, 200, 100), {200, 50}, {-100, 0}, 1.5, 1.5},
        {M::scaleBottomRight, true, ltrb(0, 0, 200, 100), {0, 0}, {300, 10}, 1.5, 1.5},
        // Within 0.01 display units of the pivot (unit scale 72): that axis keeps its size.
        {M::scaleBottomRight, false, ltrb(0, 0, 100, 100), {0, 0}, {0.5, 120}, 1, 1.2},
        {M::scaleBottomRight, false, ltrb(0, 0, 100, 100), {0, 0}, {150, -0.7}, 1.5, 1},
        {M::scaleBottomRight, true, ltrb(0, 0, 100, 100), {0, 0}, {0.7, 150}, 1, 1},
        {M::scaleBottomRight, false, ltrb(0, 0, 100, 100), {0, 0}, {0.73, 0}, 0.0073, 1},  // just past 0.01 units
    };
    for (const Case& c : cases) {
        // A unit scale of 72 puts the dead zone at 0.01 * 72 = 0.72 pixels: distances of 0.5 and
        // 0.7 give a factor of 1, while 0.73 gives 0.73 / 100 = 0.0073.
        const auto [sx, sy] = LayerMixin::calculateScale(c.sel, c.pointer, c.keepRatio, c.mode, c.pivot, 72);
        EXPECT_DOUBLE_EQ(sx, c.sx) << int(c.mode) << " keep " << c.keepRatio;
        EXPECT_DOUBLE_EQ(sy, c.sy) << int(c.mode) << " keep " << c.keepRatio;
    }
    // Factors are unsigned: a pointer beyond the pivot gives positive factors.
    const auto [sx, sy] = LayerMixin::calculateScale(ltrb(0, 0, 100, 100), {-50, -20}, false, M::scaleBottomRight,
                                                     QPointF(0, 0), 1);
    // 50 / 100 and 20 / 100. The sign is left to calculateScaleMatrix, which knows the mirror
    // state.
    EXPECT_DOUBLE_EQ(sx, 0.5);
    EXPECT_DOUBLE_EQ(sy, 0.2);
}

// Runs one drag in four steps. Each matrix is relative to the selection as the previous step left
// it, not to the one at the start of the drag.
TEST(HandleDragTest, MirroredDragFlipsOnceAcrossThePivot) {
    Gesture g{QPointF(0, 0)};
    QRectF sel = ltrb(0, 0, 100, 100);
    // Applies one pointer move and stores the resulting selection for the next. The gesture is
    // captured by reference, so its flags persist as well.
    auto step = [&](QPointF pointer) {
        const Matrix4 m = LayerMixin::calculateScaleMatrix(sel, pointer, false, M::scaleBottomRight, g, 1);
        const QPointF a = map(m, sel.topLeft()), b = map(m, sel.bottomRight());
        // A negative factor swaps left and right, so the corners are sorted again. Otherwise the
        // next step would start from a rectangle with a negative width.
        sel = ltrb(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y()));
        return m;
    };
    Matrix4 m = step({150, 120});
    // Entries 0 and 5 are the x and y scale factors. The selection is now 150 by 120, which
    // supplies the divisors of the next step.
    EXPECT_DOUBLE_EQ(m[0], 1.5);
    EXPECT_DOUBLE_EQ(m[5], 1.2);
    EXPECT_FALSE(g.inverseX);
    EXPECT_FALSE(g.inverseY);

    // Crossing the pivot horizontally: 50 / 150, negated once.
    m = step({-50, 100});
    EXPECT_DOUBLE_EQ(m[0], -50.0 / 150);
    EXPECT_DOUBLE_EQ(m[5], 100.0 / 120);
    EXPECT_TRUE(g.inverseX);
    EXPECT_FALSE(g.inverseY);
    expectPoint(sel.topLeft(), {-50, 0});
    expectPoint(sel.bottomRight(), {0, 100});

    // Further on the mirrored side: no new flip.
    m = step({-60, 100});
    // 60 / 50, and positive: the selection already lies on the mirrored side, so a second negation
    // would throw it back across the pivot.
    EXPECT_DOUBLE_EQ(m[0], 1.2);
    EXPECT_TRUE(g.inverseX);
    expectPoint(sel.topLeft(), {-60, 0});

    // Crossing back flips again.
    m = step({30, 100});
    // The selection is 60 wide here and the pointer is 30 from the pivot, so the size is 30 / 60
    // and the sign comes from the change of side.
    EXPECT_DOUBLE_EQ(m[0], -0.5);
    EXPECT_FALSE(g.inverseX);
    expectPoint(sel.topLeft(), {0, 0});
    expectPoint(sel.bottomRight(), {30, 100});
}

// Which side counts as mirrored depends on the handle: right of the pivot for a left handle, left
// of it for a right one. The y axis works the same way with top and bottom.
TEST(HandleDragTest, MirroredStateOfEveryHandle) {
    const QRectF sel = ltrb(0, 0, 100, 100);
    struct Case {
        MouseHoverMode mode;
        QPointF pointer;  // beyond the pivot on the far side from the handle
        bool mx, my;
    };
    // Each pointer lies 50 beyond the pivot on the axes its handle scales. Edge handles may set
    // only the flag of their own axis.
    const Case cases[] = {
        {M::scaleTopLeft, {150, 150}, true, true},      {M::scaleTopCenter, {50, 150}, false, true},
        {M::scaleTopRight, {-50, 150}, true, true},     {M::scaleCenterLeft, {150, 50}, true, false},
        {M::scaleCenterRight, {-50, 50}, true, false},  {M::scaleBottomLeft, {150, -50}, true, true},
        {M::scaleBottomCenter, {50, -50}, false, true}, {M::scaleBottomRight, {-50, -50}, true, true},
    };
    for (const Case& c : cases) {
        Gesture g{LayerMixin::calculateScalePivot(c.mode, sel)};
        const Matrix4 m = LayerMixin::calculateScaleMatrix(sel, c.pointer, false, c.mode, g, 1);
        EXPECT_EQ(g.inverseX, c.mx) << int(c.mode);
        EXPECT_EQ(g.inverseY, c.my) << int(c.mode);
        // The handle's own corner lands on the pointer (axes that scale), across the pivot.
        EXPECT_EQ(m[0] < 0, c.mx) << int(c.mode);
        EXPECT_EQ(m[5] < 0, c.my) << int(c.mode);
        // Whatever the signs, the pivot has to map onto itself.
        expectPoint(map(m, *g.scalePivot), *g.scalePivot);

        // The same handle pulled outwards on its own side mirrors nothing.
        Gesture plain{LayerMixin::calculateScalePivot(c.mode, sel)};
        // Reflects the pointer through the pivot. For scaleTopLeft the pivot is (100, 100), so
        // (150, 150) becomes (50, 50), back on the handle's side.
        const QPointF outward = *plain.scalePivot - (c.pointer - *plain.scalePivot);
        const Matrix4 n = LayerMixin::calculateScaleMatrix(sel, outward, false, c.mode, plain, 1);
        EXPECT_FALSE(plain.inverseX);
        EXPECT_FALSE(plain.inverseY);
        EXPECT_GT(n[0], 0);
        EXPECT_GT(n[5], 0);
    }
}

TEST(HandleDragTest, KeepRatioResetsTheOtherAxisFlag) {
    // Both flags start out set, as if an earlier free drag had mirrored both axes. The pointer is
    // 150 above the pivot, and 150 / 100 gives the 1.5.
    Gesture g{QPointF(100, 100), true, true};
    const Matrix4 m = LayerMixin::calculateScaleMatrix(ltrb(0, 0, 200, 100), {100, -50}, true, M::scaleTopCenter, g, 1);
    EXPECT_FALSE(g.inverseX);
    EXPECT_FALSE(g.inverseY);
    // Was mirrored vertically, is no longer: the y factor flips back; x was reset first, so it does not.
    EXPECT_DOUBLE_EQ(m[0], 1.5);
    EXPECT_DOUBLE_EQ(m[5], -1.5);

    // Left of the pivot is the mirrored side for a right handle, so inverseX stays set. This
    // handle doesn't drive y, so inverseY is cleared.
    Gesture h{QPointF(0, 50), true, true};
    LayerMixin::calculateScaleMatrix(ltrb(0, 0, 200, 100), {-100, 50}, true, M::scaleCenterRight, h, 1);
    EXPECT_TRUE(h.inverseX);
    EXPECT_FALSE(h.inverseY);
}

TEST(HandleDragTest, DegenerateSelectionsKeepTheirSize) {
    Gesture g{QPointF(0, 0)};
    // A width of 0 would make the x factor 50 / 0. It becomes a plain 1 without a sign, although
    // the pointer crossed the pivot, while y still scales by 150 / 100.
    const Matrix4 m = LayerMixin::calculateScaleMatrix(ltrb(0, 0, 0, 100), {-50, 150}, false, M::scaleBottomRight, g, 1);
    EXPECT_EQ(m[0], 1);
    EXPECT_DOUBLE_EQ(m[5], 1.5);
    EXPECT_TRUE(g.inverseX);  // the state is stored even when the factor became 1
    EXPECT_FALSE(LayerMixin::isNanMatrix4(m));

    Gesture k{QPointF(0, 0)};
    const Matrix4 point = LayerMixin::calculateScaleMatrix(ltrb(0, 0, 0, 0), {50, 50}, true, M::scaleBottomRight, k, 1);
    EXPECT_TRUE(point.isIdentity());

    // Pointer on the pivot: nothing collapses.
    Gesture z{QPointF(0, 0)};
    // Zero distance falls in the dead zone, so the factors are 1 and not 0. A factor of 0 would
    // flatten the selection, and later steps would have no size to divide by.
    EXPECT_TRUE(LayerMixin::calculateScaleMatrix(ltrb(0, 0, 10, 10), {0, 0}, false, M::scaleBottomRight, z, 1).isIdentity());

    // No pivot: identity, flags untouched.
    Gesture none{std::nullopt, true, false};
    EXPECT_TRUE(LayerMixin::calculateScaleMatrix(ltrb(0, 0, 10, 10), {50, 50}, false, M::scaleBottomRight, none, 1).isIdentity());
    EXPECT_TRUE(none.inverseX);
}

TEST(HandleDragTest, RotationFactor) {
    const double f = LayerMixin::computeRotationFactor({{0, 0}, {10, 0}}, {{0, 0}, {0, 10}});
    // The factor isn't brought into a fixed range: the turn from +x to +y comes out as a quarter
    // turn minus a full one. Callers should use it through computeRotation, where both give the
    // same matrix.
    EXPECT_DOUBLE_EQ(f, -3 * std::numbers::pi / 2);
    const Matrix4 r = LayerMixin::computeRotation(f);
    const Matrix4 quarter = LayerMixin::computeRotation(std::numbers::pi / 2);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(r[i], quarter[i], 1e-15);

    // A rotate step about the frame centre follows the pointer clockwise on screen.
    const QPointF centre(50, 50), previous(100, 50), current(50, 100);
    // The pointer goes from right of the centre to below it, which is clockwise with y pointing
    // down.
    const double a = LayerMixin::computeRotationFactor({centre, previous}, {centre, current});
    const Matrix4 step = LayerMixin::effectiveTransform(LayerMixin::computeRotation(a), centre);
    expectPoint(map(step, previous), current, 1e-12);
    EXPECT_DOUBLE_EQ(LayerMixin::computeRotationFactor({centre, previous}, {centre, previous}), 0);
}

// Builds a layer whose size, position and snapshot all match its bounds, so composeSnapshot finds
// nothing to do until a test changes something.
FakeLayer committedLayer(const QRectF& r) {
    FakeLayer l(r);
    l.width = r.width();
    l.height = r.height();
    l.x = r.left();
    l.y = r.top();
    l.snapshot = FakeSnapshot{0, l.width, l.height, l.x, l.y};
    return l;
}

TEST(ComposeSnapshotTest, SkipsImageAndTextLayers) {
    std::vector<FakeLayer> layers{committedLayer(ltrb(0, 0, 10, 10)), committedLayer(ltrb(0, 0, 10, 10))};
    layers[0].image = true;
    layers[1].text = true;
    // Angle and width both differ from the layer, so either would cause a transform if the layer
    // weren't an image or text. The width field must stay at 10 too.
    for (FakeLayer& l : layers) {
        l.snapshot.angle = 30;
        l.snapshot.width = 20;
    }
    LayerMixin::composeSnapshot(layers, QPointF(0, 0));
    for (const FakeLayer& l : layers) {
        EXPECT_TRUE(l.applied.empty());
        EXPECT_EQ(l.width, 10);
    }
}

TEST(ComposeSnapshotTest, RotatesAboutThePivotOrTheCentre) {
    std::vector<FakeLayer> layers{committedLayer(ltrb(10, 0, 20, 10)), committedLayer(ltrb(10, 0, 20, 10))};
    layers[0].snapshot.angle = 30;
    LayerMixin::composeSnapshot(layers, QPointF(0, 0));
    ASSERT_EQ(layers[0].applied.size(), 1u);
    // The snapshot is 30 degrees ahead of the layer and the pivot is the origin, so (1, 0) lands
    // on (cos 30°, sin 30°).
    const QPointF p = map(layers[0].applied[0], {1, 0});
    EXPECT_NEAR(p.x(), std::cos(std::numbers::pi / 6), 1e-15);
    EXPECT_NEAR(p.y(), std::sin(std::numbers::pi / 6), 1e-15);
    EXPECT_TRUE(layers[1].applied.empty());  // unchanged snapshot: no transform
    EXPECT_EQ(layers[0].angle, 0);           // the angle is the layer's own business

    std::vector<FakeLayer> alone{committedLayer(ltrb(10, 0, 20, 10))};
    alone[0].angle = 10;
    // Only the difference is applied: 100 - 10 = 90 degrees. Without a pivot it turns about the
    // centre of the bounds, (15, 5).
    alone[0].snapshot.angle = 100;
    LayerMixin::composeSnapshot(alone, std::nullopt);
    ASSERT_EQ(alone[0].applied.size(), 1u);
    expectPoint(map(alone[0].applied[0], {15, 5}), {15, 5});     // about the centre
    expectPoint(map(alone[0].applied[0], {20, 5}), {15, 10});    // a quarter turn clockwise
}

TEST(ComposeSnapshotTest, ScalesMirrorsAndMoves) {
    // Size change: scale about the bounds' top-left, then the size fields follow.
    std::vector<FakeLayer> layers{committedLayer(ltrb(10, 20, 110, 70))};
    layers[0].snapshot.width = 200;
    LayerMixin::composeSnapshot(layers, QPointF(0, 0));
    ASSERT_EQ(layers[0].applied.size(), 1u);
    // 200 / 100 doubles the width from x = 10, which puts the right edge at 210. The pivot passed
    // in plays no part in scaling.
    EXPECT_EQ(layers[0].boundingBox(), ltrb(10, 20, 210, 70));
    EXPECT_EQ(layers[0].width, 200);

    // Mirrored with a size change: the factor is negated on that axis.
    std::vector<FakeLayer> mirrored{committedLayer(ltrb(10, 20, 110, 70))};
    mirrored[0].inverseX = true;
    mirrored[0].snapshot.width = 50;
    LayerMixin::composeSnapshot(mirrored, QPointF(0, 0));
    ASSERT_EQ(mirrored[0].applied.size(), 1u);
    EXPECT_DOUBLE_EQ(mirrored[0].applied[0][0], -0.5);
    expectPoint(map(mirrored[0].applied[0], {10, 20}), {10, 20});

    // Mirror flag without a size change: nothing.
    std::vector<FakeLayer> flagOnly{committedLayer(ltrb(10, 20, 110, 70))};
    flagOnly[0].inverseY = true;
    flagOnly[0].snapshot.angle = 45;  // the mirror flag wins over the angle
    LayerMixin::composeSnapshot(flagOnly, QPointF(0, 0));
    EXPECT_TRUE(flagOnly[0].applied.empty());

    // Move: translate by the position difference.
    std::vector<FakeLayer> moved{committedLayer(ltrb(10, 20, 110, 70))};
    moved[0].snapshot.x = 30;
    moved[0].snapshot.y = 5;
    LayerMixin::composeSnapshot(moved, std::nullopt);
    ASSERT_EQ(moved[0].applied.size(), 1u);
    // The differences are 30 - 10 = 20 and 5 - 20 = -15. The position fields then take the
    // snapshot's values, so the same move isn't found again.
    EXPECT_EQ(moved[0].applied[0], Matrix4::translation(20, -15));
    EXPECT_EQ(moved[0].x, 30);
    EXPECT_EQ(moved[0].y, 5);

    // Scale and move together, in that order.
    std::vector<std::shared_ptr<FakeLayer>> both{std::make_shared<FakeLayer>(committedLayer(ltrb(0, 0, 10, 10)))};
    // Width and height grow by 2 and 3 and the layer moves by (5, 6), recorded as two separate
    // matrices.
    both[0]->snapshot = FakeSnapshot{0, 20, 30, 5, 6};
    LayerMixin::composeSnapshot(both, std::nullopt);
    EXPECT_EQ(both[0]->applied.size(), 2u);
    EXPECT_EQ(both[0]->boundingBox(), ltrb(5, 6, 25, 36));

    // Missing sizes count as no change; a hidden layer that changed size is left alone.
    std::vector<FakeLayer> loose{committedLayer(ltrb(0, 0, 10, 10)), committedLayer(ltrb(0, 0, 10, 10))};
    loose[0].width.reset();
    loose[0].snapshot.width = 99;
    loose[1].visible = false;
    loose[1].snapshot.width = 99;
    LayerMixin::composeSnapshot(loose, QPointF(0, 0));
    EXPECT_TRUE(loose[0].applied.empty());
    // The width is still copied from the snapshot, so the next comparison has a value on both
    // sides.
    EXPECT_EQ(loose[0].width, 99);
    EXPECT_TRUE(loose[1].applied.empty());
    // The hidden layer keeps its old width, so the difference from its snapshot remains.
    EXPECT_EQ(loose[1].width, 10);
}

}  // namespace
