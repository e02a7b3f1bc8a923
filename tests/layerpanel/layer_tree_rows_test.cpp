// The panel's rows: what a refresh lists, appended layers, opening the panel, folding, selecting,
// grouping, ungrouping and deleting.
#include <QLineEdit>
#include <QSignalSpy>

#include "core/event/layer_operation_event.h"
#include "core/event/layer_tool_event.h"
#include "core/graphic/common/nv_shape.h"
#include "layer_tree_fixture.h"

namespace {

using namespace lpx;

// ---- a refresh: one table of small trees

struct RowsCase {
    // Becomes part of the test's name, so it may hold just letters, digits and underscores.
    const char* name;
    // Runs inside the test body, after SetUp, so the board exists by the time the layers are put
    // on it.
    std::function<void(LayerTreeTest&)> build;
    std::vector<std::string> rows;
};

// Makes put and select public, since the table's lambdas stand outside the class and could not
// call protected members. They get a LayerTreeTest and cast it down, which holds because the one
// caller passes a RefreshRows.
class RefreshRows : public LayerTreeTest, public ::testing::WithParamInterface<RowsCase> {
public:
    using LayerTreeTest::put;
    using LayerTreeTest::select;
};

TEST_P(RefreshRows, ListsTheTreeTopFirstWithIndentsParentsAndAncestors) {
    GetParam().build(*this);
    controller->refreshLayerTreeData();
    EXPECT_EQ(rows(), GetParam().rows);
}

// Sets the fold flag directly, without a toggle on the controller, so the children show up with
// the next listing.
std::shared_ptr<FolderLayer> expandedFolder(const QString& name, std::initializer_list<LayerPtr> kids) {
    auto f = container(name, kids);
    f->layerHelper.expanded = true;
    return f;
}

std::shared_ptr<GroupLayer> expandedGroup(const QString& name, std::initializer_list<LayerPtr> kids) {
    auto g = container<GroupLayer>(name, kids);
    g->layerHelper.expanded = true;
    return g;
}

// Flags the layer by hand: it stays in its parent's list and no delete command or undo step is
// involved.
LayerPtr deleted(LayerPtr l) {
    l->layerHelper.deleted = true;
    return l;
}

INSTANTIATE_TEST_SUITE_P(
    Trees, RefreshRows,
    ::testing::Values(
        RowsCase{"flat_shapes_topmost_first",
                 [](LayerTreeTest& t) { static_cast<RefreshRows&>(t).put({shape("s1", 0, 0), shape("s2", 30, 0)}); },
                 {"s2 p=s2 a=s2", "s1 p=s1 a=s1"}},
        RowsCase{"expanded_folder_with_expanded_group",
                 [](LayerTreeTest& t) {
                     // Layers are given bottom first and listed top first, at the nested level
                     // too: F holds a, then G with g1 and g2, so the rows run F, G, g2, g1, a. For
                     // g2 the parent is G but the ancestor is F, the root of its tree.
                     static_cast<RefreshRows&>(t).put(
                         {expandedFolder("F", {shape("a", 0, 0), expandedGroup("G", {shape("g1", 0, 0), shape("g2", 5, 5)})})});
                 },
                 {"F p=F a=F", "  G p=F a=F", "    g2 p=G a=F", "    g1 p=G a=F", "  a p=F a=F"}},
        RowsCase{"closed_folder_and_closed_group_inside_an_open_one",
                 [](LayerTreeTest& t) {
                     // A closed container keeps its own row and hides what it holds: c is missing
                     // under C, and g is missing under G although F around it is open.
                     static_cast<RefreshRows&>(t).put(
                         {container("C", {shape("c", 0, 0)}),
                          expandedFolder("F", {container<GroupLayer>("G", {shape("g", 0, 0)}), shape("a", 0, 0)})});
                 },
                 {"F p=F a=F", "  a p=F a=F", "  G p=F a=F", "C p=C a=C"}},
        RowsCase{"deleted_and_all_deleted_layers_absent",
                 [](LayerTreeTest& t) {
                     // E and G are not flagged themselves, yet they get no row because their one
                     // child is deleted; the container without children is left out as well. Of
                     // the whole board just F and its live child x remain.
                     static_cast<RefreshRows&>(t).put(
                         {deleted(shape("gone", 0, 0)), expandedFolder("E", {deleted(shape("e", 0, 0))}),
                          expandedFolder("F", {shape("x", 0, 0), deleted(shape("y", 0, 0)),
                                               expandedGroup("G", {deleted(shape("g", 0, 0))})}),
                          container("empty", {})});
                 },
                 {"F p=F a=F", "  x p=F a=F"}},
        RowsCase{"a_layer_twice_in_the_list_gets_one_row",
                 [](LayerTreeTest& t) {
                     auto s = shape("s", 0, 0);
                     // The layer lies at the bottom and at the top of the list. Its one row stands
                     // at the upper place, above u.
                     static_cast<RefreshRows&>(t).put({s, shape("u", 0, 0), s});
                 },
                 {"s p=s a=s", "u p=u a=u"}},
        RowsCase{"selection_frame_and_board_furniture_absent",
                 [](LayerTreeTest& t) {
                     auto& r = static_cast<RefreshRows&>(t);
                     auto s = shape("s", 0, 0);
                     r.put({s});
                     // Selecting must not add a row: the listing stays at s alone with a selection
                     // present.
                     r.select({s});
                 },
                 {"s p=s a=s"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- appended and inserted layers, opening the panel

TEST_F(LayerTreeTest, AnAppendedLayerIsTheFirstRowAtOnceAnInsertedOneWaitsForARefresh) {
    put({shape("s1", 0, 0)});
    controller->refreshLayerTreeData();
    // No refresh follows this append, so the row has to come from the controller's own reaction to
    // it.
    provider().addLayer(shape("top", 0, 0), false);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"top", "s1"}));
    // Inserting at the index of s1 puts the new layer just beneath it. The index is looked up
    // because the provider's list can also hold feature layers, which have no row. The row appears
    // after the refresh, as the last of the three.
    provider().addLayer(shape("inserted", 0, 0), false, provider().indexWhere([](const LayerPtr& l) {
        return l->layerName == QStringLiteral("s1");
    }));
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"top", "s1"}));
    controller->refreshLayerTreeData();
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"top", "s1", "inserted"}));
}

TEST_F(LayerTreeTest, OpeningThePanelOnAnEmptyBoardListsNothing) {
    // The panel starts out visible, so the first press closes it and the second opens it again.
    controller->onCloseOrExpandTreePressed();
    EXPECT_FALSE(controller->treeVisible.value());
    controller->onCloseOrExpandTreePressed();
    EXPECT_TRUE(controller->treeVisible.value());
    EXPECT_TRUE(controller->entries.empty());
}

TEST_F(LayerTreeTest, OpeningThePanelWithLayersAndNoRowsListsTopLevelRowsOnly) {
    put({expandedFolder("F", {shape("a", 0, 0)}), shape("s", 0, 0)});
    // Empties the rows so that opening the panel has to fill them. Unlike a refresh, that filling
    // does not go into F although F is marked expanded: a gets no row.
    controller->entries.clear();
    controller->onCloseOrExpandTreePressed();
    controller->onCloseOrExpandTreePressed();
    EXPECT_EQ(rows(), (std::vector<std::string>{"s p=s a=s", "F p=F a=F"}));
}

TEST_F(LayerTreeTest, RefreshNotificationsRebuildTheRows) {
    put({shape("s", 0, 0)});
    // Drops whatever rows exist already, so that s can be listed again by the notification alone;
    // its effect is looked at after the queue is drained.
    controller->entries.clear();
    eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
    testutil::drainEvents();
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"s"}));
}

// ---- selecting

TEST_F(LayerTreeTest, CtrlClickOnAChildOfASelectedFolderSelectsTheChildOnly) {
    auto a = shape("a", 0, 0);
    auto f = expandedFolder("F", {a, shape("b", 40, 0)});
    put({f});
    select({f});
    controller->refreshLayerTreeData();
    // The second argument stands for Ctrl held. Adding a to the selection would leave a folder and
    // its own child picked together, so the folder gives way, in the selector's list and in its
    // own flag.
    controller->doSelectedHandler(a, true);
    EXPECT_EQ(selector().selected, LayerList{a});
    EXPECT_FALSE(f->layerHelper.selected);
    EXPECT_TRUE(a->layerHelper.selected);
    EXPECT_EQ(postedCount<FocusLayerInCanvasEvent>(), 1);
}

TEST_F(LayerTreeTest, ClickingTheSelectedRowAgainDeselectsIt) {
    auto s = shape("s", 0, 0);
    put({s});
    controller->refreshLayerTreeData();
    controller->doSelectedHandler(s, false);
    ASSERT_EQ(selector().selected, LayerList{s});
    // The same plain click acts as a toggle: the list is emptied and the layer's flag cleared,
    // since both hold the selection and have to agree.
    controller->doSelectedHandler(s, false);
    EXPECT_TRUE(selector().selected.empty());
    EXPECT_FALSE(s->layerHelper.selected);
}

TEST_F(LayerTreeTest, APlainClickAfterCtrlClicksClearsEveryFlagAndSelectsOnlyThatLayer) {
    auto a = shape("a", 0, 0), b = shape("b", 30, 0), c = shape("c", 60, 0);
    put({a, b, c});
    controller->doSelectedHandler(a, true);
    controller->doSelectedHandler(b, true);
    ASSERT_EQ(selector().selected.size(), 2u);
    // Without Ctrl the click replaces the two picked layers. The mode has to fall back to single
    // too, because grouping refuses or accepts by it.
    controller->doSelectedHandler(c, false);
    EXPECT_EQ(selector().selected, LayerList{c});
    EXPECT_FALSE(a->layerHelper.selected);
    EXPECT_FALSE(b->layerHelper.selected);
    EXPECT_EQ(selector().mode, SelectorMode::single);
}

TEST_F(LayerTreeTest, ALayerWithoutBoundsIsSelectedWithoutFocusAndLogged) {
    // A hidden shape has no bounds.
    auto empty = shape("hidden", 0, 0);
    empty->setVisible(false);
    put({empty});
    // The missing bounds stop just the focusing: the layer still ends up selected, no focus
    // command is posted, and the log tells why.
    controller->doSelectedHandler(empty, false);
    const QString log = logText();
    EXPECT_EQ(selector().selected, LayerList{empty});
    EXPECT_EQ(postedCount<FocusLayerInCanvasEvent>(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("TAG:LayerTreeController ||: 聚焦热点图层：target layer bounds is null"))) << log.toStdString();
}

// ---- folding

struct FoldCase {
    const char* name;
    // A function and not a finished layer, so the test builds its container when it runs and
    // shares none with another case.
    std::function<LayerPtr()> make;  // a top-level container named X holding a, b and a group G[g]
    // What rows() gives once X is unfolded, including the row of s that stays above it.
    std::vector<std::string> open;
};

class FoldRows : public LayerTreeTest, public ::testing::WithParamInterface<FoldCase> {};

// Folds through the row and checks both the layer's flag and the rows, since a later refresh reads
// the flag. In the folder and group cases G is already expanded, so unfolding X brings g in the
// same step, at four spaces, and folding X has to take that deeper row away again.
TEST_P(FoldRows, UnfoldListsTheChildrenTopFirstAndFoldRemovesThem) {
    LayerPtr x = GetParam().make();
    put({x, shape("s", 0, 0)});
    controller->refreshLayerTreeData();
    ASSERT_EQ(rowNames(), (std::vector<std::string>{"s", "X"}));
    // The entry and its index go together: X is at 1 because s was put on the board after it and
    // so is listed above.
    controller->toggleExpansion(controller->entries[1], 1);
    EXPECT_TRUE(x->layerHelper.expanded);
    EXPECT_EQ(rows(), GetParam().open);
    controller->toggleExpansion(controller->entries[1], 1);
    EXPECT_FALSE(x->layerHelper.expanded);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"s", "X"}));
}

INSTANTIATE_TEST_SUITE_P(
    Containers, FoldRows,
    ::testing::Values(
        FoldCase{"folder",
                 [] { return LayerPtr(container("X", {shape("a", 0, 0), expandedGroup("G", {shape("g", 0, 0)}), shape("b", 0, 0)})); },
                 {"s p=s a=s", "X p=X a=X", "  b p=X a=X", "  G p=X a=X", "    g p=G a=X", "  a p=X a=X"}},
        FoldCase{"group",
                 [] {
                     // G goes between a and b so that its rows are inserted in the middle of the
                     // children and not at an end.
                     return LayerPtr(container<GroupLayer>("X", {shape("a", 0, 0), expandedGroup("G", {shape("g", 0, 0)}),
                                                                  shape("b", 0, 0)}));
                 },
                 {"s p=s a=s", "X p=X a=X", "  b p=X a=X", "  G p=X a=X", "    g p=G a=X", "  a p=X a=X"}},
        FoldCase{"text_container",
                 [] { return LayerPtr(textContainer("X", {shape("a", 0, 0), shape("b", 0, 0)})); },
                 {"s p=s a=s", "X p=X a=X", "  b p=X a=X", "  a p=X a=X"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayerTreeTest, FoldingANestedGroupKeepsItsSiblings) {
    put({expandedFolder("F", {shape("a", 0, 0), expandedGroup("G", {shape("g1", 0, 0), shape("g2", 0, 0)})})});
    controller->refreshLayerTreeData();
    const int g = row("G");
    // The rows are F, G, g2, g1, a, so g is 1. Folding takes out g2 and g1 and has to stop at a,
    // which follows them at the same indent as G.
    controller->toggleExpansion(controller->entries[size_t(g)], g);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"F", "G", "a"}));
}

// ---- grouping and ungrouping

TEST_F(LayerTreeTest, GroupingPutsTheNewGroupsRowsOnTop) {
    auto a = shape("a", 0, 0), b = shape("b", 30, 0), c = shape("c", 60, 0);
    put({a, b, c});
    controller->refreshLayerTreeData();
    select({a, c});
    // The press posts the command, which the fixture dispatches at once, so the rows are checked
    // without draining the queue.
    controller->onGroupPressed();
    ASSERT_EQ(postedCount<GroupEvent>(), 1);
    // Grouping leaves the new group selected, which is how the test gets hold of it.
    const LayerPtr group = selector().firstLayer();
    ASSERT_TRUE(group && LayerTreeController::isContainer(group.get()));
    EXPECT_TRUE(group->layerHelper.expanded);
    // The rows were c, b, a. The group comes on top and open, its members keep their order c, a,
    // and b drops below them although it lay between the two.
    EXPECT_EQ(rowNames(), (std::vector<std::string>{nameOf(group), "c", "a", "b"}));
    EXPECT_EQ(controller->entries[1].indent, 20);
    EXPECT_EQ(controller->entries[1].parentId, group->id);
}

TEST_F(LayerTreeTest, ARefusedGroupingLeavesTheRowsAsTheyWere) {
    auto f = container("F", {shape("f1", 0, 0)});
    auto s = shape("s", 30, 0);
    put({f, s});
    controller->refreshLayerTreeData();
    ASSERT_EQ(rowNames(), (std::vector<std::string>{"s", "F"}));
    select({f, s});
    // Both layers are still in the selection, so the mode alone decides the refusal. Nothing may
    // be prepared in the rows beforehand: F must not be left unfolded by a grouping that did not
    // happen.
    selector().mode = SelectorMode::single;  // grouping needs multiple selection: refused
    selector().selected = {f, s};
    controller->onGroupPressed();
    EXPECT_EQ(treeText(), "F[f1] s");
    EXPECT_FALSE(f->layerHelper.expanded);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"s", "F"}));
}

TEST_F(LayerTreeTest, UngroupingAClosedFolderPutsItsChildrenInItsRowTopFirst) {
    put({shape("s", 0, 0), container("F", {shape("a", 0, 0), container<GroupLayer>("G", {shape("g", 0, 0)})})});
    controller->refreshLayerTreeData();
    select({layer("F")});
    controller->onUnGroupPressed();
    // The children take the folder's place above s, in their own order. They are top-level now, so
    // in the rows each is its own parent and ancestor; G stays closed and g unlisted.
    EXPECT_EQ(treeText(), "s a G[g]");
    EXPECT_EQ(rows(), (std::vector<std::string>{"G p=G a=G", "a p=a a=a", "s p=s a=s"}));
}

TEST_F(LayerTreeTest, UngroupingAnOpenFolderMovesItsDescendantsLeft) {
    put({expandedFolder("F", {shape("a", 0, 0), expandedGroup("G", {shape("g", 0, 0)})})});
    controller->refreshLayerTreeData();
    select({layer("F")});
    controller->onUnGroupPressed();
    std::vector<double> indents;
    for (const auto& e : controller->entries) indents.push_back(e.indent);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"G", "g", "a"}));
    // The indents were 0, 20, 40, 20 for F, G, g, a. With F gone the rest move left by one level,
    // 20 units, so g stays nested under G.
    EXPECT_EQ(indents, (std::vector<double>{0, 20, 0}));
}

TEST_F(LayerTreeTest, UngroupingAFolderWithoutARowListsTheTreeAsItIsThen) {
    put({container("F", {shape("a", 0, 0), shape("b", 0, 0)})});
    select({layer("F")});
    // Leaves F selected but without a row to replace, so the controller has to list the tree as
    // the ungrouping left it.
    controller->entries.clear();
    controller->onUnGroupPressed();
    EXPECT_EQ(treeText(), "a b");
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"b", "a"}));
}

// ---- deleting

TEST_F(LayerTreeTest, DeletingTheLastLiveChildDeletesTheGroupAndUndoBringsBothBack) {
    auto a = shape("a", 0, 0);
    auto g = expandedGroup("G", {a});
    auto s = shape("s", 100, 0);
    put({g, s});
    paintBoard();
    controller->refreshLayerTreeData();
    ASSERT_EQ(rowNames(), (std::vector<std::string>{"s", "G", "a"}));
    select({a});
    // The selection holds a alone. G goes along because no live child is left in it, though it was
    // not picked itself.
    EventDispatcher::dispatch(DeleteLayerEvent());
    testutil::drainEvents();
    EXPECT_TRUE(g->isDeleted());
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"s"}));
    EXPECT_EQ(treeText(), "s");

    // Queue and rows are brought up to date between the two undos, and the tree is compared after
    // the second.
    EventDispatcher::dispatch(UndoEvent());
    testutil::drainEvents();
    controller->refreshLayerTreeData();
    EventDispatcher::dispatch(UndoEvent());
    testutil::drainEvents();
    controller->refreshLayerTreeData();
    // An undone delete puts a top-level layer back on top.
    EXPECT_EQ(treeText(), "s G[a]");
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"G", "a", "s"}));
    // Painted again: red where the child lies.
    const QImage painted = paintBoard();
    // Optional, because a layer may have no bounds. The centre is used directly as a pixel
    // position, so board units and image pixels have to coincide in the painted image.
    const std::optional<QRectF> box = a->boundingBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(QColor(painted.pixel(box->center().toPoint())), QColor(Qt::red));
}

// Each report of a big delete's undo or redo would rebuild every row: the rows are rebuilt as
// often for 40 layers as for 4, and at each step they list the tree as it is.
TEST_F(LayerTreeTest, ADeleteItsUndoAndRedoRebuildTheRowsAsOftenForManyLayersAsForFew) {
    QObject shown;
    int rebuilds = 0;
    // Counts how often the rows are reported as rebuilt. The callback writes to a local variable,
    // which is gone by the time TearDown deletes the controller.
    controller->registerRefresh(LayerTreeController::kRebuildId, &shown, [&] { ++rebuilds; });
    const auto rebuildsPerStep = [&](int n) {
        // Starts from an empty board and an empty history, so the two calls do not affect one
        // another and may run in either order.
        provider().clearAllLayersAndHistory();
        LayerList shapes;
        for (int i = 0; i < n; ++i) {
            shapes.push_back(shape(QStringLiteral("s%1").arg(i), i * 30, 0));
            provider().addLayer(shapes.back(), false);
        }
        // Put on last and not selected, so F and a survive the delete and keep two rows on the
        // board throughout.
        put({expandedFolder("F", {shape("a", 0, 60)})});
        controller->refreshLayerTreeData();
        select(shapes);
        std::vector<int> out;
        const std::vector<std::pair<std::string, std::function<void()>>> steps = {
            {"delete", [] { EventDispatcher::dispatch(DeleteLayerEvent()); }},
            {"undo", [] { EventDispatcher::dispatch(UndoEvent()); }},
            {"redo", [] { EventDispatcher::dispatch(RedoEvent()); }},
        };
        for (const auto& [name, step] : steps) {
            // Reset before the step and read after the drain, so rebuilds that wait in the queue
            // are counted for the step that caused them.
            rebuilds = 0;
            step();
            testutil::drainEvents();
            out.push_back(rebuilds);
            const std::vector<std::string> names = rowNames();
            // With n = 4 the rows number 2 after the delete, 6 after the undo and 2 after the
            // redo; with n = 40 they are 2, 42 and 2.
            EXPECT_EQ(names.size(), name == "undo" ? size_t(n) + 2 : 2u) << name << " of " << n;
            // Restored layers come back on top, which leaves F and its child a at the bottom of
            // the rows after the undo as well.
            EXPECT_EQ(names.back(), "a") << name << " of " << n;
        }
        return out;
    };
    // Compares three counts, one per step, so a surplus in one step cannot be hidden by a saving
    // in another.
    EXPECT_EQ(rebuildsPerStep(4), rebuildsPerStep(40));
}

TEST_F(LayerTreeTest, DeletingAFolderRemovesTheRowsOfItsWholeTree) {
    put({expandedFolder("F", {shape("a", 0, 0), expandedGroup("G", {shape("g", 0, 0)})}), shape("s", 0, 0)});
    controller->refreshLayerTreeData();
    // Picks the folder alone; the rows of a, G and the nested g have to go with it.
    select({layer("F")});
    EventDispatcher::dispatch(DeleteLayerEvent());
    testutil::drainEvents();
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"s"}));
}

TEST_F(LayerTreeTest, TheDeleteButtonPostsTheDeleteCommand) {
    // Pressed with nothing selected: the button does not look at the selection and posts the
    // command regardless.
    controller->onDeletePressed();
    EXPECT_EQ(postedCount<DeleteLayerEvent>(), 1);
}

TEST_F(LayerTreeTest, ThePanelCommandsLogTheirPress) {
    // The board is empty and nothing is picked, so the lines have to be written before or apart
    // from the work itself. The prefix and the trailing space of the texts are part of what is
    // checked.
    controller->onGroupPressed();
    controller->onUnGroupPressed();
    controller->onDeletePressed();
    controller->onCreatePressed();
    const QString log = logText();
    for (const char* line : {"点击了编组按钮 ", "点击了解组按钮 ", "点击了删除按钮 ", "点击了新建按钮 "}) {
        EXPECT_TRUE(log.contains(QStringLiteral("TAG:Instance of 'LayerTreeController' ||: ") + QString::fromUtf8(line)))
            << line;
    }
}

TEST_F(LayerTreeTest, ANewFolderIsAddedOnTopWithAnUndoStep) {
    put({shape("s", 0, 0)});
    controller->refreshLayerTreeData();
    const size_t before = provider().undoStack.size();
    controller->onCreatePressed();
    ASSERT_EQ(postedCount<CreateLayerEvent>(), 1);
    // getLayers lists topmost first, the reverse of the provider's layers, so the front is the new
    // folder.
    const LayerPtr top = provider().getLayers().front();
    auto folder = std::dynamic_pointer_cast<FolderLayer>(top);
    ASSERT_TRUE(folder);
    EXPECT_FALSE(folder->bitmapPair);
    EXPECT_EQ(folder->ancestorId, folder->id);
    // One press makes one step, and the row is there at once, without a refresh by the test.
    EXPECT_EQ(provider().undoStack.size(), before + 1);
    EXPECT_EQ(controller->entries.front().layerId, folder->id);
}

// ---- visibility, renaming, thumbnails

TEST_F(LayerTreeTest, TheEyeHidesWithOneUndoStepAndRedraws) {
    auto f = container("F", {shape("a", 0, 0)});
    put({f});
    const size_t before = provider().undoStack.size();
    controller->doVisibleHandler(f);
    EXPECT_FALSE(f->isVisible());
    // Hiding the folder reaches its child, yet both together make a single undo step, so one undo
    // is enough for the whole press.
    EXPECT_FALSE(f->children[0]->isVisible());
    EXPECT_EQ(provider().undoStack.size(), before + 1);
    EXPECT_GE(dirtyAfterDrain(), 1);
}

TEST_F(LayerTreeTest, RenameStoresTheFieldTextWithoutAnUndoStepAndFocusesTheField) {
    auto s = shape("s", 0, 0);
    put({s});
    QLineEdit field;
    controller->enterChangeNameMode(s);
    // Handed over after rename mode has begun, so the controller cannot focus the field within
    // that call; the focus arrives later through the event loop.
    controller->layerFocusNode = &field;
    EXPECT_EQ(controller->editingLayerId, s->id);
    EXPECT_EQ(controller->nameController, QStringLiteral("s"));
    field.show();
    // A widget gets keyboard focus just in the active window, so the field's window is activated
    // before the wait.
    QApplication::setActiveWindow(&field);
    QTRY_VERIFY(field.hasFocus());
    // The new name is read from nameController. The line edit has no text in this test and serves
    // for the focus alone.
    controller->nameController = QStringLiteral("renamed");
    const size_t before = provider().undoStack.size();
    controller->onChangeLayerName(s);
    EXPECT_EQ(s->layerName, QStringLiteral("renamed"));
    EXPECT_TRUE(controller->editingLayerId.isEmpty());
    EXPECT_EQ(provider().undoStack.size(), before);
}

TEST_F(LayerTreeTest, AThumbnailRendersOncePerIdUntilItsCacheIsCleared) {
    auto s = shape("s", 0, 0);
    put({s});
    auto first = controller->getSvgString(s);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->boundingRect().isEmpty());
    // The second request returns the stored picture: same result, and the render count stays at 1.
    EXPECT_EQ(controller->getSvgString(s), first);
    EXPECT_EQ(controller->thumbnailRenderCount(), 1);
    // Names the layer whose picture is dropped. Once the queue is drained the next request renders
    // again and the count goes to 2.
    eventBus().fireNew<LayerTreeDirtyEvent>(LayerList{s}, LayerTreeOperation::clearSingleCache);
    testutil::drainEvents();
    EXPECT_NE(controller->getSvgString(s), first);
    EXPECT_EQ(controller->thumbnailRenderCount(), 2);
}

TEST_F(LayerTreeTest, OnlyTheExactNotificationClassIsTaken) {
    class Derived : public LayerTreeDirtyEvent {
    public:
        // Carries the same refresh operation that rebuilds the rows when sent as the base class,
        // so the class is the sole difference and the rows stay empty because of it.
        Derived() : LayerTreeDirtyEvent(LayerTreeOperation::refresh) {}
    };
    put({shape("s", 0, 0)});
    controller->entries.clear();
    eventBus().fireNew<Derived>();
    testutil::drainEvents();
    EXPECT_TRUE(controller->entries.empty());
}

}  // namespace
