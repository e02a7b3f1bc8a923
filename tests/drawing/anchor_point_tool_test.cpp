// Node editing: pressing picks the nodes of a shape, dragging moves them, the release records.
#include "core/graphic/history/anchor_point_history.h"
#include "core/graphic/layer/text_layer.h"
#include "core/graphic/operation/layer_text_operation.h"
#include "core/tool_handler/anchor_point_tool_handler.h"
#include "drawing_fixture.h"

using namespace dfx;

namespace {

// Drives node editing with simulated pointer input and reads the results from the shape's path,
// the undo stack, the overlay layers on the board or a rendered picture. A test passes a path to
// edit(), then hovers, presses, moves and releases through the fixture. The shape is selected
// before the session is entered, because the overlay is expected to hold the selected shape. The
// constants are the corners of triangle().
const QPointF kA(100, 100), kB(300, 100), kC(300, 250);

std::shared_ptr<ShapeLayer> outline(const Path& path) {
    return std::make_shared<ShapeLayer>(path, LayerMixin::blackStrokeStyle());
}

// A triangle whose last line returns to the start explicitly: two anchors lie on A.
Path triangle() {
    Path p;
    p.moveTo(PathPoint{100, 100});
    p.lineTo(PathPoint{300, 100});
    p.lineTo(PathPoint{300, 250});
    p.lineTo(PathPoint{100, 100});
    p.close();
    return p;
}

// Narrows the position to the path's float coordinates and counts repeats: in triangle() A counts
// 2, since moveTo and the last lineTo both put a point there, while B counts 1.
int countPoint(const Path& p, QPointF at) {
    return int(std::count(p.points().begin(), p.points().end(), PathPoint{float(at.x()), float(at.y())}));
}

class AnchorToolTest : public DrawingTest {
protected:
    // Puts the shape on the board, selects it and starts node editing, as the A key does.
    std::shared_ptr<ShapeLayer> edit(const Path& path) {
        auto shape = outline(path);
        // Passing false keeps this setup off the undo stack; the tests that expect an empty stack,
        // or exactly one record after a drag, depend on it.
        provider().addLayer(shape, false);
        firstPaint(*board);
        selector().replaceAllLayers({shape});
        board->redrawOverLayer(selector().selected);
        enter(std::make_shared<LayerAnchorPointSession>());
        return shape;
    }
    std::shared_ptr<NVAnchorPointOverlayer> anchors() {
        return std::dynamic_pointer_cast<NVAnchorPointOverlayer>(selector().overlay);
    }
};

}  // namespace

TEST_F(AnchorToolTest, DraggingAnAnchorSharedByTwoSegmentsMovesBothEndsInOneUndoStep) {
    const auto shape = edit(triangle());
    ASSERT_TRUE(app->currentSessionType<LayerAnchorPointSession>());
    ASSERT_TRUE(anchors());
    EXPECT_EQ(anchors()->shape, shape);
    const Path before = shape->path;

    // Four moves of (5, 2.5) each must end up as a single record, and both points lying on A must
    // travel together, or the outline would split at that corner.
    drag(kA, kA + QPointF(20, 10), 4);

    const Path after = shape->path;
    EXPECT_EQ(countPoint(after, kA + QPointF(20, 10)), 2);
    EXPECT_EQ(countPoint(after, kA), 0);
    EXPECT_EQ(countPoint(after, kB), 1);
    EXPECT_TRUE(after.isLastContourClosed());
    ASSERT_EQ(provider().undoStack.size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<AnchorPointHistory>(provider().undoStack.back()));

    provider().undo();
    EXPECT_EQ(shape->path, before);
    provider().redo();
    EXPECT_EQ(shape->path, after);
}

TEST_F(AnchorToolTest, AControlPointOnItsAnchorStaysWhenTheAnchorIsPickedFirst) {
    Path p;
    p.moveTo(PathPoint{100, 100});
    p.cubicTo(PathPoint{100, 100}, PathPoint{250, 50}, PathPoint{300, 200});
    const auto shape = edit(p);
    hover(kA);
    press(kA);
    // Has to be read between the press and the move, which is why the steps of drag() are written
    // out here. The order of the picked nodes decides which one follows the pointer, and the test
    // accepts either order.
    const LayerList nodes = selector().selectedNodes;
    ASSERT_GE(nodes.size(), 2u);
    const bool anchorFirst = dynamic_cast<const AnchorShapeLayer*>(nodes.front().get()) != nullptr;
    moveTo(kA + QPointF(30, 40), 3);
    release();

    const std::vector<PathSegment> s = shape->path.segments();
    ASSERT_EQ(s.size(), 2u);
    const PathPoint moved{130, 140}, still{100, 100};
    // One node of the pair moves, from (100, 100) by (30, 40) to (130, 140). With the anchor
    // first, the move segment's point changes and the cubic's first control stays; otherwise it is
    // the other way round.
    EXPECT_EQ(s[0].points[0], anchorFirst ? moved : still);
    EXPECT_EQ(s[1].points[1], anchorFirst ? still : moved);
    EXPECT_EQ(s[1].points[3], (PathPoint{300, 200}));
}

TEST_F(AnchorToolTest, APressOnTextReturnsToTheSelectToolWithTheTextInANormalFrame) {
    // The text is made before edit(), which replaces the selection with the triangle, so finding
    // the text selected at the end shows that the click did it.
    auto text = LayerTextOperation().drawText(LayerTextOperation().textDefaultData(nullptr, QPointF(500, 400)));
    ASSERT_TRUE(text);
    edit(triangle());
    firstPaint(*board);
    const QPointF onText = text->boundingBox()->center();
    ASSERT_TRUE(text->hitTest(onText));

    press(onText);
    release();

    EXPECT_TRUE(inSelectToolWithFolderTarget());
    EXPECT_EQ(selector().selected, LayerList{text});
    EXPECT_EQ(countOnBoard<NVAnchorPointOverlayer>(), 0);
    EXPECT_EQ(countOnBoard<NVToolsOverlayer>(), 1);
}

TEST_F(AnchorToolTest, APressOnNothingReturnsWithNothingSelected) {
    edit(triangle());
    press(QPointF(700, 500));
    release();
    EXPECT_TRUE(inSelectToolWithFolderTarget());
    EXPECT_FALSE(selector().isSelected());
    EXPECT_EQ(countOnBoard<NVAnchorPointOverlayer>(), 0);
    EXPECT_EQ(countOnBoard<NVToolsOverlayer>(), 0);
}

TEST_F(AnchorToolTest, APressOnAnotherShapeShowsItsNodesInstead) {
    edit(triangle());
    Path square;
    square.addRect(QRectF(500, 300, 80, 80));
    auto other = outline(square);
    provider().addLayer(other, false);
    firstPaint(*board);

    // This is the middle of the square's top edge, x from 500 to 580 at y = 300, so it hits the
    // stroke yet stays 40 away from the nearest corner node.
    press(QPointF(540, 300));
    release();

    EXPECT_TRUE(app->currentSessionType<LayerAnchorPointSession>());
    ASSERT_TRUE(anchors());
    EXPECT_EQ(anchors()->shape, other);
    EXPECT_EQ(countOnBoard<NVAnchorPointOverlayer>(), 1);
}

TEST_F(AnchorToolTest, PressAndReleaseWithoutAMoveRecordNothing) {
    const auto shape = edit(triangle());
    const Path before = shape->path;
    hover(kB);
    press(kB);
    release();
    EXPECT_TRUE(provider().undoStack.empty());
    EXPECT_EQ(shape->path, before);
}

TEST_F(AnchorToolTest, ACircleOfConicsKeepsItsWeightsAfterADrag) {
    Path circle;
    circle.addOval(QRectF(100, 100, 200, 200));
    const auto shape = edit(circle);
    const std::vector<float> weights = shape->path.conicWeights();
    // Without this, a path that has no conics would pass, as two empty lists compare equal.
    ASSERT_FALSE(weights.empty());

    // The circle has its centre at (200, 200) and a radius of 100, so (300, 200) is its rightmost
    // node; moving it 40 to the right makes 340 the new right bound.
    drag(QPointF(300, 200), QPointF(340, 200), 4);

    EXPECT_EQ(shape->path.conicWeights(), weights);
    EXPECT_EQ(countPoint(shape->path, QPointF(340, 200)), 2);  // the contour's start and end
    EXPECT_NEAR(shape->path.tightBounds().right(), 340, 1e-3);
}

TEST_F(AnchorToolTest, AnEditedNodeLooksRight) {
    Path p = triangle();
    p.moveTo(PathPoint{400, 300});
    p.cubicTo(PathPoint{450, 200}, PathPoint{600, 200}, PathPoint{650, 350});
    const auto shape = edit(p);
    drag(kC, QPointF(200, 300), 4);
    const QImage image = render();
    keep(image, "node_edited");
    // White paper fails this on red, and the black outline fails it on blue and green.
    auto accent = [](const QColor& c) { return c.blue() > 150 && c.green() > 150 && c.red() < 150; };
    // Searches a square of 13 x 13 pixels, since the centre pixel of a ring need not carry its
    // colour.
    auto around = [&](QPoint at, auto test) {
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -6; dx <= 6; ++dx)
                if (test(image.pixelColor(at + QPoint(dx, dy)))) return true;
        return false;
    };
    EXPECT_TRUE(around(QPoint(200, 300), accent));   // the ring moved with the node
    EXPECT_FALSE(around(QPoint(300, 250), accent));  // and left its old place
    // The edges now run to the new spot: halfway from B to the node lies on the outline.
    const QPoint mid(250, 200);
    EXPECT_TRUE(around(mid, [](const QColor& c) { return c.lightness() < 120; }));
    // The curve shows its two control points as filled dots at the ends of its handles.
    auto filled = [&](QPoint at) { return accent(image.pixelColor(at)); };
    EXPECT_TRUE(filled(QPoint(450, 200)));
    EXPECT_TRUE(filled(QPoint(600, 200)));
    EXPECT_TRUE(around(QPoint(425, 250), accent));  // on the handle from the start to its control
}
