// The rows follow every step of the tree, given as the user gives it (Ctrl+G and Shift+Ctrl+G
// through the bus, copy, paste, delete, undo and redo through the dispatcher): after each step the
// panel lists exactly what a listing of the tree lists.
#include "core/event/layer_operation_event.h"
#include "core/event/layer_tool_event.h"
#include "core/graphic/common/nv_shape.h"
#include "layer_tree_fixture.h"

namespace {

using namespace lpx;

class RowsFollow : public LayerTreeTest {
protected:
    // What a listing of the tree gives: each row as layer, parent, ancestor, indent and fold state.
    std::vector<std::string> treeListing() {
        std::vector<std::string> out;
        const std::function<void(const LayerPtr&, const LayerPtr&, double)> list = [&](const LayerPtr& l,
                                                                                      const LayerPtr& parent,
                                                                                      double indent) {
            if (LayerTreeController::allDeleted(*l)) return;
            out.push_back(line(l.get(), parent ? parent->id : l->id, l->ancestorId, indent, l->layerHelper.expanded));
            if (!l->layerHelper.expanded) return;
            for (auto it = l->children.rbegin(); it != l->children.rend(); ++it) list(*it, l, indent + 20);
        };
        for (const LayerPtr& l : provider().getLayers()) list(l, nullptr, 0);
        return out;
    }
    std::vector<std::string> panelListing() {
        std::vector<std::string> out;
        for (const LayerTreeEntry& e : controller->entries)
            out.push_back(line(e.layerData.get(), e.parentId, e.ancestorId, e.indent, e.expanded));
        return out;
    }
    // The layer's object and name, so that a row of a copy is told from its original's.
    std::string line(const LayerData* l, const QString& parentId, const QString& ancestorId, double indent,
                     bool expanded) {
        const auto ids = byId();
        char object[32];
        std::snprintf(object, sizeof object, "%p", static_cast<const void*>(l));
        return std::string(size_t(indent / 10), ' ') + (l ? nameOf(ids.value(l->id)) : "-") + " p=" +
               nameOf(ids.value(parentId)) + " a=" + nameOf(ids.value(ancestorId)) + (expanded ? " open" : "") + " @" +
               object;
    }
    // The panel's rows once what the step posted has reached it, against the tree's listing.
    void expectRowsFollowTree(const std::string& step) {
        testutil::drainEvents();
        EXPECT_EQ(panelListing(), treeListing()) << "after " << step << "; tree " << treeText();
    }
    void notice(LayerTreeOperation type) { eventBus().fireNew<LayerTreeDirtyEvent>(type); }
    void selectNamed(std::initializer_list<const char*> names) {
        LayerList list;
        for (const char* n : names) list.push_back(layer(n));
        select(list);
    }
    // Names the layers a paste put on top, the copy of each original named after it with a prime.
    void namePasted(const LayerPtr& pasted) {
        std::function<void(const LayerPtr&)> prime = [&](const LayerPtr& l) {
            l->layerName = l->layerName.value_or(QStringLiteral("~")) + QStringLiteral("'");
            for (const LayerPtr& c : l->children) prime(c);
        };
        prime(pasted);
    }
    void nameSelected(const char* name) {
        ASSERT_EQ(selector().selected.size(), 1u);
        selector().selected.front()->layerName = QString::fromLatin1(name);
    }
    LayerList shapes(const QString& prefix, int n) {
        LayerList out;
        for (int i = 0; i < n; ++i) out.push_back(shape(prefix + QString::number(i), i * 25, 0));
        return out;
    }
};

// Two nested groups, copied, pasted, grouped with their copy, ungrouped, the copy deleted: the
// deleted copy's inner shapes leave the rows with it.
TEST_F(RowsFollow, NestedGroupsCopiedPastedGroupedUngroupedAndTheCopyDeleted) {
    put({shape("a", 0, 0), shape("b", 30, 0), shape("c", 60, 0), shape("d", 90, 0)});
    controller->refreshLayerTreeData();
    selectNamed({"a", "b"});
    notice(LayerTreeOperation::group);
    expectRowsFollowTree("grouping a and b");
    nameSelected("G1");
    select({layer("G1"), layer("c")});
    notice(LayerTreeOperation::group);
    expectRowsFollowTree("grouping G1 and c");
    nameSelected("G2");
    EventDispatcher::dispatch(CopyLayerEvent());
    EventDispatcher::dispatch(PasteLayerEvent());
    expectRowsFollowTree("the paste");
    ASSERT_EQ(selector().selected.size(), 1u);
    const LayerPtr pasted = selector().selected.front();
    namePasted(pasted);
    select({layer("G2"), pasted});
    notice(LayerTreeOperation::group);
    expectRowsFollowTree("grouping G2 and its copy");
    nameSelected("G3");
    notice(LayerTreeOperation::ungroup);
    expectRowsFollowTree("ungrouping G3");
    select({pasted});
    EventDispatcher::dispatch(DeleteLayerEvent());
    expectRowsFollowTree("deleting the copy");
    EXPECT_EQ(treeText(), "d G2[c G1[a b]]");
    for (int i = 0; i < 7; ++i) {
        EventDispatcher::dispatch(UndoEvent());
        expectRowsFollowTree("undo " + std::to_string(i + 1));
    }
    for (int i = 0; i < 7; ++i) {
        EventDispatcher::dispatch(RedoEvent());
        expectRowsFollowTree("redo " + std::to_string(i + 1));
    }
}

// 15 shapes grouped, the group grouped with 7 others, the outer group ungrouped, then the inner:
// the 15 freed shapes stand at the top level.
TEST_F(RowsFollow, OuterThenInnerUngroupFreesEveryShape) {
    const LayerList inner = shapes(QStringLiteral("i"), 15), outer = shapes(QStringLiteral("o"), 7);
    for (const LayerPtr& l : inner) provider().addLayer(l, false);
    for (const LayerPtr& l : outer) provider().addLayer(l, false);
    controller->refreshLayerTreeData();
    select(inner);
    notice(LayerTreeOperation::group);
    expectRowsFollowTree("grouping 15");
    nameSelected("inner");
    LayerList both = outer;
    both.push_back(layer("inner"));
    select(both);
    notice(LayerTreeOperation::group);
    expectRowsFollowTree("grouping the group with 7");
    nameSelected("outer");
    notice(LayerTreeOperation::ungroup);
    expectRowsFollowTree("ungrouping the outer group");
    select({layer("inner")});
    notice(LayerTreeOperation::ungroup);
    expectRowsFollowTree("ungrouping the inner group");
    for (const LayerTreeEntry& e : controller->entries) EXPECT_EQ(e.indent, 0) << nameOf(e.layerData);
}

// A drop that comes while a listing of the rows waits its turn (the rows shown are one turn older
// than the tree): the layers dragged and dropped on are taken where the tree has them now.
TEST_F(RowsFollow, ADropOnRowsATurnOlderThanTheTreeMovesAsTheTreeIsNow) {
    put({shape("a", 0, 0), shape("b", 30, 0), shape("c", 60, 0)});
    controller->refreshLayerTreeData();
    ASSERT_EQ(rowNames(), (std::vector<std::string>{"c", "b", "a"}));
    // a and b grouped into an open group; the panel hears of it after the drop.
    select({layer("a"), layer("b")});
    EventDispatcher::dispatch(GroupEvent(NVLayerOperation::group));
    nameSelected("G");
    layer("G")->layerHelper.expanded = true;
    controller->_handleLayerTreeDirtyEvent(LayerTreeDirtyEvent(LayerTreeOperation::refresh));
    ASSERT_TRUE(controller->rowsPending());
    // c dragged from the top row to below a's row, as the user saw the rows.
    controller->layerOnReorder(0, 3);
    EXPECT_EQ(treeText(), "G[c a b]");
    expectRowsFollowTree("the drop");
}

// The eye of a row whose layer a redone delete took out, pressed before the panel listed its rows
// again: no layer changes and no step is recorded.
TEST_F(RowsFollow, AnEyeOnTheRowOfALayerGoneFromTheTreeDoesNothing) {
    auto s = shape("s", 0, 0), t = shape("t", 30, 0);
    put({s, t});
    controller->refreshLayerTreeData();
    select({t});
    EventDispatcher::dispatch(DeleteLayerEvent());
    EventDispatcher::dispatch(UndoEvent());
    expectRowsFollowTree("the undone delete");
    ASSERT_EQ(rowNames(), (std::vector<std::string>{"t", "s"}));
    EventDispatcher::dispatch(RedoEvent());
    controller->_handleLayerTreeDirtyEvent(LayerTreeDirtyEvent(LayerList{t}, LayerTreeOperation::deleteSingle));
    ASSERT_TRUE(controller->rowsPending());
    const std::size_t steps = provider().undoStack.size();
    controller->doVisibleHandler(t);
    EXPECT_TRUE(t->isVisible());
    EXPECT_EQ(provider().undoStack.size(), steps);
    expectRowsFollowTree("the redone delete");
}

// Ctrl+G with one layer picked groups nothing and leaves every row where it was, as the panel's
// Group button does: a shape under another, and a group nested in a folder.
struct OnePicked {
    const char* name;
    const char* picked;
};

class GroupingOneLayer : public RowsFollow, public ::testing::WithParamInterface<OnePicked> {};

TEST_P(GroupingOneLayer, LeavesTheTreeAndItsRowsAsTheyWere) {
    auto f = container("F", {shape("x", 0, 0), container<GroupLayer>("G", {shape("g1", 0, 40), shape("g2", 30, 40)})});
    f->layerHelper.expanded = true;
    put({shape("under", 0, 100), shape("over", 0, 100), f});
    controller->refreshLayerTreeData();
    const std::vector<std::string> before = panelListing();
    const std::string tree = treeText();
    select({layer(GetParam().picked)});
    notice(LayerTreeOperation::group);
    testutil::drainEvents();
    EXPECT_EQ(treeText(), tree);
    EXPECT_EQ(panelListing(), before);
    EXPECT_EQ(postedCount<GroupEvent>(), 0);
}

INSTANTIATE_TEST_SUITE_P(Picked, GroupingOneLayer,
                         ::testing::Values(OnePicked{"shape_under_another", "under"},
                                           OnePicked{"group_in_a_folder", "G"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
