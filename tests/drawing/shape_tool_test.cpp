// The shape tool: a drag sizes a template shape or a line from the press point.
#include "core/graphic/common/nv_shape.h"
#include "core/tool_handler/shape_tool_handler.h"
#include "drawing_fixture.h"
#include "support/layer_fixtures.h"

using namespace dfx;

namespace {

// Plays pointer and key input into the shape tool and reads the layer that results. After use()
// enters a session for one shape, the press inserts the layer, each move resizes it from the press
// point, and the release keeps it with one undo record or discards it. Cases that look at the
// shape in mid-drag fetch it from the selector after the press and hold on to it through later
// moves.
class ShapeToolTest : public DrawingTest {
protected:
    void use(NVShape shape) { enter(std::make_shared<DrawShapeSession>(shape)); }
    // The design layers added since the test began.
    LayerList drawn() {
        // Layers that a test adds itself are counted too: a kept size case expects two, its own
        // square and the new shape.
        LayerList out;
        for (const LayerPtr& l : provider().layers)
            if (!dynamic_cast<const FeatureLayer*>(l.get())) out.push_back(l);
        return out;
    }
    // Mean of the path's on-curve points relative to its bounds' centre (the triangle's apex side).
    static QPointF vertexBias(const ShapeLayer& s) {
        const QRectF b = s.path.tightBounds();
        QPointF sum;
        int n = 0;
        for (const PathSegment& seg : s.path.iter()) {
            if (seg.verb != PathVerb::Move && seg.verb != PathVerb::Line) continue;
            // A move holds its point at index 0, a line its end at index 1, so each vertex is read
            // from the segment that arrives at it. With an apex at y 0 and base vertices at y 60,
            // the mean is 40 and the centre 30, a bias of +10.
            const PathPoint p = seg.verb == PathVerb::Move ? seg.points[0] : seg.points[1];
            sum += QPointF(p.x, p.y);
            ++n;
        }
        // A path without moves or lines gives a zero point instead of a division by zero.
        return n ? sum / n - b.center() : QPointF();
    }
};

// One drag and whether its shape survives the release. One side of ten or more is enough: 9x40
// stays, 9x9 goes.
struct SizeCase {
    const char* name;
    NVShape shape;
    QPointF to;  // from a press at (200, 200)
    bool kept;
};
// GoogleTest calls this to show the case by name in its messages.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class ShapeSize : public ShapeToolTest, public ::testing::WithParamInterface<SizeCase> {};

}  // namespace

TEST_P(ShapeSize, AShapeBelowTenOnBothSidesIsDiscardedWithItsRecord) {
    const SizeCase& c = GetParam();
    auto existing = fx::square(600, 600, 20);
    provider().addLayer(existing, true);
    // A copy of the whole stack, so a discarded shape can be shown to leave the very same entries
    // and not just the same number.
    const auto undoBefore = provider().undoStack;
    use(c.shape);

    // No event-loop turn between the press and the release.
    hover(QPointF(200, 200));
    press(QPointF(200, 200));
    // The click cases skip the move, so their release follows the press directly and the shape has
    // no dragged size.
    if (c.to != QPointF(200, 200)) moveTo(c.to, 3);
    release();

    EXPECT_TRUE(inSelectToolWithFolderTarget());
    const LayerList layers = drawn();
    if (c.kept) {
        ASSERT_EQ(layers.size(), 2u);
        const LayerPtr shape = layers.back();
        const QRectF b = *shape->boundingBox();
        // The absolute value covers drags to the left and up: a release at (120, 150) gives a box
        // 80 wide and 50 high.
        EXPECT_NEAR(b.width(), std::abs(c.to.x() - 200), 0.5);
        EXPECT_NEAR(b.height(), std::abs(c.to.y() - 200), 0.5);
        // originBounds must match the final size, not the size the layer had at the press.
        EXPECT_EQ(shape->originBounds, shape->boundingBox());
        // The whole drag adds one record, however many moves it took.
        EXPECT_EQ(provider().undoStack.size(), undoBefore.size() + 1);
        EXPECT_EQ(selector().selected, LayerList{shape});
    } else {
        EXPECT_EQ(layers, LayerList{existing});
        EXPECT_EQ(provider().undoStack, undoBefore);
        EXPECT_FALSE(selector().isSelected());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shape, ShapeSize,
    ::testing::Values(SizeCase{"TemplateClick", NVShape::rect, {200, 200}, false},
                      SizeCase{"LineClick", NVShape::line, {200, 200}, false},
                      SizeCase{"Template9x40", NVShape::rect, {209, 240}, true},
                      SizeCase{"Template40x9", NVShape::circle, {240, 209}, true},
                      SizeCase{"Template9x9", NVShape::rect, {209, 209}, false},
                      SizeCase{"Line9x40", NVShape::line, {209, 240}, true},
                      SizeCase{"Line9x9", NVShape::line, {209, 209}, false},
                      SizeCase{"TemplateUpLeft", NVShape::star, {120, 150}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShapeToolTest, DraggingUpLeftFlipsBothAxesAndBackFlipsThemBack) {
    use(NVShape::triangle);
    hover(QPointF(300, 300));
    press(QPointF(300, 300));
    // Fetched before the first move, so the press alone must already have inserted the layer.
    auto shape = std::dynamic_pointer_cast<ShapeLayer>(selector().lastLayer());
    ASSERT_TRUE(shape);
    moveTo(QPointF(380, 360), 2);
    EXPECT_FALSE(shape->inverseX);
    EXPECT_GT(vertexBias(*shape).y(), 0);  // apex up: the two base vertices lie below the centre
    const double upright = vertexBias(*shape).y();

    moveTo(QPointF(200, 220), 3);
    EXPECT_TRUE(shape->inverseX);
    EXPECT_TRUE(shape->inverseY);
    // The press point has become the bottom right corner, and the box is now 100 by 80.
    EXPECT_EQ(*shape->boundingBox(), QRectF(QPointF(200, 220), QPointF(300, 300)));
    // The bias grows with the height, from 60 to 80, and changes sign with the flip: +10 would
    // become about -13.3.
    EXPECT_NEAR(vertexBias(*shape).y(), -upright * 80 / 60, 0.5);

    moveTo(QPointF(380, 360), 3);
    EXPECT_FALSE(shape->inverseX);
    EXPECT_FALSE(shape->inverseY);
    // Returning to the first position must restore the first shape, so flips and scales may not
    // add up over the moves.
    EXPECT_NEAR(vertexBias(*shape).y(), upright, 0.5);
    release();
}

TEST_F(ShapeToolTest, ShiftKeepsTheSquareAndFollowsTheShorterSide) {
    use(NVShape::rect);
    keys.press(Qt::Key_Shift);
    hover(QPointF(100, 100));
    press(QPointF(100, 100));
    moveTo(QPointF(180, 130), 1);
    // The pointer is 150 across and 60 down from the press, so the shorter side makes a square of
    // 60.
    moveTo(QPointF(250, 160), 3);
    auto shape = selector().lastLayer();
    ASSERT_TRUE(shape);
    const QRectF b = *shape->boundingBox();
    EXPECT_NEAR(b.width(), b.height(), 1e-3);
    EXPECT_NEAR(b.height(), 60, 0.5);
    EXPECT_NEAR(b.left(), 100, 1e-3);
    EXPECT_NEAR(b.top(), 100, 1e-3);
    release();
    // Lets go of the key so that it does not stay held after the case.
    keys.release(Qt::Key_Shift);
}

TEST_F(ShapeToolTest, TheLineEndFollowsThePointer) {
    use(NVShape::line);
    hover(QPointF(100, 100));
    press(QPointF(100, 100));
    auto line = std::dynamic_pointer_cast<LineShapeLayer>(selector().lastLayer());
    ASSERT_TRUE(line);
    // The targets lie down right, down left and up right of the press, so the end must follow in
    // different directions.
    for (QPointF to : {QPointF(180, 130), QPointF(50, 300), QPointF(400, 90)}) {
        moveTo(to, 2);
        const std::vector<PathSegment> s = line->path.segments();
        // Each move replaces the end point; no further segments pile up.
        ASSERT_EQ(s.size(), 2u);
        EXPECT_EQ(s[0].points[0], (PathPoint{100, 100}));
        EXPECT_EQ(s[1].points[1], (PathPoint{float(to.x()), float(to.y())}));
    }
    moveTo(QPointF(-5, 200));  // off the canvas's left edge: ignored
    // The end stays at the last accepted target of the loop.
    EXPECT_EQ(line->path.segments()[1].points[1], (PathPoint{400, 90}));
    release();
    EXPECT_TRUE(onBoard(line));
    EXPECT_EQ(line->pathStyle, LayerMixin::blackStrokeStyle());
}

TEST_F(ShapeToolTest, AReleaseThatArrivesBeforeTheInsertionCompletesIsAppliedWhenItDoes) {
    use(NVShape::rect);
    auto* session = dynamic_cast<DrawShapeSession*>(&app->sessionCategory());
    ASSERT_TRUE(session);
    // An insertion still under way: the release waits for it.
    session->inserting = true;
    // Nothing was pressed here; the flag set above is what puts the session in the waiting state.
    release();
    EXPECT_TRUE(session->releasedEarly);
    // The tool has not switched back, because the release is only noted while the insertion runs.
    EXPECT_FALSE(inSelectToolWithFolderTarget());
}

TEST_F(ShapeToolTest, ADraggedTemplateLooksLikeTheShape) {
    use(NVShape::circle);
    drag(QPointF(100, 100), QPointF(300, 200), 5);
    const QImage image = render();
    keep(image, "shape_dragged");
    // Lightness runs from 0 to 255, so below 60 allows for some blending at the edges.
    auto dark = [&](int x, int y) { return image.pixelColor(x, y).lightness() < 60; };
    EXPECT_TRUE(dark(200, 150));  // the centre is filled
    // The ellipse has its centre at (200, 150) and half-axes of 100 and 50. At x 110 the sum is
    // 0.9 squared, 0.81, which is below 1 and so inside.
    EXPECT_TRUE(dark(110, 150));  // the ellipse reaches near its left and right ends
    EXPECT_TRUE(dark(290, 150));
    // Here 0.95 squared plus 0.9 squared is about 1.71, above 1 and so outside the ellipse though
    // inside its box.
    EXPECT_FALSE(dark(105, 105));  // but not the corners of its box
    EXPECT_FALSE(dark(295, 195));
    EXPECT_FALSE(dark(320, 150));
}
