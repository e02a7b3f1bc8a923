/*
 * Sends events straight to EventDispatcher and checks what each one changes: the active session,
 * the selection, the board's layer list, the undo stack and the events recorded on the bus. Most
 * tests lay shapes with put, select some, dispatch one event and compare. The recorder keeps
 * everything since its last clear, so tests that count events clear it after their preparation or
 * rely on the clear in SetUp. A second fixture further down opens the contour offset session,
 * whose outline arrives only after dispatch has returned, so its test has to wait before it
 * measures.
 */
#include "core/event/canvas_event.h"
#include "core/event/hardware_event.h"
#include "core/event/layer_operation_event.h"
#include "core/event/layer_tool_event.h"
#include "core/graphic/layer/feature/nv_anchor_point_overlayer.h"
#include "core/graphic/layer/feature/nv_tools_overlayer.h"
#include "core/graphic/common/nv_shape.h"
#include "dispatch_fixture.h"
#include "localization/i18n_event.h"
#include "platform/pointer_event.h"

using dfx::DispatchTest;
using fx::square;

namespace {

class DispatcherTest : public DispatchTest {};

TEST_F(DispatcherTest, NodeEditingNeedsAShapeSelectedLast) {
    auto t = dfx::text(0, 0);
    auto s = square(200, 0);
    put({t, s});
    // One session object serves all three attempts, so the pointer comparison below proves that
    // the third dispatch installed this very session and not a copy.
    auto anchor = std::make_shared<LayerAnchorPointSession>();
    dispatch(UserSessionEvent(anchor));
    EXPECT_TRUE(app->isSelectSession()) << "empty selection: the switch is dropped";
    select({t});
    dispatch(UserSessionEvent(anchor));
    EXPECT_TRUE(app->isSelectSession()) << "a text selected last: dropped";

    select({s});
    bus.clear();
    dispatch(UserSessionEvent(anchor));
    EXPECT_EQ(app->sessionPtr(), anchor);
    EXPECT_EQ(selector().target, SelectorTarget::path);
    EXPECT_EQ(selector().selected, LayerList({s}));
    // The provider's list runs in paint order, so an overlay that lies above the shapes is its
    // last entry.
    EXPECT_NE(dynamic_cast<NVAnchorPointOverlayer*>(provider().layers.back().get()), nullptr);

    // Back to the select tool: the ordinary frame takes the node overlay's place.
    dispatch(UserSessionEvent(std::make_shared<SelectToolSession>(SelectorTarget::path)));
    EXPECT_TRUE(app->isSelectSession());
    // The session was built with SelectorTarget::path, so the folder target seen here can't come
    // from the constructor's argument.
    EXPECT_EQ(selector().target, SelectorTarget::folder) << "the session's reset gives the folder target";
    EXPECT_NE(dynamic_cast<NVToolsOverlayer*>(provider().layers.back().get()), nullptr);
}

TEST_F(DispatcherTest, LeavingThePenRemovesItsPreviewAndKeepsTheDrawnPath) {
    auto pen = std::make_shared<PenToolSession>();
    // Set directly on the application, so the only switch that goes through the dispatcher is the
    // one under test.
    app->setSessionCategory(pen);
    auto drawn = std::make_shared<DrawShapeLayer>(fx::rectPath(0, 0, 50, 50), PathStyle());
    auto preview = std::make_shared<DrawShapeLayer>(fx::rectPath(50, 50, 10, 10), PathStyle());
    pen->pathLayer = drawn;
    pen->previewLayer = preview;
    auto s = square(300, 0);
    put({drawn, preview, s});
    selector().replaceAllLayers({s});
    bus.clear();

    dispatch(UserSessionEvent(std::make_shared<CanvasDragSession>()));

    // Compares layer pointers, bottom first: of drawn, preview and s only the middle one may go,
    // and the other two keep their order.
    EXPECT_EQ(design(), LayerList({drawn, s}));
    EXPECT_FALSE(selector().isSelected());
    bool refreshed = false;
    // Other tree events may be fired as well, so a refresh anywhere among them is enough.
    for (const auto& e : bus.of<LayerTreeDirtyEvent>()) refreshed |= e->type == LayerTreeOperation::refresh;
    EXPECT_TRUE(refreshed);
    EXPECT_NE(dynamic_cast<CanvasDragSession*>(&app->sessionCategory()), nullptr);
}

TEST_F(DispatcherTest, TheShapeToolStartsWithAnEmptySelection) {
    auto s = square(0, 0);
    put({s});
    selector().replaceAllLayers({s});
    dispatch(UserSessionEvent(std::make_shared<DrawShapeSession>(NVShape::rect)));
    EXPECT_FALSE(selector().isSelected());
}

// A tool that lets the selection go takes its frame (and the size bubble on it) away too.
TEST_F(DispatcherTest, TheFrameGoesWithTheSelection) {
    // The session each case starts in, and the one it then dispatches.
    struct Case {
        const char* name;
        std::shared_ptr<UserInterfaceSession> from, to;
    };
    const Case cases[] = {
        {"the rectangle tool chosen", std::make_shared<SelectToolSession>(),
         std::make_shared<DrawShapeSession>(NVShape::rect)},
        {"the pen left before its first point", std::make_shared<PenToolSession>(),
         std::make_shared<SelectToolSession>(SelectorTarget::folder)},
    };
    for (const Case& c : cases) {
        app->setSessionCategory(c.from);
        auto s = square(0, 0);
        put({s});
        select({s});
        // Without a frame at this point, the check for no frame at the end of the loop would pass
        // without proving anything.
        ASSERT_NE(dynamic_cast<NVToolsOverlayer*>(provider().layers.back().get()), nullptr) << c.name;
        dispatch(UserSessionEvent(c.to));
        EXPECT_FALSE(selector().isSelected()) << c.name;
        // Goes through the whole list, since a frame left behind need not be the topmost layer.
        for (const LayerPtr& l : provider().layers)
            EXPECT_EQ(dynamic_cast<NVToolsOverlayer*>(l.get()), nullptr) << c.name << ": no frame left";
    }
}

TEST_F(DispatcherTest, OnlyTheListedExactClassesAct) {
    put({square(0, 0)});
    // The full snapshot, feature layers included, so that an added or removed overlay would show
    // up too.
    const auto before = dfx::snapshot(provider());
    bus.clear();
    dispatch(DesignEditDirtyEvent());
    dispatch(DesignEditLayerTreeDirtyEvent());
    dispatch(TransformCanvasEvent(Matrix4::scaling(3, 3)));
    dispatch(LocaleChangeEvent(Locale()));
    EXPECT_EQ(dfx::snapshot(provider()), before);
    EXPECT_TRUE(bus.all().empty());

    // The fixture calls the dispatcher directly and not through the bus, so a tree event in the
    // recorder can only be one that was fired in response.
    dispatch(LayerTreeDirtyEvent(LayerTreeOperation::group));
    const auto trees = bus.of<LayerTreeDirtyEvent>();
    ASSERT_EQ(trees.size(), 1u) << "re-fired once, no repaint of its own";
    EXPECT_EQ(trees[0]->type, LayerTreeOperation::group);
    EXPECT_EQ(bus.count<CanvasDirtyEvent>(), 0);
}

TEST_F(DispatcherTest, MousePressesShowOrHideTheContextMenu) {
    struct Case {
        int buttons;
        bool show;
        // Expected number of CanvasDirtyEvent. The buttons are a bit mask: secondary alone shows
        // the menu with no repaint, primary alone hides it with one, and both together hide it
        // with none.
        int repaints;
    } cases[] = {{PointerEvent::kSecondaryButton, true, 0},
                 {PointerEvent::kPrimaryButton, false, 1},
                 {PointerEvent::kPrimaryButton | PointerEvent::kSecondaryButton, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons);
        // Cleared for each case, or the menu events of earlier cases would add up and the size
        // check would fail from the second case on.
        bus.clear();
        PointerEvent p;
        p.buttons = c.buttons;
        p.localPosition = QPointF(12, 34);
        dispatch(MouseClickDownEvent(), &p);
        const auto menus = bus.of<MouseMenuDirtyEvent>();
        ASSERT_EQ(menus.size(), 1u);
        EXPECT_EQ(menus[0]->show, c.show);
        EXPECT_EQ(menus[0]->position, QPointF(12, 34));
        EXPECT_EQ(bus.count<CanvasDirtyEvent>(), c.repaints);
    }
    bus.clear();
    dispatch(MouseClickDownEvent());
    EXPECT_TRUE(bus.all().empty()) << "no pointer event, nothing";
}

TEST_F(DispatcherTest, KeyReleaseLeavesTheHandTool) {
    app->setSessionCategory(std::make_shared<CanvasDragSession>(true));
    dispatch(KeyboardResetEvent());
    EXPECT_TRUE(app->isSelectSession());
    // The recorder was last cleared in SetUp, so this single repaint covers both setting the
    // session and the key release.
    EXPECT_EQ(bus.count<CanvasDirtyEvent>(), 1);
}

TEST_F(DispatcherTest, BoardCommandsAddChangeAndDeleteBoardsUpToEight) {
    // The fixture's own board counts towards the limit: seven creates bring the number to eight
    // and the last two add nothing.
    for (int i = 0; i < 9; ++i) dispatch(CreateCanvasBoardEvent());
    EXPECT_EQ(app->getTypeBoards<DesignBoard>().size(), 8u);
    // One event for each of the nine commands, including the two that added no board.
    EXPECT_EQ(bus.count<DesignEditDirtyEvent>(), 9);
    auto pen = std::make_shared<PenToolSession>();
    app->setSessionCategory(pen);
    dispatch(ChangeCanvasBoardEvent(board->id));
    EXPECT_EQ(app->paintingBoard(), board);
    EXPECT_TRUE(app->isSelectSession()) << "a board change leaves the pen";
    dispatch(DeleteCanvasBoardEvent(board->id));
    EXPECT_EQ(app->getTypeBoards<DesignBoard>().size(), 7u);
}

TEST_F(DispatcherTest, NudgeMovesTheSelectionWithoutARecord) {
    auto s = square(0, 0);
    put({s});
    select({s});
    dispatch(TranslateLayerEvent(Matrix4::translation(0, -5)));
    // The square starts with its corner at (0, 0), and a translation of -5 in y moves it up to (0,
    // -5).
    EXPECT_EQ(s->boundingBox()->topLeft(), QPointF(0, -5));
    EXPECT_TRUE(provider().undoStack.empty());
    // The frame must follow the nudge: its stored bounds equal the moved shape's.
    EXPECT_EQ(dynamic_cast<NVToolsOverlayer&>(*provider().layers.back()).targetBounds, *s->boundingBox());
}

TEST_F(DispatcherTest, FocusPansOnlyWhenNoCornerIsInView) {
    bfx::applyView(*board, Matrix4::translation(-100, -100));
    dispatch(FocusLayerInCanvasEvent(QRectF(900, 700, 200, 200)));
    EXPECT_EQ(board->boardLayerBounds()->topLeft(), QPointF(-100, -100)) << "a corner is in view";
    dispatch(FocusLayerInCanvasEvent(QRectF(3000, 2000, 100, 100)));
    // The board's corner moves by (-3000, -2000), the rectangle's own corner negated: from (-100,
    // -100) to (-3100, -2100).
    EXPECT_EQ(board->boardLayerBounds()->topLeft(), QPointF(-3100, -2100));
}

}  // namespace

#include "core/graphic/layer/feature/nv_contour_offset_layer.h"
#include "core/graphic/layer/feature/nv_painting_grid_style_layer.h"

namespace {

class ContourOffsetTest : public DispatchTest {
protected:
    std::shared_ptr<ContourOffsetSession> openPanel() {
        auto layer = std::make_shared<NvContourOffsetLayer>(Path(), PathStyle());
        auto session = std::make_shared<ContourOffsetSession>(layer);
        dispatch(UserSessionEvent(session));
        return session;
    }
    // Counts by pointer over the whole provider list, so a layer inserted twice gives 2.
    int count(const LayerPtr& layer) {
        return int(std::count(provider().layers.begin(), provider().layers.end(), layer));
    }
};

TEST_F(ContourOffsetTest, ThePreviewJoinsTheBoardOnceAndLeavesWithTheSession) {
    auto session = openPanel();
    // The same session again, which must not insert its layer a second time.
    dispatch(UserSessionEvent(session));
    EXPECT_EQ(count(session->contourLayer), 1);
    dispatch(UserSessionEvent(std::make_shared<SelectToolSession>()));
    EXPECT_EQ(count(session->contourLayer), 0);
}

TEST_F(ContourOffsetTest, PreviewCentresOnTheSelectionAndApplyAddsOneUndoableShape) {
    dispatch(PathContourOffsetEvent(false, QStringLiteral("<svg/>")));  // outside the session: ignored
    auto s = fx::square(100, 100, 50);
    put({s});
    select({s});
    auto session = openPanel();
    dispatch(PathContourOffsetEvent(
        false, QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg"><path d="M0 0 L20 0 L20 20 L0 20 Z"/></svg>)")));
    // The outline is set some time after the dispatch; until then the layer still has the empty
    // path that openPanel gave it.
    ASSERT_TRUE(testutil::waitUntil([&] { return !session->contourLayer->contourPath.tightBounds().isEmpty(); }));
    // The square spans 100 to 150, so its centre is (125, 125); an outline 20 wide centred there
    // starts at 125 - 10 = 115 on both axes.
    EXPECT_EQ(session->contourLayer->contourPath.tightBounds(), QRectF(115, 115, 20, 20));

    // Carries no SVG text: what gets applied is the outline already previewed.
    dispatch(PathContourOffsetEvent(true));
    const LayerList d = design();
    ASSERT_EQ(d.size(), 2u);
    const int style =
        provider().indexWhere([](const LayerPtr& l) { return dynamic_cast<const NvPaintingGridStyleLayer*>(l.get()); });
    EXPECT_EQ(provider().layers[size_t(style + 1)], d[0]) << "the applied outline lies just above the background";
    EXPECT_EQ(d[0]->boundingBox(), QRectF(115, 115, 20, 20));
    // The applied outline joins the square in the selection.
    EXPECT_EQ(selector().selected.size(), 2u);
    EXPECT_EQ(provider().undoStack.size(), 1u);
    dispatch(UndoEvent());
    EXPECT_EQ(design(), LayerList({s}));
}

}  // namespace
