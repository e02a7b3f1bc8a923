/*
 * Sends the copy, paste, duplicate, cut, create, undo and redo commands through the app's dispatch
 * and checks the design, the selection, the clipboard and the undo stack afterwards. Paste reads
 * the clipboard that copy or cut filled, and the copies it adds become the selection. Paste,
 * duplicate and cut write one history record per layer, so the tests undo and redo as many times
 * as there were layers. The selection frame is itself an entry in the provider's layer list, and
 * the tests therefore look at its place there apart from the design layers.
 */
#include "core/event/layer_operation_event.h"
#include "core/event/layer_tool_event.h"
#include "core/graphic/history/create_history.h"
#include "core/graphic/history/delete_history.h"
#include "core/graphic/operation/layer_common_operation.h"
#include "dispatch_fixture.h"

using dfx::DispatchTest;
using fx::square;

namespace {

std::vector<std::string> designRows(const LayerProvider& p) { return dfx::designSnapshot(p); }

class CommonOperationTest : public DispatchTest {};

// One way of pasting. Without a mouse position the copies shift by 30 in both directions from
// their sources; with one, the lower copy's top left corner lands on it.
struct PasteCase {
    const char* name;
    std::optional<QPointF> mouse;
    bool frameLast;
    QPointF firstTopLeft;  // where the lower pasted copy lands
};

TEST_F(CommonOperationTest, PasteLandsOnTheMouseOrShiftsAndKeepsThePaintOrder) {
    const PasteCase cases[] = {
        {"mouse, frame last", QPointF(500, 400), true, QPointF(500, 400)},
        {"no mouse, frame last", std::nullopt, true, QPointF(30, 30)},
        {"no mouse, no frame", std::nullopt, false, QPointF(30, 30)},
    };
    for (const PasteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties layers and history, so that neither the layers nor the undo steps of the
        // previous case reach this one.
        provider().clearAllLayersAndHistory();
        auto a = square(0, 0);
        auto b = square(20, 0);
        put({a, b});
        select({a, b});
        dispatch(CopyLayerEvent());
        ASSERT_EQ(board->clipBoardLayerDatas.size(), 2u);
        // The copy leaves the frame at the end of the list. Removing it makes paste work on a list
        // that ends in a design layer, and the order must come out the same.
        if (!c.frameLast) provider().clearOverLayer();
        board->gestureProvider->mousePos = c.mouse;
        const std::vector<std::string> before = designRows(provider());
        // Taken as a base, so the check below counts only the records that paste adds.
        const std::size_t records = provider().undoStack.size();

        dispatch(PasteLayerEvent());

        const LayerList d = design();
        ASSERT_EQ(d.size(), 4u);
        EXPECT_EQ(d[0], a);
        EXPECT_EQ(d[1], b);
        EXPECT_NE(d[2]->id, a->id);
        EXPECT_EQ(d[2]->boundingBox()->topLeft(), c.firstTopLeft) << "the copy of the lower layer stays lower";
        // The copies keep their distance from one another: with the mouse at (500, 400) the second
        // lands at (520, 400), and without it at (50, 30).
        EXPECT_EQ(d[3]->boundingBox()->topLeft(), c.firstTopLeft + QPointF(20, 0));
        EXPECT_TRUE(isOverlayer(provider().layers.back())) << "the frame of the pasted layers is on top";
        EXPECT_EQ(selector().selected, LayerList({d[2], d[3]}));
        EXPECT_EQ(selector().mode, SelectorMode::multiple);
        EXPECT_EQ(provider().undoStack.size(), records + 2) << "one record per pasted layer";

        const std::vector<std::string> after = designRows(provider());
        // Two pasted layers mean two records, so it takes two undos to get back and two redos to
        // return.
        dispatch(UndoEvent());
        dispatch(UndoEvent());
        EXPECT_EQ(designRows(provider()), before);
        dispatch(RedoEvent());
        dispatch(RedoEvent());
        EXPECT_EQ(designRows(provider()), after);
    }
}

TEST_F(CommonOperationTest, PasteWithoutAnythingCopiedDoesNothing) {
    put({square(0, 0)});
    const auto before = dfx::snapshot(provider());
    // Drops the events of the setup, so the empty bus below shows that paste itself sent nothing.
    bus.clear();
    dispatch(PasteLayerEvent());
    EXPECT_EQ(dfx::snapshot(provider()), before);
    EXPECT_TRUE(provider().undoStack.empty());
    EXPECT_TRUE(bus.all().empty());
}

// Copy fills the clipboard of each open board, not just the current one, and converts the size to
// the zoom of the board that receives it.
TEST_F(CommonOperationTest, CopyFillsEveryBoardScaledToItsZoomAndSwitchesToTheSelectTool) {
    dispatch(CreateCanvasBoardEvent());
    ASSERT_EQ(app->getBoards().size(), 2u);
    PaintingBoard* other = app->paintingBoard();
    ASSERT_NE(other, board);
    firstPaint(*other);
    // Gives the second board half zoom, so the two clipboards must differ.
    bfx::applyView(*other, Matrix4::scaling(0.5, 0.5));
    // Creating a board makes it the current one, so the test switches back before it copies.
    dispatch(ChangeCanvasBoardEvent(board->id));
    ASSERT_EQ(app->paintingBoard(), board);

    auto a = square(100, 200, 40);
    put({a});
    select({a});
    // Starts from another tool, so the switch to the select tool can be seen.
    app->setSessionCategory(std::make_shared<CanvasDragSession>());
    dispatch(CopyLayerEvent());

    EXPECT_TRUE(app->isSelectSession());
    ASSERT_EQ(board->clipBoardLayerDatas.size(), 1u);
    EXPECT_EQ(board->clipBoardLayerDatas[0]->boundingBox(), QRectF(100, 200, 40, 40));
    EXPECT_NE(board->clipBoardLayerDatas[0]->id, a->id);
    ASSERT_EQ(other->clipBoardLayerDatas.size(), 1u);
    // Half of the source in position and size: (100, 200) becomes (50, 100) and 40 becomes 20. The
    // mouse position checked next is not scaled.
    EXPECT_EQ(other->clipBoardLayerDatas[0]->boundingBox(), QRectF(50, 100, 20, 20));
    EXPECT_EQ(other->gestureProvider->mousePos, QPointF(100, 200));
    EXPECT_EQ(app->lastMousePosition, QPointF(100, 200));
    EXPECT_FALSE(a->layerHelper.selected) << "the source is deselected";
}

// Unlike paste, duplicating applies no shift, so a copy is told from its source by its id and not
// by its place. The selection moves from the sources to the copies.
TEST_F(CommonOperationTest, DuplicateLiesOnTheSourcesBelowTheFrameWithOneRecordEach) {
    auto a = square(0, 0);
    auto b = square(20, 0);
    put({a, b});
    select({a, b});
    const std::vector<std::string> before = designRows(provider());

    dispatch(DuplicateLayerEvent());

    const LayerList& list = provider().layers;
    // The copies go in below the frame, which must remain the last entry of the list.
    ASSERT_TRUE(isOverlayer(list.back()));
    const LayerList d = design();
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[2]->boundingBox(), a->boundingBox());
    EXPECT_EQ(d[3]->boundingBox(), b->boundingBox());
    EXPECT_NE(d[2]->id, a->id);
    EXPECT_NE(d[3]->id, b->id);
    EXPECT_EQ(selector().selected, LayerList({d[2], d[3]}));
    EXPECT_FALSE(a->layerHelper.selected);
    EXPECT_TRUE(d[2]->layerHelper.selected);
    EXPECT_EQ(provider().undoStack.size(), 2u);
    dispatch(UndoEvent());
    dispatch(UndoEvent());
    EXPECT_EQ(designRows(provider()), before);
}

TEST_F(CommonOperationTest, CutRemovesTopLevelAndNestedLayersWithOneRecordEach) {
    auto a = square(0, 0);
    auto n1 = square(100, 0);
    auto n2 = square(120, 0);
    auto g = fx::container<GroupLayer>({n1, n2});
    auto c = square(200, 0);
    put({a, g, c});
    const std::vector<std::string> before = designRows(provider());
    // Selects at path level, so that n1 can be picked inside its group without taking the whole
    // group.
    selector().setTarget(SelectorTarget::path);
    select({a, n1});

    dispatch(CutLayerEvent());

    // The group stays in the design although n1 was cut from it, since n2 is still a member.
    EXPECT_EQ(design(), LayerList({g, c}));
    EXPECT_TRUE(n1->isDeleted()) << "a cut layer inside a group leaves the design";
    EXPECT_FALSE(n2->isDeleted());
    EXPECT_FALSE(selector().isSelected());
    EXPECT_FALSE(isOverlayer(provider().layers.back()));
    // The nested layer gets a delete record of its own, just like the top-level one, so the two
    // come back separately.
    ASSERT_EQ(provider().undoStack.size(), 2u);
    for (const auto& r : provider().undoStack) EXPECT_NE(dynamic_cast<DeleteHistory*>(r.get()), nullptr);
    EXPECT_EQ(board->clipBoardLayerDatas.size(), 2u);
    EXPECT_EQ(bus.count<LayerPropertyDirtyEvent>() > 0, true);

    const std::vector<std::string> after = designRows(provider());
    dispatch(UndoEvent());
    dispatch(UndoEvent());
    EXPECT_FALSE(n1->isDeleted());
    // Undone top-level deletions come back on top; the group keeps its place and its member.
    EXPECT_EQ(design(), LayerList({g, c, a}));
    // Redo has to find its layers although a has moved from the bottom to the top, and must end in
    // the same design as the first cut.
    dispatch(RedoEvent());
    dispatch(RedoEvent());
    EXPECT_EQ(designRows(provider()), after);
    (void)before;
}

TEST_F(CommonOperationTest, CutWithNothingSelectedDoesNothing) {
    put({square(0, 0)});
    const auto before = dfx::snapshot(provider());
    dispatch(CutLayerEvent());
    EXPECT_EQ(dfx::snapshot(provider()), before);
    EXPECT_TRUE(provider().undoStack.empty());
    // Cutting with no selection must also leave the clipboard untouched, besides adding no record.
    EXPECT_TRUE(board->clipBoardLayerDatas.empty());
}

TEST_F(CommonOperationTest, CreateUndoAndRedoCommandsMoveOneStepEachAndRepaint) {
    auto folder = fx::container<FolderLayer>({square(0, 0)});
    const auto empty = dfx::snapshot(provider());
    dispatch(CreateLayerEvent(folder));
    const auto created = dfx::snapshot(provider());
    ASSERT_EQ(provider().undoStack.size(), 1u);
    // Cleared after the create, so the single repaint counted below belongs to the undo.
    bus.clear();
    dispatch(UndoEvent());
    // After the undo the number of rows is compared with the start, while the redo is compared row
    // by row with the state after creation.
    EXPECT_EQ(dfx::snapshot(provider()).size(), empty.size());
    EXPECT_EQ(bus.count<CanvasDirtyEvent>(), 1);
    dispatch(RedoEvent());
    EXPECT_EQ(dfx::snapshot(provider()), created);
}

}  // namespace
