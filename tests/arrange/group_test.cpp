// Grouping and ungrouping the selection, the folder builders, and the records that undo and redo
// both by rebuilding the board's top-level list.
#include "support/layer_board_fixture.h"
#include "core/graphic/history/union_group_history.h"
#include "localization/string_ext.h"
#include "widgets/easy_loading/easy_loading.h"

using namespace lfx;
using Names = std::vector<std::string>;

namespace {
// Layers are compared by id where the operation or its undo may put a copy in place of the object,
// which a comparison of pointers would count as a difference.
std::vector<QString> ids(const LayerList& list) {
    std::vector<QString> out;
    for (const LayerPtr& l : list) out.push_back(l->id);
    return out;
}

// Every layer of the subtree carries the id as ancestor id.
bool stamped(const LayerPtr& root, const QString& id) {
    // Stops at the first layer with another ancestor id. A layer without children passes on its
    // own id alone.
    if (root->ancestorId != id) return false;
    return std::all_of(root->children.begin(), root->children.end(), [&](const LayerPtr& c) { return stamped(c, id); });
}
}  // namespace

TEST_F(LayerBoardTest, GroupingTwoTopLevelShapesAndUndoingAndRedoingIt) {
    auto x = shape("X", 200, 10), a = shape("A", 10, 10), b = shape("B", 40, 10);
    // put() takes the layers from bottom to top, as order() lists them, while getLayers() starts
    // at the top. That is why the new folder is expected at front() below.
    put({x, a, b});
    const auto before = tree(provider());
    select({a, b});
    TreeNotices notices;

    LayerMutatorOperation().doUnionGroup();

    // The "?" stands at the place of the new folder, which has been given no name.
    ASSERT_EQ(order(), (Names{"X", "?", "frame"})) << "one new folder directly below the frame";
    const LayerList design = provider().getLayers();
    auto folder = design.front();
    ASSERT_TRUE(isExactly<FolderLayer>(folder));
    EXPECT_EQ(ids(folder->children), (std::vector<QString>{a->id, b->id}));
    EXPECT_EQ(folder->children[0], a) << "the folder holds the very layers, which the records made before hold";
    EXPECT_TRUE(stamped(folder, folder->id));
    EXPECT_EQ(selector().selected, (LayerList{folder}));
    ASSERT_EQ(provider().undoStack.size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<UnionGroupHistory>(provider().undoStack.back()));
    const auto after = tree(provider());
    // Drops the notices of the grouping itself, so the counts below start with the undo.
    notices.clear();

    provider().undo();
    EXPECT_EQ(tree(provider()), before);
    EXPECT_EQ(order(), (Names{"X", "A", "B"}));
    // A layer at the top level is its own ancestor. Undo has to set this back, because grouping
    // had given A and B the folder's id.
    for (const LayerPtr& l : provider().getLayers()) EXPECT_EQ(l->ancestorId, l->id);
    EXPECT_FALSE(selector().isSelected());
    // One refresh for each step: the count is 1 after undo and 2 after redo.
    EXPECT_EQ(notices.count(LayerTreeOperation::refresh), 1);
    EXPECT_TRUE(furnitureBelowDesign());

    provider().redo();
    EXPECT_EQ(tree(provider()), after);
    // The folder is fetched again after redo and compared by id, as the list is rebuilt and may
    // hold a different object with the same id.
    auto again = provider().getLayers().front();
    EXPECT_TRUE(isExactly<FolderLayer>(again));
    EXPECT_EQ(again->id, folder->id);
    EXPECT_TRUE(stamped(again, folder->id));
    EXPECT_FALSE(selector().isSelected());
    EXPECT_EQ(notices.count(LayerTreeOperation::refresh), 2);

    // The folder can be ungrouped at once.
    select({again});
    // Ungrouping right after a redo shows that the rebuilt folder is complete enough to work on:
    // its children return to the places they had at the start.
    LayerMutatorOperation().doUngroup();
    EXPECT_EQ(order(), (Names{"X", "A", "B"}));
}

// A folder does not stay a FolderLayer inside another folder but becomes a GroupLayer. The new
// object has to take over name, visibility, id and children, while the ancestor id of the whole
// subtree changes to that of the new folder.
TEST_F(LayerBoardTest, AFolderGroupedWithAShapeBecomesAGroupWithTheFolderNameAndVisibility) {
    auto f0 = shape("f0", 10, 10), f1 = shape("f1", 40, 10);
    auto folder = container("named", {f0, f1});
    folder->updateLayerAncestorId(folder->id);
    auto s = shape("S", 100, 10);
    put({folder, s});
    select({folder, s});
    // The folder is hidden after it was selected, so it is already part of the selection when its
    // visibility has to be carried over.
    folder->setVisible(false);

    LayerMutatorOperation().doUnionGroup();

    auto made = provider().getLayers().front();
    ASSERT_EQ(made->children.size(), 2u);
    auto group = made->children[0];
    ASSERT_TRUE(isExactly<GroupLayer>(group));
    EXPECT_EQ(group->layerName, QStringLiteral("named"));
    EXPECT_FALSE(group->isVisible());
    EXPECT_EQ(group->id, folder->id) << "the group stands for the folder: the folder's records find it";
    EXPECT_EQ(ids(group->children), (std::vector<QString>{f0->id, f1->id}));
    EXPECT_EQ(made->children[1]->id, s->id);
    EXPECT_TRUE(stamped(made, made->id));
}

TEST_F(LayerBoardTest, GroupingTheLastTwoChildrenOutOfAFolderRemovesTheFolder) {
    auto c0 = shape("c0", 10, 10), c1 = shape("c1", 40, 10);
    auto folder = container("folder", {c0, c1});
    folder->updateLayerAncestorId(folder->id);
    put({shape("X", 100, 10), folder});
    select({c0, c1});

    LayerMutatorOperation().doUnionGroup();

    EXPECT_EQ(order(), (Names{"X", "?", "frame"}));
    // Both children moved to the new folder and the old one had nothing left, so it disappears
    // from the list instead of staying there empty.
    EXPECT_EQ(ids(provider().getLayers().front()->children), (std::vector<QString>{c0->id, c1->id}));
}

TEST_F(LayerBoardTest, GroupingALayerOutOfAnInnerGroupRemovesTheEmptiedGroup) {
    auto g0 = shape("g0", 10, 10);
    auto inner = container<GroupLayer>("inner", {g0});
    auto kept = shape("kept", 40, 10);
    auto folder = container("folder", {inner, kept});
    folder->updateLayerAncestorId(folder->id);
    auto t = shape("T", 100, 10);
    put({folder, t});
    select({g0, t});

    LayerMutatorOperation().doUnionGroup();

    // Taking g0 out empties the inner group, which goes too. The outer folder still holds one
    // layer and stays, so removal depends on being empty and not on having lost a child.
    EXPECT_EQ(names(folder->children), (Names{"kept"}));
    EXPECT_EQ(order(), (Names{"folder", "?", "frame"}));
}

TEST_F(LayerBoardTest, UngroupingATopLevelFolderPutsItsChildrenAtItsPlace) {
    auto c0 = shape("c0", 10, 10), c1 = shape("c1", 40, 10), c2 = shape("c2", 70, 10);
    auto folder = container("folder", {c0, c1, c2});
    folder->updateLayerAncestorId(folder->id);
    put({shape("X", 100, 10), folder, shape("Y", 130, 10)});
    const auto before = tree(provider());
    select({folder});

    LayerMutatorOperation().doUngroup();

    // The children fill the folder's old place between X and Y in their own order, and do not go
    // to the top of the list.
    EXPECT_EQ(order(), (Names{"X", "c0", "c1", "c2", "Y"}));
    // Once at the top level, each child carries its own id as ancestor id again, no longer the id
    // of the dissolved folder.
    for (const auto& c : {c0, c1, c2}) EXPECT_EQ(c->ancestorId, c->id);
    EXPECT_FALSE(selector().isSelected());
    ASSERT_EQ(provider().undoStack.size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<UnGroupHistory>(provider().undoStack.back()));

    provider().undo();
    EXPECT_EQ(tree(provider()), before);
}

TEST_F(LayerBoardTest, UngroupingTheTopmostChildGroupKeepsItsChildrenOnTopInTheirOrder) {
    auto c0 = shape("c0", 10, 10), c1 = shape("c1", 40, 10), c2 = shape("c2", 70, 10);
    auto group = container<GroupLayer>("g", {c0, c1, c2});
    auto folder = container("folder", {shape("s", 100, 10), group});
    folder->updateLayerAncestorId(folder->id);
    put({folder});
    select({group});

    LayerMutatorOperation().doUngroup();

    // The children take the group's place inside the folder. Putting each one in at the same index
    // would turn their order round to c2, c1, c0, which this list would show.
    EXPECT_EQ(names(folder->children), (Names{"s", "c0", "c1", "c2"}));
    // Ungrouping inside a folder leaves the children below that folder, so they keep its id as
    // ancestor id and don't get their own.
    EXPECT_TRUE(stamped(folder, folder->id));
}

TEST_F(LayerBoardTest, UngroupingOneShapeOrTwoFoldersChangesNothing) {
    auto a = shape("a", 10, 10);
    auto f1 = container("f1", {shape("x", 40, 10), shape("y", 70, 10)});
    auto f2 = container("f2", {shape("z", 100, 10), shape("w", 130, 10)});
    f1->updateLayerAncestorId(f1->id);
    f2->updateLayerAncestorId(f2->id);
    put({a, f1, f2});
    const auto before = tree(provider());

    // Neither a shape, which has no children to release, nor two containers at once may be
    // ungrouped. The snapshot was taken with nothing selected and is compared while a selection is
    // on, so it can be equal only because tree() leaves the selection frame out.
    for (const LayerList& selection : {LayerList{a}, LayerList{f1, f2}}) {
        select(selection);
        LayerMutatorOperation().doUngroup();
        EXPECT_EQ(tree(provider()), before);
        EXPECT_TRUE(provider().undoStack.empty());
    }
}

TEST_F(LayerBoardTest, GroupingFewerThanTwoLayersShowsAHint) {
    auto a = shape("a", 10, 10), b = shape("b", 40, 10);
    put({a, b});
    const auto before = tree(provider());
    select({a});
    // The hint belongs to multiple selection mode, so the mode is set explicitly with just one
    // layer selected.
    selector().mode = SelectorMode::multiple;

    LayerMutatorOperation().doUnionGroup();

    EXPECT_EQ(EasyLoading::currentText(), StringExt::localString(QStringLiteral("SELECT_MULTIPLE_LAYERS_AND_GROUP_THEM_TOGETHER")));
    EXPECT_EQ(tree(provider()), before);
    EXPECT_TRUE(provider().undoStack.empty());
    // Clears the first hint; otherwise isShow() at the end would still see it and not tell whether
    // the second call showed one.
    EasyLoading::dismiss(false);

    // Outside multiple selection nothing happens at all.
    select({a, b});
    // Two layers are selected, which would be enough for a group, so the mode is the one thing
    // that holds the operation back.
    selector().mode = SelectorMode::single;
    LayerMutatorOperation().doUnionGroup();
    EXPECT_EQ(tree(provider()), before);
    EXPECT_FALSE(EasyLoading::isShow());
}

TEST_F(LayerBoardTest, MergingListsIntoANewFolder) {
    LayerMutatorOperation op;
    auto empty = op.mergeLayerDataList({});
    EXPECT_TRUE(isExactly<FolderLayer>(empty));
    EXPECT_TRUE(empty->children.empty());

    auto a = shape("a", 10, 10);
    auto one = op.mergeLayerDataList({a});
    // By default the folder takes the very layer it is given and changes its ancestor id. The
    // caller's layer is thus part of the new folder afterwards.
    EXPECT_EQ(one->children, (LayerList{a})) << "without copying the layer itself";
    EXPECT_EQ(a->ancestorId, one->id);

    auto b = shape("b", 40, 10);
    // With true, the folder gets a copy under the same id, and the original keeps its own ancestor
    // id. Id and object are therefore separate questions: equal ids don't mean the same layer.
    auto copied = op.mergeLayerDataList({b}, true);
    EXPECT_NE(copied->children[0], b);
    EXPECT_EQ(copied->children[0]->id, b->id);
    EXPECT_EQ(b->ancestorId, b->id) << "the given layer is untouched";
}

TEST_F(LayerBoardTest, MergingTheBoardIntoOneFolderCopiesOnlyTheDesignWithNewIds) {
    auto a = shape("a", 10, 10);
    auto f = container("f", {shape("x", 40, 10)});
    f->updateLayerAncestorId(f->id);
    put({a, f});
    select({a});
    ASSERT_GT(provider().layers.size(), 3u) << "the board's own layers and the frame are in the list";

    // The whole layer list is passed in, with the board's own layers and the frame. Two children
    // in the result mean that just A and F were taken over.
    auto merged = LayerMutatorOperation().mergeFolders(provider().layers);

    ASSERT_EQ(merged->children.size(), 2u);
    EXPECT_TRUE(isExactly<ShapeLayer>(merged->children[0]));
    EXPECT_NE(merged->children[0]->id, a->id);
    // As when grouping, a folder placed inside another becomes a group and keeps its name. Unlike
    // there, the ids are new, at the nested level as well, so the merged copy can't be confused
    // with the layers still on the board.
    EXPECT_TRUE(isExactly<GroupLayer>(merged->children[1]));
    EXPECT_EQ(merged->children[1]->layerName, QStringLiteral("f"));
    ASSERT_EQ(merged->children[1]->children.size(), 1u);
    EXPECT_NE(merged->children[1]->children[0]->id, f->children[0]->id);
    EXPECT_TRUE(stamped(merged, merged->id));
    // The source folder's child still has its old ancestor id, which shows that the stamping
    // reached the copies alone.
    EXPECT_EQ(f->children[0]->ancestorId, f->id);
}

TEST_F(LayerBoardTest, UngroupingAFolderWithAGroupInsideAndUndoingIt) {
    auto inner = container<GroupLayer>("inner", {shape("i0", 10, 10), shape("i1", 40, 10)});
    auto folder = container("folder", {inner, shape("s", 70, 10)});
    folder->updateLayerAncestorId(folder->id);
    put({folder});
    select({folder});

    LayerMutatorOperation().doUngroup();
    EXPECT_EQ(order(), (Names{"inner", "s"}));
    // The inner group is now a top-level layer, so its whole subtree takes the group's own id as
    // ancestor id. Undo has to turn this back into the id of the folder.
    EXPECT_TRUE(stamped(inner, inner->id));
    provider().undo();

    auto back = provider().getLayers().front();
    EXPECT_TRUE(isExactly<FolderLayer>(back));
    EXPECT_EQ(back->id, folder->id);
    ASSERT_EQ(back->children.size(), 2u);
    // The rebuild has to keep the two kinds of container apart: the outer one comes back as a
    // folder and the inner one as a group, both with their old ids.
    EXPECT_TRUE(isExactly<GroupLayer>(back->children[0]));
    EXPECT_EQ(back->children[0]->id, inner->id);
    EXPECT_TRUE(stamped(back, folder->id));
}

// A group may also stand at the top level, where the other tests have folders. Undo must bring it
// back as a GroupLayer and not turn it into a folder because of its place.
TEST_F(LayerBoardTest, ATopLevelGroupStaysAGroupThroughUndoAndRedo) {
    auto group = container<GroupLayer>("group", {shape("g0", 10, 10), shape("g1", 40, 10)});
    auto s = shape("s", 100, 10);
    put({group, s});
    select({group, s});

    LayerMutatorOperation().doUnionGroup();
    // The grouping has just been done, so each round begins with undo. The second round repeats
    // the check on layers that the first redo put there.
    for (int round = 0; round < 2; ++round) {
        provider().undo();
        // The group was put below the shape, and getLayers() starts at the top, so it is the last
        // entry.
        auto g = provider().getLayers().back();
        EXPECT_TRUE(isExactly<GroupLayer>(g));
        EXPECT_EQ(g->id, group->id);
        EXPECT_TRUE(stamped(g, group->id));
        provider().redo();
        EXPECT_TRUE(isExactly<FolderLayer>(provider().getLayers().front()));
    }
}

TEST_F(LayerBoardTest, ARecordWithoutATreeDoesNothing) {
    auto a = shape("a", 10, 10);
    put({a});
    const auto before = tree(provider());
    TreeNotices notices;
    // A record that was filled with nothing has no tree to rebuild from. Both directions must
    // leave the board alone, since rebuilding from an empty record would clear it.
    UnionGroupHistory empty;
    empty.undo(provider());
    empty.redo(provider());
    // Here one side of the record is filled from the board and the other is not. Undo must do
    // nothing in this state too, and the count of 0 below shows that no refresh is sent for a step
    // that changed nothing.
    UnGroupHistory half;
    half.handleOriginFolderLayersToMap(provider(), true);
    half.undo(provider());

    EXPECT_EQ(tree(provider()), before);
    EXPECT_EQ(notices.count(LayerTreeOperation::refresh), 0);
}
