// The navigation every tool shares (trackpad pan-zoom, two-finger touch, scroll bars) and the two
// thin tools: the hand tool and the text tool.
#include "core/graphic/layer/feature/nv_cut_pad_material_layer.h"
#include "core/graphic/layer/text_layer.h"
#include "core/painting_board/output_board.h"
#include "tools_fixture.h"

using fx::square;
using tfx::ToolsTest;

namespace navigation_test {

// Drives the tool handler with synthetic trackpad, touch, scroll bar and pointer input, then reads
// the outcome from the bounds of the board, the mat or a layer. The plain fixture works on the
// board ToolsTest provides; the output fixture replaces it with an output board carrying a mat,
// where zooming is off and selections are confined. A touch gesture needs its pointers registered
// and a scale start before its updates, the first of which only sets the scale reference.
class NavigationTest : public ToolsTest {
protected:
    QRectF boardRect() { return *board->boardLayerBounds(); }
    // Registers the pointer ids directly, without any presses; touch updates are ignored unless
    // two are registered.
    void twoFingers() { gesture().gestureData->pointers = {0, 1}; }
    // The scale counts from the start of the gesture, not from the last update. The finger count
    // is what the details report, independent of the registered pointers.
    void touch(double scale, QPointF focal, int fingers = 2) {
        handler().onScaleUpdate(ScaleUpdateDetails{focal, focal, scale, fingers});
    }
};

// The output page with a 12-inch mat of 20 units per inch.
class OutputNavigationTest : public NavigationTest {
protected:
    void SetUp() override {
        NavigationTest::SetUp();
        board = app->createPaintingBoard<OutputBoard>(QByteArray());
        app->setSessionCategory(std::make_shared<CanvasOutputSession>());
        // In the output session the app has a current board only once an OutputBoard has been
        // created, so this checks that the tests act on the new one.
        ASSERT_EQ(app->paintingBoard(), board);
        mat = std::make_shared<NVCutPadMaterialLayer>(QByteArray(), nullptr);
        mat->margin = 25;
        mat->unitSpan = 20;
        // 290 is 12 inches of 20 units plus the margin of 25 on both sides. Margin and unit span
        // are set first, so that the layout is built from them.
        mat->build(QSizeF(290, 290), QSizeF(290, 290));
        provider().addLayer(mat);
    }
    QRectF work() { return *mat->workAreaBounds(); }
    std::shared_ptr<NVCutPadMaterialLayer> mat;
};

TEST_F(NavigationTest, ATrackpadPinchZoomsAboutThePointerAndAPanPans) {
    const QRectF before = boardRect();
    handler().onPointerPanZoomStart({{500, 400}});
    handler().onPointerPanZoomUpdate({{500, 400}, {0, 0}, 1.1});
    EXPECT_NEAR(boardRect().width(), before.width(), 0.01) << "the first pinch step only sets the reference";
    handler().onPointerPanZoomUpdate({{500, 400}, {0, 0}, 1.2});
    // A step scales by one plus the difference of the two scales, 1 + (1.2 - 1.1) = 1.1, not by
    // their quotient of about 1.09.
    EXPECT_NEAR(boardRect().width(), before.width() * 1.1, 0.01);
    const QRectF zoomed = boardRect();
    // A scale of exactly 1 marks a pure pan; taken as a pinch step after 1.2 it would shrink the
    // board.
    handler().onPointerPanZoomUpdate({{500, 400}, {-30, -20}, 1});
    EXPECT_NEAR(boardRect().left(), zoomed.left() - 30, 0.01);
    EXPECT_NEAR(boardRect().top(), zoomed.top() - 20, 0.01);
    EXPECT_EQ(gesture().gestureData->lastFocalPoint, QPointF(500, 400));
}

TEST_F(OutputNavigationTest, ATrackpadPinchDoesNothingButItsPanPans) {
    const QRectF before = work();
    handler().onPointerPanZoomStart({{100, 100}});
    handler().onPointerPanZoomUpdate({{100, 100}, {0, 0}, 1.5});
    // A second step is needed, since the first would only set the reference and prove nothing.
    handler().onPointerPanZoomUpdate({{100, 100}, {0, 0}, 2});
    EXPECT_EQ(work(), before);
    handler().onPointerPanZoomUpdate({{100, 100}, {0, -15}, 1});
    EXPECT_NEAR(work().top(), before.top() - 15, 0.01);
    EXPECT_NEAR(work().width(), before.width(), 0.01);
}

TEST_F(NavigationTest, TheFirstTouchUpdateScalesByOneAndSetsTheReference) {
    twoFingers();
    const QRectF before = boardRect();
    handler().onScaleStart({{400, 300}});
    touch(1.3, {400, 300});
    EXPECT_NEAR(boardRect().width(), before.width(), 0.01);
    ASSERT_TRUE(gesture().lastScale.has_value());
    EXPECT_DOUBLE_EQ(*gesture().lastScale, 1.3);
}

TEST_F(NavigationTest, ASlowPinchPansUntilTheChangePassesAThreshold) {
    twoFingers();
    handler().onScaleStart({{400, 300}});
    touch(1.0, {400, 300});
    const QRectF start = boardRect();
    touch(1.02, {390, 295});
    touch(1.04, {380, 290});
    EXPECT_NEAR(boardRect().width(), start.width(), 0.01) << "small changes pan";
    EXPECT_NEAR(boardRect().left(), start.left() - 20, 0.01);
    EXPECT_NEAR(boardRect().top(), start.top() - 10, 0.01);
    // The reference is still 1.0, as the panning updates left it alone, so the change is 0.07 and
    // the board grows by all of it. Had 1.04 become the reference, a slow pinch made of small
    // steps might never zoom.
    touch(1.07, {380, 290});
    EXPECT_NEAR(boardRect().width(), start.width() * 1.07, 0.01) << "the whole change at once";
}

TEST_F(NavigationTest, TouchNeedsTwoRegisteredFingers) {
    const QRectF before = boardRect();
    // The pen tool's press registers no pointers.
    app->setSessionCategory(std::make_shared<PenToolSession>());
    handler().onScaleStart({{400, 300}});
    // The focal point lies 100 units from the start on both axes, so an accepted update would show
    // as a pan even though the first one does not zoom.
    touch(1.5, {300, 200});
    EXPECT_EQ(boardRect(), before);
    twoFingers();
    touch(1.5, {300, 200}, 1);
    EXPECT_EQ(boardRect(), before) << "the details must report more than one finger";
}

TEST_F(OutputNavigationTest, AMatLayoutNeverZoomsAndPansOnlyVertically) {
    twoFingers();
    const QRectF before = work();
    handler().onScaleStart({{100, 100}});
    touch(1.5, {90, 80});
    // The focal point has now moved by (-20, -40) since the start. Only the -40 reaches the mat,
    // and it includes the first update's -20.
    touch(2.5, {80, 60});
    EXPECT_NEAR(work().width(), before.width(), 0.01);
    EXPECT_NEAR(work().left(), before.left(), 0.01);
    EXPECT_NEAR(work().top(), before.top() - 40, 0.01);
}

TEST_F(NavigationTest, ScrollBarsPutTheBoardsEdgeAtMinusTheOffset) {
    // The value is an absolute scroll offset, not a step, and each call moves its own axis only.
    handler().panUpdate(Qt::Horizontal, 200);
    EXPECT_NEAR(boardRect().left(), -200, 0.01);
    handler().panUpdate(Qt::Vertical, 150);
    EXPECT_NEAR(boardRect().top(), -150, 0.01);
    EXPECT_NEAR(boardRect().left(), -200, 0.01);
}

TEST_F(NavigationTest, NavigationWithoutABoardDoesNothing) {
    // No OutputBoard was created, so this session has no board. The calls below pass simply by
    // returning.
    app->setSessionCategory(std::make_shared<CanvasOutputSession>());
    ASSERT_EQ(app->paintingBoard(), nullptr);
    handler().onPointerPanZoomStart({{1, 1}});
    handler().onPointerPanZoomUpdate({{1, 1}, {5, 5}, 1.5});
    handler().onScaleStart({{1, 1}});
    handler().onScaleUpdate({{1, 1}, {1, 1}, 2, 2});
    handler().panUpdate(Qt::Horizontal, 10);
    SUCCEED();
}

// ---- the output board's select tool ----

TEST_F(OutputNavigationTest, TheSelectionStaysInsideTheMatsWorkAreaOnAllFourSides) {
    const QRectF w = work();
    struct Case {
        const char* name;
        QPointF by;
        QPointF topLeft;  // expected, from the work area's top-left
    };
    const Case cases[] = {
        {"left", {-200, 0}, {0, 100}},
        {"top", {0, -200}, {100, 0}},
        {"right", {400, 0}, {w.width() - 20, 100}},
        {"bottom", {0, 400}, {100, w.height() - 20}},
    };
    for (const Case& c : cases) {
        auto s = square(w.left() + 100, w.top() + 100, 20);
        put({s});
        const QPointF from = s->boundingBox()->center();
        press(from);
        ASSERT_EQ(selector().selected, LayerList({s})) << c.name;
        // The target is kept at 0 or above. The travel must still exceed the 100 units between the
        // square and the edge, or the limit would not be reached.
        moveTo(QPointF(std::max(0.0, from.x() + c.by.x()), std::max(0.0, from.y() + c.by.y())), 10);
        release();
        EXPECT_NEAR(s->boundingBox()->left() - w.left(), c.topLeft.x(), 0.01) << c.name;
        EXPECT_NEAR(s->boundingBox()->top() - w.top(), c.topLeft.y(), 0.01) << c.name;
        // The next case puts its square at the same spot, so this one and its selection have to go
        // first.
        provider().remove(s);
        selector().resetAll();
    }
}

TEST_F(OutputNavigationTest, ASelectionScaledPastTheMaterialShrinksBackIntoItAtTheRelease) {
    const QRectF material = *mat->materialAreaBounds();
    auto s = square(work().left() + 10, work().top() + 10, 20);
    put({s});
    selector().replaceAllLayers({s});
    board->redrawOverLayer({s});
    const QPointF handle = frame()->bounds.bottomRight();  // a small selection gets a 60 x 60 frame
    hover(handle);
    ASSERT_EQ(app->hoverMode, MouseHoverMode::scaleBottomRight);
    press(handle);
    moveTo(handle + QPointF(400, 400), 4);
    EXPECT_GT(s->boundingBox()->width(), material.width()) << "the drag itself is not limited";
    release();
    const QRectF after = *s->boundingBox();
    // Two areas count here: the size is held to the material, the top-left corner to the work
    // area.
    EXPECT_LE(after.width(), material.width() + 0.01);
    EXPECT_LE(after.height(), material.height() + 0.01);
    EXPECT_GE(after.left(), work().left() - 0.01);
    EXPECT_GE(after.top(), work().top() - 0.01);
}

TEST_F(OutputNavigationTest, TheTooltipCountsFromTheWorkAreaInMatInches) {
    auto s = square(work().left() + 40, work().top() + 20, 20);
    put({s});
    press({work().left() + 50, work().top() + 30});
    moveTo({work().left() + 60, work().top() + 30});
    ASSERT_TRUE(frame() && frame()->tooltip);
    // The square starts 40 units in and moves by 10, so X is 50 / 20 = 2.50; Y is 20 / 20 = 1.00.
    // The text is read before the release, while the drag is still on.
    EXPECT_EQ(*frame()->tooltip, "X:2.50 in  Y:1.00 in");
    release();
}

// ---- the hand tool and the text tool ----

TEST_F(NavigationTest, TheTextToolEndsEditingOnAnEmptySpotAndSelectsALayer) {
    auto t = std::make_shared<TextLayer>(fx::rectPath(200, 200, 100, 40), fx::fillStyle(0xFF0000FF), QByteArray(),
                                         "Aclonica", 64, "Hi");
    auto s = square(400, 200, 50);
    put({t, s});
    selector().replaceAllLayers({t});
    board->redrawOverLayer({t});
    app->setSessionCategory(std::make_shared<TextEditSession>());

    // Inside the square at 400..450 x 200..250, whereas (700, 700) below hits no layer.
    press({425, 225});
    EXPECT_EQ(selector().selected, LayerList({s})) << "another layer is selected";
    EXPECT_EQ(typeid(app->sessionCategory()), typeid(TextEditSession)) << "and editing goes on";

    press({700, 700});
    EXPECT_FALSE(selector().isSelected());
    EXPECT_FALSE(frameShown());
    EXPECT_TRUE(app->isSelectSession());
    EXPECT_EQ(selector().target, SelectorTarget::folder);
}

TEST_F(NavigationTest, MovesDoNothingWhileATextIsEdited) {
    auto s = square(400, 200, 50);
    put({s});
    selector().replaceAllLayers({s});
    board->redrawOverLayer({s});
    app->setSessionCategory(std::make_shared<TextEditSession>());
    // The square is selected and framed, so a move treated as a drag would have something to
    // shift.
    moveTo({500, 300}, 3);
    EXPECT_EQ(*s->boundingBox(), QRectF(400, 200, 50, 50));
}

TEST_F(NavigationTest, SpaceAndADragPanWithTheHandToolAndLeaveIt) {
    auto s = square(400, 200, 50);
    put({s});
    const QRectF before = boardRect();
    down(Qt::Key_Space);
    // The press, not the Space key alone, is what must have switched to the hand tool. The release
    // switches back while Space is still down.
    press({600, 500});
    EXPECT_EQ(typeid(app->sessionCategory()), typeid(CanvasDragSession));
    moveTo({550, 470}, 3);
    release();
    EXPECT_NEAR(boardRect().left(), before.left() - 50, 0.01);
    EXPECT_NEAR(boardRect().top(), before.top() - 30, 0.01);
    EXPECT_TRUE(app->isSelectSession()) << "the hand tool lasts one drag";
    EXPECT_EQ(provider().undoStack.size(), 0u);
    up(Qt::Key_Space);
    EXPECT_TRUE(keys.logicalKeysPressed().isEmpty());
}

}  // namespace navigation_test
