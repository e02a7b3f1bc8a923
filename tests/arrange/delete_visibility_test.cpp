// Deleting layers (top-level and nested, during node editing, nothing at all) and hiding them from
// the layer tree, with their undo records.
#include "support/layer_board_fixture.h"
#include "core/graphic/history/delete_history.h"

using namespace lfx;
using Names = std::vector<std::string>;

// Mixes the two ways a layer is deleted. A top-level layer is marked and taken out of the list,
// while a nested one is just marked. One record has to cover both, and its undo and redo are
// compared over the whole tree.
TEST_F(LayerBoardTest, ATopLevelAndANestedLayerDeletedAtOnceGiveOneRecord) {
    auto a = shape("A", 10, 10), n0 = shape("n0", 40, 10), n1 = shape("n1", 70, 10), top = shape("top", 100, 10);
    auto group = container<GroupLayer>("g", {n0, n1});
    put({a, group, top});
    const auto before = tree(provider());
    select({top, n0});
    // Makes sure that both layers really are selected, as the count of two in the record depends
    // on it.
    ASSERT_EQ(selector().selected.size(), 2u);

    LayerMutatorOperation().doDeleteLayer(selector().selectedAllLayers());

    ASSERT_EQ(provider().undoStack.size(), 1u);
    auto record = std::dynamic_pointer_cast<DeleteHistory>(provider().undoStack.back());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->layers.size(), 2u);
    EXPECT_EQ(order(), (Names{"A", "g"})) << "the top-level layer and the frame left the list";
    EXPECT_TRUE(top->isDeleted());
    EXPECT_EQ(names(group->children), (Names{"n0", "n1"})) << "the nested layer keeps its place";
    // The flag alone tells that n0 is gone. Code that walks children has to look at isDeleted(),
    // since the list still has both entries.
    EXPECT_TRUE(n0->isDeleted());
    EXPECT_FALSE(selector().isSelected());
    // Taken after the deletion, so that redo is compared with what the operation itself produced.
    const auto after = tree(provider());

    provider().undo();
    EXPECT_EQ(tree(provider()), before);
    provider().redo();
    EXPECT_EQ(tree(provider()), after);
}

TEST_F(LayerBoardTest, DeletingWhileEditingNodesReturnsToTheSelectTool) {
    auto a = shape("A", 10, 10), b = shape("B", 40, 10);
    put({a, b});
    // The session has to be set before selecting, so that the selection brings up the "anchors"
    // layer the next assertion expects.
    app->setSessionCategory(std::make_shared<LayerAnchorPointSession>());
    select({b});
    ASSERT_EQ(order(), (Names{"A", "B", "anchors"}));

    LayerMutatorOperation().doDeleteLayer(selector().selectedAllLayers());

    // Both B and the anchor layer must be gone, or nodes of a deleted shape would stay on the
    // board.
    EXPECT_EQ(order(), (Names{"A"}));
    // The pointer form of dynamic_cast gives null for another kind of session, which the ASSERT
    // catches before target is read.
    auto* session = dynamic_cast<const SelectToolSession*>(&app->sessionCategory());
    ASSERT_TRUE(session) << "node editing ended";
    EXPECT_EQ(session->target, SelectorTarget::folder);
    EXPECT_EQ(provider().undoStack.size(), 1u);
}

TEST_F(LayerBoardTest, DeletingNothingPushesNothingButStillResetsTheSelection) {
    auto a = shape("A", 10, 10);
    put({a});
    select({a});

    // The list passed in decides what is deleted, not the selection: A is selected but absent from
    // the list, so it survives and merely loses its selection.
    LayerMutatorOperation().doDeleteLayer({});

    EXPECT_TRUE(provider().undoStack.empty());
    EXPECT_FALSE(selector().isSelected());
    EXPECT_FALSE(a->isDeleted());
}

TEST_F(LayerBoardTest, DeletingOneLayerWithoutARecord) {
    auto a = shape("A", 10, 10), n = shape("n", 40, 10);
    auto group = container<GroupLayer>("g", {n});
    put({a, group});
    select({a});

    // Deletes the given layer without touching the undo stack, so undo() can't bring it back. As
    // above, the top-level layer leaves the list and the nested one stays among its parent's
    // children, marked as deleted.
    LayerMutatorOperation().doDeleteWithLayer(a);
    LayerMutatorOperation().doDeleteWithLayer(n);

    // The frame is still listed here although the selection is cleared, unlike after
    // doDeleteLayer, which takes it out too.
    EXPECT_EQ(order(), (Names{"g", "frame"}));
    EXPECT_TRUE(a->isDeleted());
    EXPECT_TRUE(n->isDeleted());
    EXPECT_EQ(group->children.size(), 1u);
    EXPECT_TRUE(provider().undoStack.empty());
    EXPECT_FALSE(selector().isSelected());
}

TEST_F(LayerBoardTest, HidingAFolderHidesItsDescendantsAndUndoShowsThem) {
    auto inner = container<GroupLayer>("inner", {shape("i0", 10, 10), shape("i1", 40, 10)});
    auto folder = container("folder", {inner, shape("s", 70, 10)});
    folder->updateLayerAncestorId(folder->id);
    put({folder});
    // Gathers the folder and everything below it, five layers here. It starts from the folder
    // object made above, so the checks hold only if undo and redo act on these same layers and
    // don't replace them.
    auto everyLayer = [&] {
        LayerList all;
        // The lambda calls itself through walk, which needs a declared type for that; auto would
        // not compile here.
        std::function<void(const LayerPtr&)> walk = [&](const LayerPtr& l) {
            all.push_back(l);
            for (const LayerPtr& c : l->children) walk(c);
        };
        walk(folder);
        return all;
    };

    LayerMutatorOperation().doVisibleWithLayer(folder, false);
    for (const LayerPtr& l : everyLayer()) EXPECT_FALSE(l->isVisible()) << name(l);
    // Hiding five layers gives one record, so one undo shows the whole subtree again.
    ASSERT_EQ(provider().undoStack.size(), 1u);

    provider().undo();
    for (const LayerPtr& l : everyLayer()) EXPECT_TRUE(l->isVisible()) << name(l);
    provider().redo();
    for (const LayerPtr& l : everyLayer()) EXPECT_FALSE(l->isVisible()) << name(l);
}
