// The pen: its state machine, the preview it renders, and drawing through the handler.
#include <QLineF>

#include "core/graphic/operation/layer_transform_operation.h"
#include "core/provider/gesture_provider.h"
#include "core/tool_handler/draw_tool_state.h"
#include "core/tool_handler/pen_tool_handler.h"
#include "drawing_fixture.h"
#include "support/layer_fixtures.h"

using namespace dfx;

namespace {

// Tests the pen at two levels. Tables of acts go straight into DrawToolState, where a press, move,
// hover, release or end changes the status, the finished segments and the segment still being
// formed. The later tests enter a pen session and send pointer input through the fixture, then
// look at the path layer, the undo stack, the selection and the rendered pixels. Finishing a path
// leaves the pen session, so a test that inspects the path afterwards must take hold of its layer
// while the session still runs.
struct Step {
    DrawAct act;
    QPointF at;
};

// What the state must look like after the last step: segments lists the verbs already finished,
// current is the verb of the segment still being formed or nullopt when there is none, and started
// tells whether a start point is held.
struct MachineCase {
    const char* name;
    std::vector<Step> steps;
    DrawToolStatus status;
    std::vector<PathVerb> segments;
    std::optional<PathVerb> current;
    std::size_t recentPoints;
    bool started;
};
// GoogleTest finds this through the argument's namespace, so it has to stay beside MachineCase;
// failures then show the case name instead of raw bytes.
void PrintTo(const MachineCase& c, std::ostream* os) { *os << c.name; }

std::vector<MachineCase> machineCases() {
    using enum DrawAct;
    using S = DrawToolStatus;
    using V = PathVerb;
    const QPointF a(10, 10), b(50, 20), c(80, 60), d(90, 90);
    // A press and a release each add a recent point, while a hover or a move adds none: down a, up
    // a gives 2, down b makes 3, and up b leaves it at 3 because that is the limit. Ending drops
    // the recent points, the start point and the rubber band but keeps the finished segments. Acts
    // before the first press change nothing that the table checks.
    return {
        {"FirstDownStarts", {{down, a}}, S::start, {}, V::Move, 1, true},
        {"FirstClickLeavesTheMove", {{down, a}, {up, a}}, S::next, {V::Move}, std::nullopt, 2, true},
        {"HoverIsARubberBand", {{down, a}, {up, a}, {hover, b}}, S::next, {V::Move}, V::Line, 2, true},
        {"SecondDownIsALineToItself", {{down, a}, {up, a}, {down, b}}, S::next, {V::Move}, V::Line, 3, true},
        {"SecondClickAddsTheLine", {{down, a}, {up, a}, {down, b}, {up, b}}, S::next, {V::Move, V::Line}, std::nullopt, 3, true},
        {"RecentPointsKeepThree", {{down, a}, {up, a}, {down, b}, {up, b}, {down, c}}, S::next, {V::Move, V::Line}, V::Line, 3, true},
        {"DragBendsIntoACubic", {{down, a}, {up, a}, {down, b}, {move, c}}, S::move, {V::Move}, V::Cubic, 3, true},
        {"DragReleaseAddsTheCubic", {{down, a}, {up, a}, {down, b}, {move, c}, {up, c}}, S::next, {V::Move, V::Cubic}, std::nullopt, 3, true},
        {"DragAtTheFirstPoint", {{down, a}, {move, b}, {up, b}}, S::next, {V::Cubic}, std::nullopt, 2, true},
        {"DownWhileDraggingOnlyRecords", {{down, a}, {up, a}, {down, b}, {move, c}, {down, d}}, S::move, {V::Move}, V::Cubic, 3, true},
        {"HoverBeforeTheFirstPointDoesNothing", {{hover, a}}, S::none, {}, std::nullopt, 0, false},
        {"UpBeforeTheFirstPointDoesNothing", {{up, a}}, S::none, {}, std::nullopt, 0, false},
        {"MoveBeforeTheFirstPointDoesNothing", {{move, a}, {down, b}}, S::start, {}, V::Move, 1, true},
        {"EndKeepsTheSegments", {{down, a}, {up, a}, {down, b}, {up, b}, {hover, c}, {end, c}}, S::end, {V::Move, V::Line}, std::nullopt, 0, false},
        {"DownAfterTheEndDoesNothing", {{down, a}, {up, a}, {end, a}, {down, b}}, S::end, {V::Move}, std::nullopt, 0, false},
    };
}

class PenMachine : public ::testing::TestWithParam<MachineCase> {};

std::vector<QPointF> points(const Path& p) {
    std::vector<QPointF> out;
    for (const PathPoint& q : p.points()) out.emplace_back(q.x, q.y);
    return out;
}

// The stored floats are widened to double for the comparison, so look for coordinates that a float
// holds exactly, such as whole numbers.
bool hasPoint(const Path& p, QPointF at) {
    const auto all = points(p);
    return std::find(all.begin(), all.end(), at) != all.end();
}

}  // namespace

TEST_P(PenMachine, EachActMovesTheStateAsTheTableSays) {
    const MachineCase& c = GetParam();
    DrawToolState state;
    for (const Step& s : c.steps) state.draw(s.act, s.at);
    EXPECT_EQ(state.toolStatus, c.status);
    std::vector<PathVerb> verbs;
    for (const PathSegment& s : state.segments) verbs.push_back(s.verb);
    EXPECT_EQ(verbs, c.segments);
    EXPECT_EQ(state.currentSegment ? std::optional<PathVerb>(state.currentSegment->verb) : std::nullopt, c.current);
    EXPECT_EQ(state.recentPoints.size(), c.recentPoints);
    EXPECT_EQ(state.startPoint.has_value(), c.started);
    // The last act is recorded even when the state ignores it, as with a release before the first
    // point. Each case needs at least one step, since back() on an empty list is undefined.
    EXPECT_EQ(state.lastAct, c.steps.back().act);
}

// The case names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Pen, PenMachine, ::testing::ValuesIn(machineCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PenState, MirrorPointReflectsThroughTheCentre) {
    // The mirror is twice the centre minus the point: 2 * 10 - 13 = 7 and 2 * 20 - 16 = 24.
    EXPECT_EQ(calculateMirrorPoint(QPointF(10, 20), QPointF(13, 16)), QPointF(7, 24));
    EXPECT_EQ(calculateMirrorPoint(QPointF(0, 0), QPointF(0, 0)), QPointF(0, 0));
}

TEST(PenState, ACubicOverlayMarksBothControlsAndTheMouseAndDrawsTheHandle) {
    Path overlay;
    PathSegment cubic;
    cubic.verb = PathVerb::Cubic;
    cubic.points = {PathPoint{90, 90}, PathPoint{10, 10}, PathPoint{50, 50}, PathPoint{50, 50}};
    DrawToolState::renderSegmentOverlay(overlay, cubic);
    // Three 5 x 5 markers and the polyline p1 -> p2 -> p0 -> p3.
    EXPECT_EQ(overlay.contourCount(), 4);
    // A marker reaches 2.5 to each side of its point, so the bounds run from 10 - 2.5 to 90 + 2.5.
    // Without a marker on p0 they would stop at 90.
    EXPECT_EQ(overlay.controlBounds(), QRectF(QPointF(7.5, 7.5), QPointF(92.5, 92.5)));
    const auto pts = points(overlay);
    const std::vector<QPointF> tail(pts.end() - 4, pts.end());
    EXPECT_EQ(tail, (std::vector<QPointF>{{10, 10}, {50, 50}, {90, 90}, {50, 50}}));
}

TEST(PenState, ADragAtTheFirstPointShowsOnlyItsHandle) {
    DrawToolState state;
    state.draw(DrawAct::down, QPointF(100, 100));
    // The handle end opposite the mouse is 2 * (100, 100) - (130, 120) = (70, 80). The path itself
    // keeps zero size, as there is no second point to draw to yet.
    state.draw(DrawAct::move, QPointF(130, 120));
    auto [main, overlay] = state.rendering();
    EXPECT_EQ(main.path.tightBounds(), QRectF(100, 100, 0, 0));
    EXPECT_TRUE(hasPoint(overlay.path, QPointF(70, 80)));  // the mirrored handle end
    state.draw(DrawAct::up, QPointF(130, 120));
    auto [after, afterOverlay] = state.rendering();
    EXPECT_EQ(after.path.tightBounds(), QRectF(100, 100, 0, 0));
    EXPECT_TRUE(hasPoint(afterOverlay.path, QPointF(70, 80)));
}

namespace {

class PenToolTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        enter(std::make_shared<PenToolSession>());
    }
    // Gives null once another session has taken over, so it also serves as the check that the pen
    // is still active. Fetch it anew after input instead of storing the pointer.
    PenToolSession* pen() { return dynamic_cast<PenToolSession*>(&app->sessionCategory()); }
    std::shared_ptr<DrawShapeLayer> pathLayer = nullptr;
    // Remembers the path layer while the pen session lasts.
    void keepPathLayer() {
        // Call this after the first point, as the session has no path layer before it, and before
        // the path is finished; later calls leave the kept layer as it is.
        if (pen()) pathLayer = pen()->pathLayer;
    }
};

}  // namespace

TEST_F(PenToolTest, AClickJustUnderFourFromTheStartClosesAndExactlyFourAddsAPoint) {
    const QPointF a(100, 100), b(200, 160);
    click(a);
    click(b);
    keepPathLayer();
    // The distance to the start is exactly 4, which is not close enough to close the path, so the
    // segments become a move and two lines.
    hover(QPointF(104, 100));
    press(QPointF(104, 100));
    release();
    ASSERT_TRUE(pen());
    EXPECT_EQ(pen()->penState.toolStatus, DrawToolStatus::next);
    EXPECT_EQ(pen()->penState.segments.size(), 3u);

    hover(QPointF(a.x() + 3.9, a.y()));
    press(QPointF(a.x() + 3.9, a.y()));
    release();
    EXPECT_TRUE(inSelectToolWithFolderTarget());
    ASSERT_TRUE(pathLayer);
    EXPECT_TRUE(onBoard(pathLayer));
    EXPECT_TRUE(pathLayer->path.isLastContourClosed());
    EXPECT_FALSE(hasPoint(pathLayer->path, QPointF(a.x() + 3.9, a.y())));
    EXPECT_EQ(pathLayer->path.tightBounds(), QRectF(a, QPointF(200, 160)));
    EXPECT_EQ(countOnBoard<DrawShapeLayer>(), 1);  // the preview went
    EXPECT_EQ(provider().undoStack.size(), 1u);
}

TEST_F(PenToolTest, AHorizontalLineFinishedWithTheSecondaryButtonIsDiscardedWithItsRecord) {
    auto before = fx::square(500, 500, 20);
    provider().addLayer(before, true);
    // Copied after the square was added, so the comparison below shows that discarding the flat
    // line, whose height is 0, takes away the pen's own record and no earlier one.
    const auto undoBefore = provider().undoStack;

    click(QPointF(100, 100));
    click(QPointF(220, 100));
    keepPathLayer();
    hover(QPointF(300, 180));
    press(QPointF(300, 180), PointerEvent::kSecondaryButton);
    release();

    EXPECT_TRUE(inSelectToolWithFolderTarget());
    ASSERT_TRUE(pathLayer);
    EXPECT_FALSE(onBoard(pathLayer));
    EXPECT_EQ(countOnBoard<DrawShapeLayer>(), 0);
    EXPECT_EQ(provider().undoStack, undoBefore);
    EXPECT_TRUE(provider().redoStack.empty());
    // Going back and forth once shows that no leftover record can bring the discarded line back,
    // while the square returns.
    provider().undo();
    provider().redo();
    EXPECT_FALSE(onBoard(pathLayer));
    EXPECT_TRUE(onBoard(before));
}

TEST_F(PenToolTest, TheRubberBandNeverEndsUpInTheFinishedPath) {
    click(QPointF(100, 100));
    click(QPointF(200, 150));
    keepPathLayer();
    hover(QPointF(260, 300));
    EXPECT_TRUE(hasPoint(pathLayer->path, QPointF(260, 300)));
    press(QPointF(260, 300), PointerEvent::kSecondaryButton);
    // Checked before any release, so it is the press itself that has to drop the rubber band.
    EXPECT_FALSE(hasPoint(pathLayer->path, QPointF(260, 300)));
    EXPECT_FALSE(pathLayer->path.isLastContourClosed());
    EXPECT_EQ(pathLayer->path.tightBounds(), QRectF(QPointF(100, 100), QPointF(200, 150)));
}

TEST_F(PenToolTest, PressAtBDraggedToPGivesTheMirroredCubic) {
    const QPointF a(100, 100), b(200, 100), p(240, 130);
    click(a);
    hover(b);
    press(b);
    moveTo(p, 3);
    release();
    keepPathLayer();
    ASSERT_TRUE(pathLayer);
    const std::vector<PathSegment> segments = pathLayer->path.segments();
    // Searched by verb, so the test does not depend on where the cubic stands among the segments.
    const auto cubic = std::find_if(segments.begin(), segments.end(), [](const PathSegment& s) { return s.verb == PathVerb::Cubic; });
    ASSERT_NE(cubic, segments.end());
    EXPECT_EQ(cubic->points[0], (PathPoint{100, 100}));
    EXPECT_EQ(cubic->points[1], (PathPoint{160, 70}));  // 2B - P
    EXPECT_EQ(cubic->points[2], (PathPoint{200, 100}));
    EXPECT_EQ(cubic->points[3], (PathPoint{200, 100}));
}

TEST_F(PenToolTest, TheMiddleButtonOnlyRepaints) {
    click(QPointF(100, 100));
    click(QPointF(200, 150));
    const std::vector<PathSegment> segments = pen()->penState.segments;
    press(QPointF(300, 300), PointerEvent::kMiddleButton);
    release();
    ASSERT_TRUE(pen());
    EXPECT_EQ(pen()->penState.segments, segments);
}

TEST_F(PenToolTest, FinishingReturnsToTheSelectToolAndRefreshesTheTree) {
    // Must exist before the input, as it hears only what fires while it lives; count() drains the
    // queued events before it counts.
    TreeNotices notices;
    click(QPointF(100, 100));
    click(QPointF(200, 150));
    press(QPointF(150, 250), PointerEvent::kSecondaryButton);
    release();
    EXPECT_TRUE(inSelectToolWithFolderTarget());
    EXPECT_GE(notices.count(LayerTreeOperation::refresh), 1);
}

TEST_F(PenToolTest, TouchAndStylusAreIgnored) {
    for (PointerDeviceKind kind : {PointerDeviceKind::touch, PointerDeviceKind::stylus, PointerDeviceKind::trackpad}) {
        hover(QPointF(100, 100), kind);
        press(QPointF(100, 100), PointerEvent::kPrimaryButton, kind);
        moveTo(QPointF(150, 150), 2, kind);
        release(kind);
    }
    ASSERT_TRUE(pen());
    EXPECT_EQ(pen()->penState.toolStatus, DrawToolStatus::none);
    EXPECT_FALSE(pen()->pathLayer);
    EXPECT_TRUE(provider().undoStack.empty());
}

TEST_F(PenToolTest, ASecondaryPressOrAReleaseBeforeTheFirstPointIsIgnored) {
    press(QPointF(100, 100), PointerEvent::kSecondaryButton);
    release();
    press(QPointF(100, 100), PointerEvent::kMiddleButton);
    release();
    ASSERT_TRUE(pen());
    EXPECT_EQ(pen()->penState.toolStatus, DrawToolStatus::none);
    EXPECT_EQ(countOnBoard<DrawShapeLayer>(), 0);
    // The ignored presses must not leave the pen stuck: a primary click afterwards still starts a
    // path.
    click(QPointF(100, 100));
    EXPECT_EQ(pen()->penState.toolStatus, DrawToolStatus::next);
}

TEST_F(PenToolTest, AFrameOnTopGoesWithTheSelectionAtThePress) {
    auto square = fx::square(400, 400, 30);
    provider().addLayer(square, false);
    firstPaint(*board);
    selector().replaceAllLayers({square});
    board->redrawOverLayer(selector().selected);
    // Makes sure a frame is there to begin with, or the count of 0 after the click would prove
    // nothing.
    ASSERT_EQ(countOnBoard<NVToolsOverlayer>(), 1);
    click(QPointF(100, 100));
    EXPECT_EQ(countOnBoard<NVToolsOverlayer>(), 0);
    EXPECT_FALSE(selector().isSelected());
}

TEST_F(PenToolTest, ThePathWithItsHandlesLooksRightWhileDrawing) {
    click(QPointF(100, 100));
    hover(QPointF(300, 120));
    press(QPointF(300, 120));
    // The button stays down, so the picture shows the cubic while it is still being bent.
    moveTo(QPointF(360, 220), 4);
    const QImage image = render();
    keep(image, "pen_drawing");
    // The curve's black stroke and the accent handle with its markers are drawn.
    auto near = [&](QPoint at, auto test) {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (test(image.pixelColor(at + QPoint(dx, dy)))) return true;
        return false;
    };
    auto dark = [](const QColor& c) { return c.red() < 90 && c.green() < 90 && c.blue() < 90; };
    auto accent = [](const QColor& c) { return c.blue() > 150 && c.green() > 150 && c.red() < 150; };
    EXPECT_TRUE(near(QPoint(100, 100), accent));  // start marker
    EXPECT_TRUE(near(QPoint(240, 20), accent));   // the mirrored handle end (2B - P)
    EXPECT_TRUE(near(QPoint(360, 220), accent));  // the mouse end of the handle
    EXPECT_TRUE(near(QPoint(300, 120), dark) || near(QPoint(300, 120), accent));
    // The curve bows up towards the mirrored handle, well above the chord from A to B.
    int top = image.height();
    // Finds the highest dark pixel near x = 200. The handle stays right of x = 237, so only the
    // curve can be met here; it passes at about y = 69, while the chord would be near 110. If
    // nothing dark is found, top keeps the image height and the first check fails.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 195; x <= 205; ++x)
            if (image.pixelColor(x, y).lightness() < 150) top = std::min(top, y);
    EXPECT_LT(top, 80);
    EXPECT_GT(top, 55);
}

// Points placed before a zoom or a scroll stay on the design where they were put: the path drawn
// after it runs through them as the view now shows them, and through the new point where clicked.
TEST_F(PenToolTest, PointsPlacedBeforeTheViewMovesMoveWithTheDesign) {
    const QPointF a(100, 100), b(220, 160), c(300, 120);
    click(a);
    click(b);
    keepPathLayer();
    ASSERT_TRUE(pathLayer);
    const QRectF was = *board->boardLayerBounds();
    GestureData& g = *board->gestureProvider->gestureData;
    // The transform is handed over through the shared gesture data, so it has to be set before
    // each call that applies it.
    g.transform = Matrix4::scaling(1.5, 1.5);
    LayerTransformOperation().applyCanvasScaleChange(QPointF(400, 300));
    g.transform = Matrix4::translation(-40, 25);
    LayerTransformOperation().applyCanvasScaleChange(QPointF(400, 300));
    const QRectF is = *board->boardLayerBounds();
    ASSERT_NE(is, was);
    // Carries a point along with the board by its offset from the top left corner, scaled by the
    // growth in width: on a board 1.5 times as wide, an offset of 100 becomes 150.
    const auto view = [&](QPointF p) { return is.topLeft() + (p - was.topLeft()) * (is.width() / was.width()); };
    hover(c);
    click(c);
    const std::vector<QPointF> drawn = points(pathLayer->path);
    ASSERT_GE(drawn.size(), 3u);
    // The first two points were placed under the old view and need mapping; c was clicked after
    // the change and is expected exactly where the pointer was.
    for (const QPointF& want : {view(a), view(b), c}) {
        EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [&](QPointF p) { return QLineF(p, want).length() < 0.01; }))
            << want.x() << ',' << want.y();
    }
}
