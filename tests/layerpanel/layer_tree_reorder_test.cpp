// Moving layers by dragging rows: one table over one board.
#include "core/event/layer_tool_event.h"
#include "layer_tree_fixture.h"

namespace {

using namespace lpx;

// Bottom to top: a shape S, a closed folder F2, an open print-then-cut folder P, an open folder F1
// holding an open group G1, and an open text container T on top.
//
// Rows:  0 T  1 t1  2 F1  3 G1  4 g2  5 g1  6 a2  7 a1  8 P  9 p2  10 p1  11 F2  12 S
const std::string kStart = "S F2[b1 b2] P[p1 p2] F1[a1 a2 G1[g1 g2]] T[t1]";

struct MoveCase {
    const char* name;
    int oldIndex;
    int newIndex;
    std::string tree;  // kStart when the move changes nothing
    bool redraw;
    std::vector<const char*> folded = {};
    // A shape marked expanded (a stale flag): a move that needs it as a container cannot complete.
    bool expandedShape = false;
};

class DragMoves : public LayerTreeTest, public ::testing::WithParamInterface<MoveCase> {
protected:
    void SetUp() override {
        LayerTreeTest::SetUp();
        auto open = [](LayerPtr l) {
            l->layerHelper.expanded = true;
            return l;
        };
        auto p = container("P", {shape("p1", 0, 0), shape("p2", 0, 0)});
        p->bitmapPair = true;
        put({shape("S", 0, 0), container("F2", {shape("b1", 0, 0), shape("b2", 0, 0)}), open(p),
             open(container("F1", {shape("a1", 0, 0), shape("a2", 0, 0),
                                   open(container<GroupLayer>("G1", {shape("g1", 0, 0), shape("g2", 0, 0)}))})),
             open(textContainer("T", {shape("t1", 0, 0)}))});
    }
};

TEST_P(DragMoves, EditTheTreeAsTheDropSays) {
    const MoveCase& c = GetParam();
    for (const char* name : c.folded) layer(name)->layerHelper.expanded = false;
    if (c.expandedShape) layer("S")->layerHelper.expanded = true;
    controller->refreshLayerTreeData();
    ASSERT_EQ(treeText(), kStart);
    const auto rowsBefore = rows();
    testutil::drainEvents();
    canvasDirtyCount = 0;

    controller->layerOnReorder(c.oldIndex, c.newIndex);

    EXPECT_EQ(treeText(), c.tree);
    EXPECT_EQ(strayAncestors(), std::vector<std::string>{});
    EXPECT_EQ(dirtyAfterDrain() > 0, c.redraw);
    if (c.tree == kStart) { EXPECT_EQ(rows(), rowsBefore); }
    EXPECT_TRUE(logText().contains(
        QStringLiteral("拖拽移动图层层级  oldIndex：%1    newIndex：%2").arg(c.oldIndex).arg(c.newIndex)));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DragMoves,
    ::testing::Values(
        // A: a top-level layer onto a top-level row of another tree.
        MoveCase{"A_up_above_a_closed_folder", 12, 11, "F2[b1 b2] S P[p1 p2] F1[a1 a2 G1[g1 g2]] T[t1]", true},
        MoveCase{"A_up_next_to_print_then_cut", 12, 8, "F2[b1 b2] P[p1 p2] S F1[a1 a2 G1[g1 g2]] T[t1]", true},
        MoveCase{"A_down_onto_a_closed_layer", 11, 13, "F2[b1 b2] S P[p1 p2] F1[a1 a2 G1[g1 g2]] T[t1]", true},
        MoveCase{"A_down_onto_an_expanded_folder_text_container_becomes_group", 0, 3,
                 "S F2[b1 b2] P[p1 p2] F1[a1 a2 G1[g1 g2] T[t1]]", true},
        // B: a top-level layer onto a nested row.
        MoveCase{"B_up_between_two_children", 12, 7, "F2[b1 b2] P[p1 p2] F1[a1 S a2 G1[g1 g2]] T[t1]", true},
        MoveCase{"B_up_folder_becomes_group", 11, 5, "S P[p1 p2] F1[a1 a2 G1[g1 F2[b1 b2] g2]] T[t1]", true},
        MoveCase{"B_down_text_container_becomes_group", 0, 5, "S F2[b1 b2] P[p1 p2] F1[a1 a2 G1[g1 T[t1] g2]]", true},
        // C: a nested layer onto a top-level row.
        MoveCase{"C_up_onto_expanded_topmost", 7, 0, "S F2[b1 b2] P[p1 p2] F1[a2 G1[g1 g2]] T[t1] a1", true},
        MoveCase{"C_up_onto_expanded_below_an_expanded_layer", 5, 2, "S F2[b1 b2] P[p1 p2] F1[a1 a2 G1[g2]] T[g1 t1]", true},
        MoveCase{"C_up_onto_expanded_below_a_closed_layer", 4, 1, "S F2[b1 b2] P[p1 p2] F1[a1 a2 G1[g2]] g1 T[t1]", true,
                 {"T"}},
        MoveCase{"C_down_onto_expanded", 1, 3, "S F2[b1 b2] P[p1 p2] F1[a1 a2 G1[g1 g2] t1] T[]", true},
        MoveCase{"C_down_onto_a_closed_folder", 7, 12, "S a1 F2[b1 b2] P[p1 p2] F1[a2 G1[g1 g2]] T[t1]", true},
        MoveCase{"C_up_onto_closed_topmost", 6, 0, "S F2[b1 b2] P[p1 p2] F1[a2 G1[g1 g2]] T[t1] a1", true, {"T"}},
        MoveCase{"C_down_onto_closed", 5, 13, "g1 S F2[b1 b2] P[p1 p2] F1[a1 a2 G1[g2]] T[t1]", true},
        // D: a nested layer onto a nested row.
        MoveCase{"D_onto_a_shape_in_another_group", 7, 4, "S F2[b1 b2] P[p1 p2] F1[a2 G1[g1 g2 a1]] T[t1]", true},
        MoveCase{"D_up_onto_an_expanded_group", 7, 3, "S F2[b1 b2] P[p1 p2] F1[a2 G1[g1 g2] a1] T[t1]", true},
        MoveCase{"D_down_onto_an_expanded_group", 1, 4, "S F2[b1 b2] P[p1 p2] F1[a1 a2 G1[g1 g2 t1]] T[]", true},
        // Refusals: nothing changes and nothing is redrawn.
        MoveCase{"refused_into_its_own_tree", 2, 5, kStart, false},
        MoveCase{"refused_into_print_then_cut", 12, 10, kStart, false},
        MoveCase{"refused_out_of_print_then_cut", 10, 12, kStart, false},
        MoveCase{"refused_across_print_then_cut", 10, 6, kStart, false},
        MoveCase{"refused_down_onto_expanded_print_then_cut", 2, 9, kStart, false},
        // A move that cannot complete leaves the tree as it was.
        MoveCase{"failing_midway_changes_nothing", 11, 13, kStart, false, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// As a grouping takes a folder in: the records, which find layers by id, find the group.
TEST_F(DragMoves, AFolderMovedIntoAnotherTreeIsAGroupWithItsIdFlagsNameAndChildren) {
    controller->refreshLayerTreeData();
    const LayerPtr f2 = layer("F2");
    f2->layerHelper.visible = false;
    const LayerList kids = f2->children;
    controller->layerOnReorder(11, 5);
    const auto g1 = layer("G1");
    ASSERT_EQ(g1->children.size(), 3u);
    const LayerPtr moved = g1->children[1];
    EXPECT_TRUE(isExactly<GroupLayer>(moved));
    EXPECT_EQ(moved->id, f2->id);
    EXPECT_EQ(moved->layerName, f2->layerName);
    EXPECT_FALSE(moved->layerHelper.visible);
    EXPECT_EQ(moved->children, kids);
    EXPECT_TRUE(f2->children.empty());
    EXPECT_EQ(moved->ancestorId, layer("F1")->id);
}

TEST_F(DragMoves, AFailedMoveIsLogged) {
    layer("S")->layerHelper.expanded = true;
    controller->refreshLayerTreeData();
    controller->layerOnReorder(11, 13);
    EXPECT_TRUE(logText().contains(QStringLiteral("target is not a container"))) << logText().toStdString();
}

TEST_F(DragMoves, UndoDoesNotUndoAMove) {
    controller->refreshLayerTreeData();
    const LayerPtr s = layer("S");
    controller->doVisibleHandler(s);
    controller->refreshLayerTreeData();
    controller->layerOnReorder(row("S"), row("F2"));
    const std::string moved = treeText();
    ASSERT_EQ(moved, "F2[b1 b2] S P[p1 p2] F1[a1 a2 G1[g1 g2]] T[t1]");
    EventDispatcher::dispatch(UndoEvent());
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(treeText(), moved);
}

TEST_F(DragMoves, ACompletedMoveRefreshesTheRows) {
    controller->refreshLayerTreeData();
    controller->layerOnReorder(7, 4);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"T", "t1", "F1", "G1", "a1", "g2", "g1", "a2", "P", "p2", "p1", "F2", "S"}));
}

}  // namespace

namespace {

using namespace lpx;

TEST_F(LayerTreeTest, AGroupDroppedOntoAnOpenGroupInsideItselfStaysWhereItIs) {
    auto open = [](LayerPtr l) {
        l->layerHelper.expanded = true;
        return l;
    };
    put({open(container("F", {open(container<GroupLayer>("G", {open(container<GroupLayer>("H", {shape("h", 0, 0)}))}))}))});
    controller->refreshLayerTreeData();
    ASSERT_EQ(rowNames(), (std::vector<std::string>{"F", "G", "H", "h"}));
    controller->layerOnReorder(1, 3);
    EXPECT_EQ(treeText(), "F[G[H[h]]]");
}

}  // namespace
