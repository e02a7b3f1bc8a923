/*
 * Checks the stateless helpers that the layer code builds on: making and splitting matrices,
 * folding layer bounds, hit tests around handles and paths, and loading images and text assets.
 * Most tests are tables of inputs with hand-computed results, chosen around the limits where an
 * answer changes. The matrix tests build on each other, since computeRotation supplies the
 * expected values for splitting, quaternions and angles; if it breaks, they fail with it. The
 * resource tests wait on futures, so their errors surface at the wait and not at the call.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFuture>
#include <QImage>
#include <memory>
#include <numbers>

#include "support/matrix_util.h"
#include "core/graphic/common/layer_mixin.h"
#include "fake_layer.h"
#include "platform/path/path.h"

namespace {


using testutil::map;

// Compares entry by entry with an absolute tolerance and reports the index of a differing entry.
void expectNear(const Matrix4& a, const Matrix4& b, double eps = 1e-12) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], eps) << "entry " << i;
}

// ---- matrices ----

TEST(LayerMixinMatrixTest, EffectiveTransformAboutAPivot) {
    const Matrix4 scale = Matrix4::scaling(2, 2);
    // Leaving the pivot out and passing an empty one both return the matrix unchanged.
    EXPECT_EQ(LayerMixin::effectiveTransform(scale), scale);
    EXPECT_EQ(LayerMixin::effectiveTransform(scale, std::nullopt), scale);

    const Matrix4 m = LayerMixin::effectiveTransform(scale, QPointF(10, 20));
    EXPECT_EQ(map(m, {10, 20}), QPointF(10, 20));
    // One unit right of the pivot becomes two, so 11 maps to 12 while the pivot itself stays where
    // it is.
    EXPECT_EQ(map(m, {11, 20}), QPointF(12, 20));
    // Rotation about a pivot: a quarter turn clockwise on screen.
    const Matrix4 r = LayerMixin::effectiveTransform(LayerMixin::computeRotation(std::numbers::pi / 2), QPointF(50, 50));
    EXPECT_EQ(map(r, {100, 50}), QPointF(50, 100));
    EXPECT_EQ(map(r, {50, 50}), QPointF(50, 50));
}

// In floating point, the cosine of pi / 2 is about 6e-17 and not 0. The entries are compared
// exactly, so computeRotation has to give clean zeros and ones at these angles, or tiny shears
// would creep into layers turned by a quarter.
TEST(LayerMixinMatrixTest, RotationHasExactQuarterAndHalfTurns) {
    struct Case {
        double radians;
        // Expected entries of the upper-left 2 by 2 block, stored by column: e0 and e1 say where
        // +x goes, e4 and e5 where +y goes.
        double e0, e1, e4, e5;
    };
    const Case cases[] = {
        {0, 1, 0, 0, 1},
        {std::numbers::pi / 2, 0, 1, -1, 0},
        {-std::numbers::pi / 2, 0, -1, 1, 0},
        {std::numbers::pi, -1, 0, 0, -1},
        {3 * std::numbers::pi / 2, 0, -1, 1, 0},
    };
    for (const Case& c : cases) {
        const Matrix4 m = LayerMixin::computeRotation(c.radians);
        EXPECT_EQ(m[0], c.e0) << c.radians;
        EXPECT_EQ(m[1], c.e1) << c.radians;
        EXPECT_EQ(m[4], c.e4) << c.radians;
        EXPECT_EQ(m[5], c.e5) << c.radians;
        EXPECT_EQ(m[10], 1);
        EXPECT_EQ(m[15], 1);
    }
    EXPECT_TRUE(LayerMixin::computeRotation(0).isIdentity());
    // A positive angle turns +x towards +y (clockwise with y down).
    const QPointF p = map(LayerMixin::computeRotation(std::numbers::pi / 6), {1, 0});
    EXPECT_NEAR(p.x(), std::sqrt(3.0) / 2, 1e-15);
    EXPECT_NEAR(p.y(), 0.5, 1e-15);
}

TEST(LayerMixinMatrixTest, AffineUsesSvgMatrixOrder) {
    const Matrix4 m = LayerMixin::affine(1, 2, 3, 4, 5, 6);
    // The six values fill the x column, the y column and then the translation, which sits in
    // entries 12 and 13.
    EXPECT_EQ(m, Matrix4({1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1}));
    EXPECT_EQ(map(m, {1, 1}), QPointF(1 + 3 + 5, 2 + 4 + 6));
}

TEST(LayerMixinMatrixTest, SplitMatrixGivesTranslationScaleAndRotation) {
    const Matrix4 rot = LayerMixin::computeRotation(std::numbers::pi / 6);
    // Applied to a point from right to left: scale, rotate, translate. The split is expected to
    // undo exactly this order.
    const Matrix4 m = Matrix4::translation(5, 7) * rot * Matrix4::scaling(2, 3);
    EXPECT_EQ(LayerMixin::splitMatrix4(m, TransformType::translation), Matrix4::translation(5, 7));
    expectNear(LayerMixin::splitMatrix4(m, TransformType::scale), Matrix4::scaling(2, 3));
    expectNear(LayerMixin::splitMatrix4(m, TransformType::rotation), rot);

    // A mirrored matrix keeps its mirror in the x scale; what is left is no rotation.
    const Matrix4 mirrored = Matrix4::scaling(-2, 3);
    expectNear(LayerMixin::splitMatrix4(mirrored, TransformType::scale), Matrix4::scaling(-2, 3));
    expectNear(LayerMixin::splitMatrix4(mirrored, TransformType::rotation), Matrix4());

    // A half turn takes the branch for a non-positive trace.
    expectNear(LayerMixin::splitMatrix4(LayerMixin::computeRotation(std::numbers::pi) * Matrix4::scaling(4, 4),
                                        TransformType::rotation),
               LayerMixin::computeRotation(std::numbers::pi));
    // The trace is 1 + 2 * cos(2.5), about -0.6, so this takes the same branch as the half turn.
    // Being no half turn, it also shows whether the direction survives.
    expectNear(LayerMixin::splitMatrix4(LayerMixin::computeRotation(-2.5), TransformType::rotation),
               LayerMixin::computeRotation(-2.5));
}

TEST(LayerMixinMatrixTest, QuaternionToMatrix) {
    EXPECT_EQ(LayerMixin::quaternionToMatrix4(0, 0, 0, 1), Matrix4());
    const double h = std::sqrt(0.5);
    // The arguments are x, y, z, w. A quaternion holds the sine and cosine of half the angle, so
    // two equal parts of sqrt(0.5) stand for 45 degrees and turn by 90 about z.
    expectNear(LayerMixin::quaternionToMatrix4(0, 0, h, h), LayerMixin::computeRotation(std::numbers::pi / 2), 1e-15);
}

TEST(LayerMixinMatrixTest, TransformMatrixAddsScaleOnlyBeyondOnePercent) {
    const QRectF old = ltrb(0, 0, 100, 100);
    // The new rectangle comes first, the old one second. Its size of 100.5 is only 0.5 percent
    // off, so no scale entry appears. The translation joins the centres: 55.25 - 50 = 5.25.
    auto small = LayerMixin::computeTransformMatrix(ltrb(5, 5, 105.5, 105.5), old);
    ASSERT_EQ(small.size(), 1u);
    EXPECT_EQ(small.at(NVMatrixType::translate), Matrix4::translation(5.25, 5.25));

    auto wider = LayerMixin::computeTransformMatrix(ltrb(0, 0, 102, 100), old);
    ASSERT_EQ(wider.size(), 2u);
    // Iterating the result must yield the translation before the scale.
    EXPECT_EQ(wider.begin()->first, NVMatrixType::translate);
    // Growing by 2 on the right moves the centre from 50 to 51, hence a translation of 1.
    EXPECT_EQ(wider.at(NVMatrixType::translate), Matrix4::translation(1, 0));
    EXPECT_EQ(wider.at(NVMatrixType::scale), Matrix4::scaling(1.02, 1));

    // Shrinking counts as well: 98 / 100 is 2 percent off.
    auto taller = LayerMixin::computeTransformMatrix(ltrb(0, 0, 100, 98), old);
    EXPECT_EQ(taller.at(NVMatrixType::scale), Matrix4::scaling(1, 0.98));
}

TEST(LayerMixinMatrixTest, AnglePropertiesInDegreesClockwiseTwoDecimals) {
    const auto rot = [](double degrees) { return LayerMixin::computeRotation(degrees / 180 * std::numbers::pi); };
    struct Case {
        // Without a matrix the angle is returned as it is, neither wrapped nor rounded.
        std::optional<Matrix4> matrix;
        double angle;
        double expected;
    };
    // With a matrix, its rotation is added to the angle, the sum is wrapped at 360 and rounded to
    // two decimals: 30 + 350 gives 20. Negative sums gain one full turn, so -45 becomes 315, but
    // -400 only reaches -40; callers can't count on a non-negative result. The mirror reads as 180
    // here, whereas splitMatrix4 puts a mirror into the scale and reports no rotation.
    const Case cases[] = {
        {std::nullopt, 370, 370},
        {std::nullopt, 12.345678, 12.345678},
        {Matrix4(), 45, 45},
        {Matrix4(), 370, 10},
        {Matrix4(), -45, 315},
        {Matrix4(), -400, -40},  // remainder keeps the sign of the sum
        {rot(30), 0, 30},
        {rot(-30), 0, 330},
        {rot(90), 10, 100},
        {rot(180), 0, 180},
        {rot(30), 350, 20},
        {LayerMixin::computeRotation(1), 0, 57.3},  // 57.2957… rounded
        {rot(12.344), 0, 12.34},
        {rot(12.346), 0, 12.35},
        {Matrix4::scaling(2, 3), 45, 45},           // scale alone turns nothing
        {Matrix4::translation(5, 6) * rot(45), 0, 45},
        {Matrix4::scaling(-1, 1), 0, 180},          // a horizontal mirror reads as a half turn
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(LayerMixin::computeAngleProperties(c.matrix, c.angle), c.expected) << c.angle;
}

TEST(LayerMixinMatrixTest, NanMatrix) {
    EXPECT_FALSE(LayerMixin::isNanMatrix4(Matrix4()));
    // Infinity is not NaN, so a matrix with infinite entries passes this check.
    EXPECT_FALSE(LayerMixin::isNanMatrix4(Matrix4::scaling(INFINITY, 1)));
    for (int i = 0; i < 16; ++i) {
        // A new copy for each pass, so exactly one entry is NaN and each of the 16 positions is
        // tested alone.
        std::array<double, 16> v = Matrix4().data();
        v[i] = NAN;
        EXPECT_TRUE(LayerMixin::isNanMatrix4(Matrix4(v))) << i;
    }
}

TEST(LayerMixinMatrixTest, TransformTypeText) {
    EXPECT_EQ(toString(TransformType::translation), "TransformType.translation");
    EXPECT_EQ(toString(TransformType::scale), "TransformType.scale");
    EXPECT_EQ(toString(TransformType::rotation), "TransformType.rotation");
}

// ---- rectangles and bounds ----

TEST(LayerMixinBoundsTest, RectangleRules) {
    // The left and top edges belong to the rectangle, the right and bottom ones do not, so
    // adjoining rectangles never share a point. The union at the end differs from QRectF::united,
    // which would ignore the null rectangle and return the other one.
    const QRectF r = ltrb(0, 0, 10, 10);
    EXPECT_TRUE(LayerMixin::rectContains(r, {0, 0}));
    EXPECT_FALSE(LayerMixin::rectContains(r, {10, 5}));
    EXPECT_FALSE(LayerMixin::rectContains(r, {5, 10}));
    EXPECT_TRUE(LayerMixin::rectsOverlap(r, ltrb(9.9, 9.9, 20, 20)));
    EXPECT_FALSE(LayerMixin::rectsOverlap(r, ltrb(10, 0, 20, 10)));  // touching edges do not overlap
    // An empty rectangle still widens a union.
    EXPECT_EQ(LayerMixin::rectUnion(ltrb(0, 0, 0, 0), ltrb(5, 5, 10, 10)), ltrb(0, 0, 10, 10));
}

// Hidden layers are skipped unless the second argument is false. With nothing to fold,
// computeBoundingBox returns an empty optional while computeBounds returns a zero rectangle, so
// only the former tells "no layers" from "a point at the origin".
TEST(LayerMixinBoundsTest, BoundingBoxFoldsVisibleLayers) {
    std::vector<FakeLayer> layers{FakeLayer(ltrb(0, 0, 10, 10)), FakeLayer(ltrb(20, -5, 30, 5))};
    EXPECT_EQ(LayerMixin::computeBoundingBox(layers), ltrb(0, -5, 30, 10));
    EXPECT_EQ(LayerMixin::computeBounds(layers), ltrb(0, -5, 30, 10));

    layers[1].visible = false;
    EXPECT_EQ(LayerMixin::computeBoundingBox(layers), ltrb(0, 0, 10, 10));
    EXPECT_EQ(LayerMixin::computeBoundingBox(layers, false), ltrb(0, -5, 30, 10));

    layers[0].visible = false;
    EXPECT_FALSE(LayerMixin::computeBoundingBox(layers).has_value());
    EXPECT_EQ(LayerMixin::computeBounds(layers), ltrb(0, 0, 0, 0));

    const std::vector<FakeLayer> none;
    EXPECT_FALSE(LayerMixin::computeBoundingBox(none).has_value());
    EXPECT_EQ(LayerMixin::computeBounds(none), ltrb(0, 0, 0, 0));

    // Pointer lists too.
    std::vector<std::shared_ptr<FakeLayer>> shared{std::make_shared<FakeLayer>(ltrb(1, 2, 3, 4))};
    EXPECT_EQ(LayerMixin::computeBoundingBox(shared), ltrb(1, 2, 3, 4));
}

TEST(LayerMixinBoundsTest, ListChangedDuringFoldFails) {
    // Shared pointers keep the layer objects in place when the list grows. In a list of plain
    // layers, push_back could move the very layer whose boundingBox is still running.
    std::vector<std::shared_ptr<FakeLayer>> layers{std::make_shared<FakeLayer>(ltrb(0, 0, 1, 1)),
                                                   std::make_shared<FakeLayer>(ltrb(0, 0, 2, 2))};
    layers[0]->onBounds = [&layers] { layers.push_back(std::make_shared<FakeLayer>()); };
    EXPECT_THROW(LayerMixin::computeBoundingBox(layers), ConcurrentModificationError);
    // The first call left a third layer behind. The hook on the first layer is still set, so the
    // list grows during this fold too.
    layers.resize(2);
    EXPECT_THROW(LayerMixin::computeBounds(layers), ConcurrentModificationError);
}

// ---- paths, points and hit tests ----

std::vector<PathPoint> pointsOf(const Path& p) { return p.points(); }

TEST(LayerMixinHitTest, RectanglePathAroundALine) {
    const Path p = LayerMixin::rectanglePathBy({0, 0}, {10, 0}, 4);
    EXPECT_EQ(p.verbs(), (std::vector<PathVerb>{PathVerb::Move, PathVerb::Line, PathVerb::Line, PathVerb::Line, PathVerb::Close}));
    // Half the width goes to either side of the line: 4 gives y from -2 to 2.
    EXPECT_EQ(pointsOf(p), (std::vector<PathPoint>{{0, -2}, {10, -2}, {10, 2}, {0, 2}}));

    const Path down = LayerMixin::rectanglePathBy({0, 0}, {0, 10}, 2);
    // The first side is offset by (dy, -dx) of the line's direction, so for a line going down it
    // lies at x = 1. The corner order turns with the line.
    EXPECT_EQ(pointsOf(down), (std::vector<PathPoint>{{1, 0}, {1, 10}, {-1, 10}, {-1, 0}}));
    EXPECT_TRUE(UIPath::isClose(down));

    // Equal end points give no direction to offset along, so the path is empty.
    EXPECT_TRUE(LayerMixin::rectanglePathBy({3, 3}, {3, 3}, 10).isEmpty());
}

TEST(LayerMixinHitTest, IsCloseLooksAtEveryVerb) {
    Path line;
    line.moveTo(0, 0).lineTo(10, 10);
    EXPECT_FALSE(UIPath::isClose(line));
    EXPECT_FALSE(UIPath::isClose(Path()));
    // A closed rectangle followed by an open line still counts as closed: one Close verb anywhere
    // is enough.
    Path mixed;
    mixed.addRect(QRectF(0, 0, 5, 5));
    mixed.moveTo(20, 20).lineTo(30, 30);
    EXPECT_TRUE(UIPath::isClose(mixed));
}

TEST(LayerMixinHitTest, TouchBingoOverlapsAnEightSquare) {
    Path p;
    p.addRect(QRectF(0, 0, 10, 10));
    struct Case {
        QPointF point;
        bool hit;
    };
    // The square reaches 4 to each side of the point. From x = 13.9 it starts at 9.9 and overlaps
    // the rectangle; from 14 it starts at 10 and only touches, which is a miss.
    const Case cases[] = {{{5, 5}, true}, {{-3, 5}, true}, {{-4, 5}, false}, {{13.9, 5}, true}, {{14, 5}, false},
                          {{5, -4}, false}, {{5, 13.99}, true}};
    for (const Case& c : cases) EXPECT_EQ(LayerMixin::touchBingo(p, c.point), c.hit) << c.point.x() << "," << c.point.y();
    EXPECT_FALSE(LayerMixin::touchBingo(Path(), {0, 0}));
}

TEST(LayerMixinHitTest, PointerBingoGrabArea) {
    const QRectF handle = ltrb(0, 0, 6, 6);
    struct Case {
        QPointF point;
        bool hit;
    };
    // The 6 by 6 handle grows by 4 on each side to cover -4 up to 10. As in rectContains, -4 is
    // still inside and 10 is not.
    const Case cases[] = {{{-4, -4}, true}, {{10, 3}, false}, {{9.99, 3}, true}, {{3, 3}, true},
                          {{-4.01, 0}, false}, {{3, 9.99}, true}, {{3, 10}, false}};
    for (const Case& c : cases) EXPECT_EQ(LayerMixin::pointerBingo(handle, c.point), c.hit) << c.point.x() << "," << c.point.y();
}

TEST(LayerMixinHitTest, CornersOfHoverActions) {
    const QRectF r = ltrb(1, 2, 3, 4);
    struct Case {
        MouseHoverAction action;
        QPointF corner;
    };
    const Case cases[] = {
        {MouseHoverAction::topLeft, {1, 2}},     {MouseHoverAction::topRight, {3, 2}},
        {MouseHoverAction::bottomLeft, {1, 4}},  {MouseHoverAction::bottomRight, {3, 4}},
        {MouseHoverAction::topCenter, {3, 4}},   {MouseHoverAction::bottomCenter, {3, 4}},
        {MouseHoverAction::centerLeft, {3, 4}},  {MouseHoverAction::centerRight, {3, 4}},
    };
    // Only four actions name a corner; the edge actions fall back to the bottom right.
    for (const Case& c : cases) EXPECT_EQ(LayerMixin::strictPointFromHoverAction(c.action, r), c.corner);
}

TEST(LayerMixinHitTest, RotateZones) {
    const QRectF topLeft = ltrb(-3, -3, 3, 3);
    EXPECT_TRUE(LayerMixin::pointerRotateBingo(MouseHoverAction::topLeft, topLeft, {-23, -23}));   // 28.3 away
    EXPECT_FALSE(LayerMixin::pointerRotateBingo(MouseHoverAction::topLeft, topLeft, {-25, -25}));  // 31.1 away
    // The distance runs from the handle's own corner, here (-3, -3), and must be less than 30.
    EXPECT_FALSE(LayerMixin::pointerRotateBingo(MouseHoverAction::topLeft, topLeft, {27, -3}));    // exactly 30
    // The action selects the corner: from (3, 3) to (20, 20) is about 24.
    EXPECT_TRUE(LayerMixin::pointerRotateBingo(MouseHoverAction::bottomRight, topLeft, {20, 20}));

    const QRectF frame = ltrb(0, 0, 100, 100);
    struct Case {
        QPointF point;
        bool rotate;
    };
    // A point rotates only when it is outside the frame and near a corner: (1, 1) is close enough
    // but inside, (50, -41) is outside but too far from any corner. (-30, -5) is about 30.4 from
    // the frame's corner and still counts, so the reach is slightly more than 30 when measured
    // from there.
    const Case cases[] = {
        {{1, 1}, false}, {{99, 99}, false}, {{50, 50}, false}, {{0, 0}, false}, {{100, 50}, false},  // inside or on the frame
        {{-10, -10}, true}, {{-30, -5}, true},  {{105, -5}, true}, {{-5, 130}, true},
        {{-50, 0}, false},  {{150, 50}, false}, {{50, -41}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(LayerMixin::checkRotate(frame, c.point), c.rotate) << c.point.x() << "," << c.point.y();
}

TEST(LayerMixinHitTest, Distances) {
    // A segment of zero length is treated as a point, which avoids dividing by its length.
    EXPECT_DOUBLE_EQ(LayerMixin::distancePointToSegment({3, 4}, {0, 0}, {0, 0}), 5);
    // The foot of the perpendicular would lie past the end, so the nearest point is clamped to
    // (10, 0). The next case clamps to the start.
    EXPECT_DOUBLE_EQ(LayerMixin::distancePointToSegment({15, 0}, {0, 0}, {10, 0}), 5);
    EXPECT_DOUBLE_EQ(LayerMixin::distancePointToSegment({-3, 4}, {0, 0}, {10, 0}), 5);
    EXPECT_DOUBLE_EQ(LayerMixin::distancePointToSegment({5, 3}, {0, 0}, {10, 0}), 3);
    // The foot is the middle of the diagonal, (5, 5), which is sqrt(25 + 25) away.
    EXPECT_DOUBLE_EQ(LayerMixin::distancePointToSegment({0, 10}, {0, 0}, {10, 10}), std::sqrt(50.0));
    EXPECT_DOUBLE_EQ(LayerMixin::calculateDistance({1, 1}, {4, 5}), 5);
}

TEST(LayerMixinHitTest, ModIsNonNegativeAndFloored) {
    struct Case {
        double a, b;
        int expected;
    };
    // The result is brought into the non-negative range and rounded down: -25.7 becomes 4.3 and
    // then 4, and -0.5 becomes 9.5 and then 9. The divisor's sign doesn't matter, and a divisor of
    // 0 gives 0.
    const Case cases[] = {{-3, 10, 7}, {25.7, 10, 5}, {10, 10, 0}, {-10, 10, 0}, {7, -10, 7},
                          {-0.5, 10, 9}, {-25.7, 10, 4}, {5, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(LayerMixin::mod(c.a, c.b), c.expected) << c.a << " mod " << c.b;
}

// ---- resources ----

TEST(LayerMixinResourceTest, DecodesImagesAndFailsOnGarbage) {
    QImage source(3, 2, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is filled before encoding. PNG is lossless, which
    // allows the exact colour check below.
    source.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(source.save(&buffer, "PNG"));
    const QImage decoded = LayerMixin::toImage(png).result();
    EXPECT_EQ(decoded.size(), QSize(3, 2));
    EXPECT_EQ(decoded.pixelColor(1, 1), QColor(Qt::red));

    QFuture<QImage> bad = LayerMixin::toImage(QByteArray("not an image"));
    // The exception is held in the future and rethrown by the wait. The call to toImage stands
    // outside the check, so it must return normally even for bad data.
    EXPECT_THROW(bad.waitForFinished(), ImageDecodeError);
}

TEST(LayerMixinResourceTest, LoadsAssetTextAndFailsOnMissing) {
    const QString text = LayerMixin::loadAsset("assets/properties/panel_en-US.properties").result();
    EXPECT_TRUE(text.contains("SERVER_EXCEPTION"));
    // A repeated load has to return the same text.
    EXPECT_EQ(LayerMixin::loadAsset("assets/properties/panel_en-US.properties").result(), text);

    QFuture<QString> missing = LayerMixin::loadAsset("assets/svg/no_such_shape.svg");
    // Written out with a catch, because the test also reads the path carried by the error. Without
    // the explicit failure, a wait that throws nothing would pass unnoticed.
    try {
        missing.waitForFinished();
        ADD_FAILURE() << "no error";
    } catch (const AssetNotFoundError& e) {
        EXPECT_EQ(e.path, "assets/svg/no_such_shape.svg");
    }
}

}  // namespace
