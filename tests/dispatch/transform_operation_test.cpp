/*
 * Drives zooming, panning, pinching, property inputs and mirroring on a fixture board, then checks
 * geometry and history. Input arrives as dispatched events or as direct calls on
 * LayerTransformOperation, and results are read back from the layers, the board bounds and the
 * undo stack. A view change rescales or shifts the layers' own coordinates, so expected lengths
 * are multiplied by the current zoom. Property inputs act on the selection, which is why layers
 * are put on the board and selected before such an event is dispatched.
 */
#include <QFile>
#include <numbers>

#include "core/event/canvas_event.h"
#include "core/event/hardware_event.h"
#include "core/event/layer_tool_event.h"
#include "core/graphic/operation/layer_transform_operation.h"
#include "core/utils/user_notice.h"
#include "localization/string_ext.h"
#include "dispatch_fixture.h"
#include "graphic_plugin_ffi/graphic.h"
#include "graphic_plugin_ffi/graphic_bindings.h"
#include "platform/pointer_event.h"
#include "support/build_paths.h"
#include "support/outline_compare.h"

using dfx::DispatchTest;
using fx::square;

namespace {

// The view matrix is applied on top of the current view, so zoomTo divides by the present zoom:
// going from 0.25 to 1 applies a factor of 4. Lengths from mm() also depend on the zoom at the
// moment of the call, so call it after the view has been set.
class TransformOperationTest : public DispatchTest {
protected:
    // Brings the board to this zoom about the view origin.
    void zoomTo(double z) { bfx::applyView(*board, Matrix4::scaling(z / zoom(), z / zoom())); }
    // The delta is vertical only, and the fixed pointer position gives a wheel zoom a point to
    // work about.
    PointerEvent wheel(double dy) {
        PointerEvent p;
        p.scrollDelta = QPointF(0, dy);
        p.localPosition = QPointF(300, 200);
        return p;
    }
    // Board units of a length in mm at the current zoom.
    double mm(double v) { return v / 25.4 * (10808.0 / 150) * zoom(); }
};

TEST_F(TransformOperationTest, ZoomCommandsStayWithinAQuarterAndFive) {
    put({square(0, 0)});
    // In these actions zoomOut raises the zoom number and zoomIn lowers it. Thirty steps out
    // therefore end at the upper limit of 5, and forty steps in at the lower limit of 0.25; the
    // counts only have to be large enough to reach the limits.
    for (int i = 0; i < 30; ++i) dispatch(ZoomInOutCanvasEvent(ZoomAction::zoomOut));
    EXPECT_NEAR(zoom(), 5, 1e-6);
    for (int i = 0; i < 40; ++i) dispatch(ZoomInOutCanvasEvent(ZoomAction::zoomIn));
    EXPECT_NEAR(zoom(), 0.25, 1e-6);
    // A positive wheel delta lowers the zoom as zoomIn does, so at the floor it must have no
    // effect. This covers the wheel's route to the limit separately from the command's.
    for (int i = 0; i < 3; ++i) {
        const PointerEvent towards = wheel(120);
        dispatch(MouseWheelEvent(MouseWheelAction::zoom), &towards);
    }
    EXPECT_NEAR(zoom(), 0.25, 1e-6);
    EXPECT_TRUE(provider().undoStack.empty()) << "view changes are not recorded";
}

TEST_F(TransformOperationTest, ZoomButtonsAreEnabledInsideTheRange) {
    struct Case {
        double zoom;
        bool zoomIn, zoomOut;
    } cases[] = {{0.25, false, true}, {1, true, true}, {5, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        zoomTo(c.zoom);
        // At 0.25 the number cannot go lower, so zoomIn is off; at 5 it cannot go higher, so
        // zoomOut is off. A fresh operation object is used for each query, so the answer has to
        // come from the board's state.
        EXPECT_EQ(LayerTransformOperation().zoomActionEnable(ZoomAction::zoomIn), c.zoomIn);
        EXPECT_EQ(LayerTransformOperation().zoomActionEnable(ZoomAction::zoomOut), c.zoomOut);
    }
}

TEST_F(TransformOperationTest, WheelZoomStepsByAHundredthAndMovesTheClipboardAlong) {
    auto a = square(100, 100, 50);
    put({a});
    // The clipboard copy is placed directly, without a copy command, so that its width can be
    // compared with the layer's after the same zoom step.
    board->clipBoardLayerDatas = {square(100, 100, 50)};
    // Events sent while the scene was being set up are dropped here, so the count below covers the
    // wheel step alone.
    bus.clear();
    const PointerEvent towards = wheel(120);
    dispatch(MouseWheelEvent(MouseWheelAction::zoom), &towards);
    EXPECT_NEAR(zoom(), 0.99, 1e-6);
    // One step takes the zoom from 1 to 0.99, and the width follows: 50 * 0.99 = 49.5.
    EXPECT_NEAR(a->boundingBox()->width(), 49.5, 1e-6);
    EXPECT_NEAR(board->clipBoardLayerDatas[0]->boundingBox()->width(), 49.5, 1e-6);
    EXPECT_EQ(bus.count<CanvasPanZoomDirtyEvent>(), 1);
    dispatch(ResetLayoutCanvasEvent());
    EXPECT_NEAR(zoom(), 0.75, 1e-6);
}

TEST_F(TransformOperationTest, PanKeepsTheViewCoveredByTheBoard) {
    auto a = square(100, 100);
    put({a});
    // The board starts with its corner at the view's origin, so moving it right and down would
    // uncover the view's left and top. The whole shift is cancelled, and the layer stays at (100,
    // 100) along with the board.
    LayerTransformOperation().translateCanvas(QPointF(80, 60));
    EXPECT_EQ(board->boardLayerBounds()->topLeft(), QPointF(0, 0)) << "left and top edges snap back";
    EXPECT_EQ(a->boundingBox()->topLeft(), QPointF(100, 100));
    // Each axis is limited on its own. The right edge would land at 10808 - 20000 = -9192 and is
    // held at 1000, while the vertical shift of -30 is within bounds and is kept.
    LayerTransformOperation().translateCanvas(QPointF(-20000, -30));
    EXPECT_NEAR(board->boardLayerBounds()->right(), 1000, 1e-6) << "right edge stays on the view's right";
    EXPECT_NEAR(board->boardLayerBounds()->top(), -30, 1e-6);
    // Scrolling the wheel pans vertically by a tenth of the delta.
    const PointerEvent down = wheel(100);
    dispatch(MouseWheelEvent(MouseWheelAction::scroll), &down);
    EXPECT_NEAR(board->boardLayerBounds()->top(), -40, 1e-6);
}

TEST_F(TransformOperationTest, TrackpadPinchIsHeldBetweenAQuarterAndFive) {
    // This is a reference to the board's own gesture data: the test writes the pinch matrix there,
    // and applyCanvasScaleChange picks it up.
    GestureData& g = *board->gestureProvider->gestureData;
    const QPointF focal(400, 300);
    g.transform = Matrix4::scaling(0.1, 0.1);
    LayerTransformOperation().applyCanvasScaleChange(focal);
    // A factor of 0.1 would give a width of 1080.8, but the result is held at a quarter of the
    // full 10808, which is 2702. At the other end, 5 * 10808 = 54040.
    EXPECT_NEAR(board->boardLayerBounds()->width(), 2702, 1e-3);
    const QRectF floor = *board->boardLayerBounds();
    g.transform = Matrix4::scaling(0.9, 0.9);
    LayerTransformOperation().applyCanvasScaleChange(focal);
    EXPECT_EQ(*board->boardLayerBounds(), floor) << "a shrinking pinch at the floor is ignored";
    g.transform = Matrix4::scaling(1.5, 1.5);
    LayerTransformOperation().applyCanvasScaleChange(focal);
    EXPECT_NEAR(board->boardLayerBounds()->width(), 2702 * 1.5, 1e-2);
    g.transform = Matrix4::scaling(100, 100);
    LayerTransformOperation().applyCanvasScaleChange(focal);
    EXPECT_NEAR(board->boardLayerBounds()->width(), 54040, 1e-2);
}

TEST_F(TransformOperationTest, WidthInputScalesWithOrWithoutTheRatioLock) {
    app->boardCenter().sizeUnit = SizeUnit::mm;
    struct Case {
        bool locked;
        double width, height;
    } cases[] = {{true, 50, 50}, {false, 50, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locked);
        // Both cases share one board, so layers and history are cleared to let each case expect
        // exactly one undo record.
        provider().clearAllLayersAndHistory();
        // At zoom 1, 100 mm is 100 / 25.4 * (10808 / 150), about 283.67 board units. Typing 50
        // halves the width to about 141.84, and the height follows only when the ratio is locked.
        auto a = square(200, 200, mm(100));
        put({a});
        select({a});
        board->ratioLocked = c.locked;
        const auto before = dfx::designSnapshot(provider());

        dispatch(PropertyEvent(NVLayerProperty::width, 50));

        EXPECT_NEAR(a->boundingBox()->width(), mm(c.width), 1e-3);
        EXPECT_NEAR(a->boundingBox()->height(), mm(c.height), 1e-3);
        EXPECT_NEAR(a->boundingBox()->left(), 200, 1e-3) << "scaled about the frame's top-left";
        ASSERT_EQ(provider().undoStack.size(), 1u);
        const auto after = dfx::designSnapshot(provider());
        dispatch(UndoEvent());
        EXPECT_EQ(dfx::designSnapshot(provider()), before);
        dispatch(RedoEvent());
        EXPECT_EQ(dfx::designSnapshot(provider()), after);
    }
}

TEST_F(TransformOperationTest, PositionInputsCountFromTheBoardCornerAtAnyZoom) {
    app->boardCenter().sizeUnit = SizeUnit::mm;
    zoomTo(2);
    // Moving the board's corner to (-500, -300) separates a position counted from the board from
    // one counted from the view. At zoom 2, 10 mm is about 56.73 units, so the expected left edge
    // is near -443.27.
    bfx::applyView(*board, Matrix4::translation(-500, -300));
    auto a = square(900, 700, 40);
    put({a});
    select({a});
    dispatch(PropertyEvent(NVLayerProperty::x, 10));
    dispatch(PropertyEvent(NVLayerProperty::y, 20));
    EXPECT_NEAR(a->boundingBox()->left(), -500 + mm(10), 1e-3);
    EXPECT_NEAR(a->boundingBox()->top(), -300 + mm(20), 1e-3);
    EXPECT_EQ(provider().undoStack.size(), 2u);
}

TEST_F(TransformOperationTest, AngleInputSetsOneLayerAndAddsToSeveral) {
    auto a = square(100, 100, 40);
    put({a});
    // The turn is about the square's centre, (120, 120), and is applied directly to the layer, so
    // it adds no undo record to the count checked below.
    a->transform(LayerMixin::effectiveTransform(LayerMixin::computeRotation(10 * std::numbers::pi / 180), QPointF(120, 120)));
    ASSERT_NEAR(a->angle, 10, 1e-6);
    select({a});
    // With one layer selected the input replaces the angle: 10 becomes 30, not 40.
    dispatch(PropertyEvent(NVLayerProperty::angle, 30));
    EXPECT_NEAR(a->angle, 30, 1e-6);
    EXPECT_EQ(provider().undoStack.size(), 1u);
    dispatch(PropertyEvent(NVLayerProperty::angle));
    EXPECT_NEAR(a->angle, 0, 1e-6) << "an absent value is 0";

    auto b = square(300, 100, 40);
    put({b});
    select({a, b});
    dispatch(PropertyEvent(NVLayerProperty::angle, 30));
    EXPECT_NEAR(a->angle, 30, 1e-6);
    EXPECT_NEAR(b->angle, 30, 1e-6);
    // The first input took both layers from 0 to 30, which setting would also have done. Only this
    // second one, reaching 60, shows that the value is added.
    dispatch(PropertyEvent(NVLayerProperty::angle, 30));
    EXPECT_NEAR(b->angle, 60, 1e-6);
    dispatch(UndoEvent());
    EXPECT_NEAR(b->angle, 30, 1e-6);
}

TEST_F(TransformOperationTest, LockToggleChangesNoLayerAndLeavesNoRecord) {
    auto a = square(100, 100, 40);
    put({a});
    select({a});
    const bool locked = board->ratioLocked;
    const auto before = dfx::snapshot(provider());
    dispatch(PropertyEvent(NVLayerProperty::lock));
    EXPECT_EQ(board->ratioLocked, !locked);
    EXPECT_EQ(dfx::snapshot(provider()), before);
    EXPECT_TRUE(provider().undoStack.empty());
}

// A text laid out by the text library, so that its outline can be rebuilt.
std::shared_ptr<TextLayer> laidOutText(double x, double y) {
    // The library path has to be set before parseFontPath calls into the text library.
    GraphicBindings::setLibraryPath(build_paths::graphicLibrary());
    QFile f(QStringLiteral(":/assets/fonts/Aclonica.ttf"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray font = f.readAll();
    Path outline = Graphic::parseFontPath(font, QStringLiteral("Hi"), 64, 0, 0, 1, TextLayoutAlign::Left);
    auto t = std::make_shared<TextLayer>(outline, fx::fillStyle(0xFF000000), font, QStringLiteral("Aclonica"), 64,
                                         QStringLiteral("Hi"));
    // The outline's bounds need not begin at the origin, so the shift is measured from them to put
    // their top-left corner at (x, y).
    const QRectF b = *t->boundingBox();
    t->transform(Matrix4::translation(x - b.left(), y - b.top()));
    return t;
}

TEST_F(TransformOperationTest, TextInputsResizeFontsAndSpaceTexts) {
    auto t1 = laidOutText(0, 0);
    auto t2 = laidOutText(0, 200);
    // Guards against an empty outline, for which the height comparison below would mean nothing.
    ASSERT_GT(t1->boundingBox()->width(), 10);
    put({t1, t2});
    select({t1, t2});
    ASSERT_EQ(selector().selectedTextLayer(), t2);
    dispatch(PropertyEvent(NVLayerProperty::fontLineSpace, 2));
    EXPECT_EQ(t2->lineSpace, 2);
    EXPECT_NE(t1->lineSpace, 2) << "only the last selected text";
    dispatch(PropertyEvent(NVLayerProperty::fontSpace, 5));
    EXPECT_EQ(t1->wordSpace, 5);
    EXPECT_EQ(t2->wordSpace, 5);
    const double height = t1->boundingBox()->height();
    // Font size is read relative to the board's scale, so the same scale is passed to each
    // fontSize call.
    const double zoom = Application::currentBoard()->getScale();
    dispatch(PropertyEvent(NVLayerProperty::fontSize, 128));
    EXPECT_DOUBLE_EQ(t1->fontSize(zoom), 128);
    EXPECT_NEAR(t1->boundingBox()->height(), 2 * height, 0.5);
    EXPECT_EQ(provider().undoStack.size(), 3u);
    dispatch(UndoEvent());
    EXPECT_NEAR(t1->fontSize(zoom), 64, 1e-9) << "undo of the size input restores the font size";
}

// The line-spacing input changes the last selected text only: its undo and redo leave the others
// as they are, whatever was done to them before.
TEST_F(TransformOperationTest, LineSpacingUndoLeavesTheTextsItDidNotChange) {
    auto t1 = laidOutText(0, 0);
    auto t2 = laidOutText(0, 200);
    put({t1, t2});
    // Scaling the first text directly leaves it in a state that no record describes, so an undo
    // that laid it out again would show up in its path or matrix.
    t1->transform(LayerMixin::effectiveTransform(Matrix4::scaling(2, 2), t1->boundingBox()->topLeft()));
    select({t1, t2});
    const Path path = t1->path;
    const Matrix4 matrix = t1->matrix;
    dispatch(PropertyEvent(NVLayerProperty::fontLineSpace, 2));
    ASSERT_EQ(t2->lineSpace, 2);
    const std::optional<double> lineSpace = t1->lineSpace;
    // Undo, redo and undo again, so the loop ends in the undone state and the second text's line
    // spacing is back to 1 or unset.
    for (bool undoing : {true, false, true}) {
        undoing ? dispatch(UndoEvent()) : dispatch(RedoEvent());
        EXPECT_EQ(t1->path, path);
        EXPECT_EQ(t1->matrix, matrix);
        EXPECT_EQ(t1->lineSpace, lineSpace);
    }
    EXPECT_EQ(t2->lineSpace.value_or(1), 1);
}

// An undo whose layout a text refuses changes no text, stays on the undo stack, and says why.
TEST_F(TransformOperationTest, AnUndoATextRefusesChangesNothingAndStays) {
    QStringList told;
    UserNotice::setPresenter([&](UserNotice::Kind, const QString& text) { told << text; });
    auto t1 = laidOutText(0, 0);
    auto t2 = laidOutText(0, 200);
    put({t1, t2});
    select({t1, t2});
    dispatch(PropertyEvent(NVLayerProperty::fontSize, 100));
    ASSERT_EQ(provider().undoStack.size(), 1u);
    // The same change, recorded with a size before it for the second text that no layout can take.
    select({t1, t2});
    LayerProvider::TransformMaps maps;
    for (const auto& t : {t1, t2}) {
        TextSizeSpacing was = t->sizeAndSpacing();
        // The first text gets a valid earlier size of 64, so its layout succeeds before the second
        // one's is refused. That exercises putting back a text that has already changed.
        was.viewFontSize = t == t2 ? 1e40 : 64;
        maps.originTextMap.insert(t->id, was);
        maps.newTextMap.insert(t->id, t->sizeAndSpacing());
    }
    IdValueMap<QRectF> bounds;
    for (const auto& t : {t1, t2}) bounds.insert(t->id, *t->boundingBox());
    // The same bounds are given for before and after, so the text maps carry the record's only
    // difference.
    provider().addLayerTransformToHistory(bounds, bounds, maps);
    ASSERT_EQ(provider().undoStack.size(), 2u);
    const Path p1 = t1->path, p2 = t2->path;
    const Matrix4 m2 = t2->matrix;

    dispatch(UndoEvent());
    // The first text, laid out before the second refused, is put back: within float rounding, far
    // below a pixel.
    EXPECT_LE(testutil::maxPointDistance(t1->path, p1), 1e-3);
    EXPECT_NEAR(t1->fontSize(Application::currentBoard()->getScale()), 100, 1e-9);
    EXPECT_EQ(t2->path, p2);
    EXPECT_EQ(t2->matrix, m2);
    EXPECT_EQ(provider().undoStack.size(), 2u) << "the record stays where it is";
    EXPECT_TRUE(provider().redoStack.empty());
    EXPECT_EQ(told, QStringList{StringExt::localString(QStringLiteral("THE_TEXT_WOULD_BECOME_TOO_LARGE"))});
    // The presenter refers to the local list of messages, so it is replaced before that list goes
    // out of scope.
    UserNotice::setPresenter({});
}

TEST_F(TransformOperationTest, MirrorStaysInPlace) {
    auto a = square(100, 50, 200);
    // The square is never put on the board: the operation works on the layers it is handed. A
    // mirrored square has the same bounds, so this checks position and size, not the flip itself.
    LayerTransformOperation().transformMirror({a});
    EXPECT_EQ(a->boundingBox(), QRectF(100, 50, 200, 200));
}

}  // namespace
