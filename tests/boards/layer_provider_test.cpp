/*
 * Checks the layer provider without an application: its layer list, undo and redo stacks, lookups
 * by id, log of nudges, and imports of drawings and bitmaps. The fixture wires the provider to a
 * selection, a zoom that tests can change, and recorders for posted commands and for layers
 * announced to the tree. Changes reach the stacks as records, which undo and redo move from one
 * stack to the other. Nudges are logged and taken in by the records later, so several tests
 * compare what a record has caught up with against the sum of the moves. Imports run
 * asynchronously, so their tests wait for the future before reading the list.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "support/board_fixtures.h"
#include "core/graphic/history/create_history.h"
#include "core/graphic/history/delete_history.h"
#include "core/graphic/history/transform_history.h"
#include "core/graphic/layer/feature/nv_cut_pad_layer.h"
#include "core/provider/layer_provider.h"
#include "core/provider/select_provider.h"

using fx::square;

namespace {

// Writes "u<name>" / "r<name>" into a shared log when it is undone or redone.
class LogRecord : public LayerHistory {
public:
    // The log is borrowed and not owned; it is the fixture's list, shared by the records of one
    // test.
    LogRecord(QString name, QStringList* log) : name(std::move(name)), log(log) {}
    void undo(LayerProvider&) override { log->append("u" + name); }
    void redo(LayerProvider&) override { log->append("r" + name); }
    QString name;
    QStringList* log;
};

// Holds one place of one layer and moves it as it is told the layer moved (a nudge).
class PlaceRecord : public LayerHistory {
public:
    // The place starts at (0, 0), so after catching up it equals the sum of the nudges taken.
    explicit PlaceRecord(QString id) : id(std::move(id)) {}
    void undo(LayerProvider&) override {}
    void redo(LayerProvider&) override {}
    QString id;
    QPointF place;

protected:
    void mapHeld(const ViewChange& change, Only only, const LayerProvider&) override {
        // The filter decides whether this id belongs to the nudged layers. Without it the record
        // would also take moves of other layers.
        if (takes(only, id)) place = change.map(place);
    }
};

// The provider is built by hand here, so the selection, zoom and command hooks that tests rely on
// have to be set in SetUp.
class LayerProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoggerManager::instance().setConsoleEnabled(false);
        provider.selectProvider = &selection;
        // Reads the member at call time, so a test may change zoom after SetUp and still affect
        // the next import.
        provider.currentZoom = [this] { return zoom; };
        // Keeping the address is fine after the event is gone, because type_info objects live
        // until the program ends.
        provider.dispatchCommand = [this](const UserInterfaceEvent& e) { commands.push_back(&typeid(e)); };
        // The listener belongs to the class and not to one provider, so additions made by other
        // providers in a test would show up in told as well.
        LayerProvider::newLayerDataListener() = [this](const LayerPtr& l, std::optional<int> index) {
            told.push_back({l, index});
        };
    }
    // The listener captures this fixture and outlives it, so it must be cleared before the fixture
    // goes away.
    void TearDown() override { LayerProvider::newLayerDataListener() = nullptr; }

    std::shared_ptr<LayerHistory> record(const QString& name) { return std::make_shared<LogRecord>(name, &log); }
    // Ids of the top-level list, bottom first.
    std::vector<QString> ids() const {
        std::vector<QString> out;
        for (const LayerPtr& l : provider.layers) out.push_back(l->id);
        return out;
    }

    // Declared before the provider, so it is destroyed after it and the provider's raw pointer
    // stays valid for the provider's whole life.
    SelectProvider selection;
    LayerProvider provider;
    double zoom = 1;
    QStringList log;
    std::vector<const std::type_info*> commands;
    std::vector<std::pair<LayerPtr, std::optional<int>>> told;
};

// The stacks run like this: A and B are pushed, B is undone, and pushing C drops B for good.
// Undoing twice then gives C and A, and redoing brings back A before C. The third redo finds
// nothing and logs nothing.
TEST_F(LayerProviderTest, PushEmptiesRedoAndUndoRedoMoveOneRecordEach) {
    provider.pushHistory(record("A"));
    provider.pushHistory(record("B"));
    provider.undo();
    EXPECT_TRUE(provider.redoAble());
    provider.pushHistory(record("C"));
    EXPECT_FALSE(provider.redoAble()) << "a push empties the redo stack";
    provider.undo();
    provider.undo();
    EXPECT_EQ(log, QStringList({"uB", "uC", "uA"}));
    EXPECT_FALSE(provider.undoable());

    log.clear();
    provider.redo();
    EXPECT_EQ(provider.redoStack.size(), 1u) << "redo keeps the remaining redo records";
    provider.redo();
    provider.redo();  // nothing left
    EXPECT_EQ(log, QStringList({"rA", "rC"}));
    EXPECT_EQ(provider.undoStack.size(), 2u);
}

// Undo and redo drop the frame, the band and the selection before they look for a record, so this
// happens with empty stacks too. The node overlay is exempt and stays above its shape.
TEST_F(LayerProviderTest, UndoOnEmptyStacksStillClearsTheFrameAndTheSelection) {
    auto s = square(0, 0);
    // Added without history, so both stacks are empty when undo is called.
    provider.addLayer(s, false);
    auto frame = bfx::frame(QRectF(0, 0, 10, 10));
    auto band = std::make_shared<NVMultipleOverLayer>(fx::rectPath(0, 0, 5, 5), PathStyle());
    auto anchor = bfx::anchorFor(s);
    provider.addLayer(frame);
    provider.addLayer(band);
    provider.addLayer(anchor);
    selection.overlay = frame;
    selection.addLayer(s);
    ASSERT_TRUE(s->layerHelper.selected);

    provider.undo();
    EXPECT_EQ(selection.overlay, nullptr);
    EXPECT_FALSE(selection.isSelected());
    EXPECT_FALSE(s->layerHelper.selected);
    EXPECT_EQ(provider.layers, LayerList({s, anchor})) << "the node-editing overlay stays";
    provider.redo();
    EXPECT_EQ(provider.layers, LayerList({s, anchor}));
}

// Undoing a creation removes the layer from the list and also hides it; redo has to revert both.
// Since a is redone before b, the original order comes back.
TEST_F(LayerProviderTest, CreationRecordsUndoAndRedoInStackOrder) {
    auto a = square(0, 0), b = square(20, 0);
    provider.addLayer(a);
    provider.addLayer(b);
    ASSERT_EQ(provider.undoStack.size(), 2u);
    provider.undo();
    provider.undo();
    EXPECT_TRUE(provider.layers.empty());
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    provider.redo();
    provider.redo();
    EXPECT_EQ(provider.layers, LayerList({a, b}));
    EXPECT_TRUE(a->isVisible() && b->isVisible());
}

// Redo appends and does not restore the old index: a was below the other square and returns above
// it.
TEST_F(LayerProviderTest, RedoOfACreationPutsTheLayerBackOnTop) {
    auto a = square(0, 0), other = square(30, 0);
    provider.addLayer(a);
    provider.addLayer(other, false);  // above a
    provider.undo();
    EXPECT_EQ(provider.layers, LayerList({other}));
    provider.redo();
    EXPECT_EQ(provider.layers, LayerList({other, a}));
}

// Frames and the board layer go to the end of the list even when an index is given. They leave no
// undo record, no entry in layerMap and no message to the tree; the board layer is also remembered
// in boardLayer.
TEST_F(LayerProviderTest, FeatureLayersAreAppendedWithoutRecordWhateverTheIndex) {
    provider.addLayer(square(0, 0), false);
    provider.addLayer(square(0, 0), false);
    auto frame = bfx::frame(QRectF(0, 0, 10, 10));
    provider.addLayer(frame, true, 0);
    EXPECT_EQ(provider.layers.back(), frame);
    auto board = std::make_shared<NvPaintingBoardLayer>();
    provider.addLayer(board);
    EXPECT_EQ(provider.boardLayer, board);
    EXPECT_TRUE(provider.undoStack.empty());
    EXPECT_FALSE(provider.layerMap.contains(frame->id));
    EXPECT_EQ(told.size(), 2u) << "only the two shapes reached the layer tree";
}

TEST_F(LayerProviderTest, AddAtAnIndexInsertsRegistersTellsTheIndexAndRecordsOnlyWithHistory) {
    for (int i = 0; i < 3; ++i) provider.addLayer(square(i * 20, 0), false);
    // A folder with a square and a group, so that registration has to reach through two levels of
    // children.
    auto folder = fx::container({square(0, 0), fx::container<GroupLayer>({square(5, 5)})});
    told.clear();
    provider.addLayer(folder, false, 2);
    EXPECT_EQ(provider.layers[2], folder);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].second, std::optional<int>(2));
    EXPECT_TRUE(provider.layerMap.contains(folder->id));
    EXPECT_TRUE(provider.layerMap.contains(folder->children[0]->id));
    EXPECT_TRUE(provider.layerMap.contains(folder->children[1]->children[0]->id)) << "group contents are indexed";
    EXPECT_TRUE(provider.undoStack.empty());

    provider.addLayer(square(0, 0));
    ASSERT_EQ(provider.undoStack.size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<CreateHistory>(provider.undoStack[0]));
    // Without an index the listener is told none, which means that the layer went to the top.
    EXPECT_EQ(told.back().second, std::nullopt);
}

TEST_F(LayerProviderTest, PreLayersGoToTheirIndexWithoutRecordOrIndexEntry) {
    provider.addLayer(square(0, 0), false);
    provider.addLayer(square(0, 0), false);
    auto grid = std::make_shared<NVCutPadLayer>();
    // Unlike addLayer, which appends feature layers, this call respects the index.
    provider.addPreLayer(grid, 1);
    EXPECT_EQ(provider.layers[1], grid);
    EXPECT_TRUE(provider.undoStack.empty());
    EXPECT_FALSE(provider.layerMap.contains(grid->id));
}

// These are the low-level list operations. Insertions record when asked to, but tell no listener
// and leave the id map alone.
TEST_F(LayerProviderTest, InsertPutIfAbsentAndPlainRemovals) {
    auto a = square(0, 0), b = square(0, 0), c = square(0, 0);
    provider.insert(0, a, true);
    provider.insert(0, b);
    EXPECT_EQ(provider.layers, LayerList({b, a}));
    EXPECT_EQ(provider.undoStack.size(), 1u);
    EXPECT_TRUE(told.empty()) << "insert tells nobody";
    // The layer is already in the list, so neither a second entry nor a record is made, although
    // history was requested.
    provider.putIfAbsent(a, true);
    EXPECT_EQ(provider.layers.size(), 2u);
    provider.putIfAbsent(c, true);
    EXPECT_EQ(provider.layers, LayerList({b, a, c}));
    EXPECT_EQ(provider.undoStack.size(), 2u);
    EXPECT_FALSE(provider.layerMap.contains(c->id));

    // From here the list goes from b, a, c to b, x, y, a, c. Taking away index 1, c and b leaves y
    // and a, which is why a is found at index 1 below.
    provider.insertAll(1, {square(0, 0), square(0, 0)});
    EXPECT_EQ(provider.layers.size(), 5u);
    provider.removeAtIndex(1);
    // An index past the end is ignored.
    provider.removeAtIndex(99);
    provider.remove(c);
    provider.removeLayerById(b->id);
    EXPECT_EQ(provider.layers.size(), 2u);
    EXPECT_EQ(provider.layers.front()->id, provider.layers.front()->id);
    EXPECT_EQ(provider.indexWhere([&](const LayerPtr& l) { return l == a; }), 1);
    EXPECT_EQ(provider.indexWhere([](const LayerPtr&) { return false; }), -1);
}

// Every removed shape gets a deletion record of its own, in list order from the bottom, so undoing
// them takes two steps. The frame also matches the predicate and goes without a record.
TEST_F(LayerProviderTest, RemoveWhereWithHistoryRecordsEachRemovedDesignLayerButNotFrames) {
    auto s1 = square(0, 0), s2 = square(20, 0), keep = square(40, 0);
    provider.addLayer(s1, false);
    provider.addLayer(keep, false);
    provider.addLayer(s2, false);
    provider.addLayer(bfx::frame(QRectF(0, 0, 10, 10)));
    provider.removeWhere([&](const LayerPtr& l) { return l != keep; }, true);
    EXPECT_EQ(provider.layers, LayerList({keep}));
    ASSERT_EQ(provider.undoStack.size(), 2u);
    auto d1 = std::dynamic_pointer_cast<DeleteHistory>(provider.undoStack[0]);
    auto d2 = std::dynamic_pointer_cast<DeleteHistory>(provider.undoStack[1]);
    ASSERT_TRUE(d1 && d2);
    EXPECT_EQ(d1->layers, LayerList({s1}));
    EXPECT_EQ(d2->layers, LayerList({s2}));
}

// getLayers reverses the list, as the topmost layer comes first there, and drops the board, the
// grid and the frame.
TEST_F(LayerProviderTest, GetLayersIsTopFirstWithoutFeatureLayers) {
    auto s1 = square(0, 0), s2 = square(20, 0);
    provider.addLayer(std::make_shared<NvPaintingBoardLayer>());
    provider.addLayer(std::make_shared<NvPaintingGridStyleLayer>(nullptr, std::make_shared<GestureData>()));
    provider.addLayer(s1, false);
    provider.addLayer(s2, false);
    provider.addLayer(bfx::frame(QRectF(0, 0, 10, 10)));
    EXPECT_EQ(provider.getLayers(), LayerList({s2, s1}));
    EXPECT_TRUE(provider.isNotEmpty());
    // A provider that holds nothing but its board layer counts as empty.
    LayerProvider empty;
    empty.addLayer(std::make_shared<NvPaintingBoardLayer>());
    EXPECT_FALSE(empty.isNotEmpty());
    int shapes = 0;
    for (const LayerPtr& l : provider.where([](const LayerPtr& l) { return bool(std::dynamic_pointer_cast<ShapeLayer>(l)); }))
        shapes += bool(l);
    EXPECT_EQ(shapes, 2);
}

TEST_F(LayerProviderTest, LookupsByIdFindNestedLayersAndTheirSiblingLists) {
    auto deep = square(0, 0);
    // Lookups walk through groups; a nested folder counts as one layer.
    auto outer = fx::container({fx::container<GroupLayer>({fx::container<GroupLayer>({deep})})});
    auto member = square(1, 1);
    auto group = fx::container<GroupLayer>({square(0, 0), member});
    provider.addLayer(outer, false);
    provider.addLayer(group, false);
    EXPECT_EQ(provider.getLayerDataById(""), nullptr);
    EXPECT_EQ(provider.getLayerDataById("missing"), nullptr);
    EXPECT_EQ(provider.getLayerDataById(deep->id), deep);

    // The result is the list that directly holds the layer, not the layer itself: the group's
    // children for a member, the top-level list for the group.
    EXPECT_EQ(LayerProvider::_findLayerById(provider.layers, member->id), &group->children);
    EXPECT_EQ(LayerProvider::_findLayerById(provider.layers, group->id), &provider.layers);
    EXPECT_EQ(LayerProvider::_findLayerById(provider.layers, "missing"), nullptr);
    // The member is taken out of its group and the top-level list keeps its two entries; an
    // unknown id changes nothing.
    provider.recursionRemoveLayerById(provider.layers, member->id);
    EXPECT_EQ(group->children.size(), 1u);
    provider.recursionRemoveLayerById(provider.layers, "missing");
    EXPECT_EQ(provider.layers.size(), 2u);
}

// A lookup finds for each id what getLayerDataById finds, past the few it walks the tree for: the
// first of a repeated id, members of groups at any depth, nothing inside a folder held by a folder.
TEST_F(LayerProviderTest, ALookupFindsEachIdAsGetLayerDataByIdDoes) {
    auto repeated = square(0, 0), again = square(5, 0), inFolderInFolder = square(9, 9);
    // The copy of the id sits in a group of the first folder, which is walked before the top-level
    // square that had the id first. The lookup must therefore give the nested one.
    again->id = repeated->id;
    auto deep = square(1, 1);
    auto first = fx::container({square(0, 0), fx::container<GroupLayer>({again, fx::container<GroupLayer>({deep})}),
                                fx::container({inFolderInFolder})});
    auto group = fx::container<GroupLayer>({square(2, 2), square(3, 3)});
    for (const LayerPtr& l : LayerList{first, repeated, group}) provider.addLayer(l, false);
    std::vector<QString> asked{QString(), QStringLiteral("missing")};
    for (const LayerPtr& l : LayerList{first, repeated, group}) {
        for (const auto& [id, layer] : l->findMaps().asKeyValueRange()) asked.push_back(id);
    }
    // Added by hand, so that the id which is expected to find nothing is certainly asked.
    asked.push_back(inFolderInFolder->id);
    // Pins down the provider's own answers first, so that the comparison below cannot pass by both
    // sides being wrong in the same way for these two ids.
    ASSERT_EQ(provider.getLayerDataById(repeated->id), again);
    ASSERT_EQ(provider.getLayerDataById(deep->id), deep);

    const LayerLookup lookup(provider);
    // By the second pass the lookup has answered many ids, so those it first found by walking the
    // tree are now answered from its index.
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString& id : asked) EXPECT_EQ(lookup(id), provider.getLayerDataById(id)) << id.toStdString();
    }
}

// One tree for the lookup rows: where each kind of layer stands, and nine other layers to ask first.
struct LookupTree {
    LayerList layers;
    // The id asked and the layer it names.
    QString id;
    // Null when the id must not be found.
    LayerPtr target;
    LayerList others;
};

struct LookupRow {
    const char* name;
    // A function and not a finished tree: the layers are created inside the running test, fresh
    // for each row.
    std::function<LookupTree()> tree;
};

// GoogleTest finds this overload by the argument's type and prints the row's name for a parameter.
void PrintTo(const LookupRow& row, std::ostream* os) { *os << row.name; }

class LayerLookupRule : public LayerProviderTest, public ::testing::WithParamInterface<LookupRow> {};

// A lookup answers as getLayerDataById, the provider's own lookup, whether the id is the first it is
// asked or the tenth (after the walks, from its index).
TEST_P(LayerLookupRule, AnswersAsTheProviderForTheFirstAndTheTenthId) {
    const LookupTree tree = GetParam().tree();
    // Pushed straight into the list, past addLayer, so the layers are not registered, announced or
    // recorded; the list alone has to be enough for an answer.
    for (const LayerPtr& l : tree.layers) provider.layers.push_back(l);
    // The tenth turn asks nine other ids first, so the tree must offer exactly that many.
    ASSERT_EQ(tree.others.size(), 9u);
    const QString& id = tree.id;
    const LayerPtr truth = provider.getLayerDataById(id);
    EXPECT_EQ(truth, tree.target);
    for (const std::size_t turn : {std::size_t(1), std::size_t(10)}) {
        // A new lookup for each turn, so the count of ids asked starts from zero. For turn 1 the
        // loop below does not run; for turn 10 it asks ids 0 to 8.
        const LayerLookup find(provider);
        for (std::size_t i = 0; i + 1 < turn; ++i) ASSERT_EQ(find(tree.others[i]->id), tree.others[i]);
        EXPECT_EQ(find(id), truth) << "asked as id " << turn;
    }
}

// The tree of `layers` over a folder of nine others; `id` asked, `target` the layer it names.
LookupTree withOthers(LayerList layers, const QString& id, LayerPtr target) {
    LookupTree t{std::move(layers), id, std::move(target), {}};
    auto folder = fx::container({});
    for (int i = 0; i < 9; ++i) {
        t.others.push_back(square(i, i));
        folder->addChild(t.others.back());
    }
    // The folder goes to the bottom, so the row's own layers keep their order above it.
    t.layers.insert(t.layers.begin(), folder);
    return t;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LayerLookupRule,
    ::testing::Values(
        LookupRow{"TopLevel", [] { auto s = square(0, 0); return withOthers({s}, s->id, s); }},
        LookupRow{"InAGroupInAGroupInAFolder",
                  [] {
                      auto s = square(0, 0);
                      return withOthers({fx::container({fx::container<GroupLayer>({fx::container<GroupLayer>({s})})})}, s->id, s);
                  }},
        LookupRow{"InAFolderInAFolderIsNone",
                  [] {
                      auto s = square(0, 0);
                      // Null is expected, because the inner folder counts as one layer and its
                      // contents are not entered.
                      return withOthers({fx::container({fx::container({s})})}, s->id, nullptr);
                  }},
        LookupRow{"Deleted",
                  [] {
                      auto s = square(0, 0);
                      // A deleted layer that is still in the list is found all the same; callers
                      // have to check the flag themselves.
                      s->layerHelper.deleted = true;
                      return withOthers({s}, s->id, s);
                  }},
        LookupRow{"InADeletedGroup",
                  [] {
                      auto s = square(0, 0);
                      auto g = fx::container<GroupLayer>({s, square(5, 5)});
                      // The flag on the container does not stop the walk into its children either.
                      g->layerHelper.deleted = true;
                      return withOthers({g}, s->id, s);
                  }},
        LookupRow{"AnOverlayOnTop",
                  [] {
                      // Feature layers in the top-level list can be found by id like shapes.
                      auto mat = std::make_shared<NVCutPadLayer>();
                      return withOthers({square(0, 0), mat}, mat->id, mat);
                  }},
        LookupRow{"TheFirstOfARepeatedId",
                  [] {
                      auto first = square(0, 0), again = square(5, 5);
                      again->id = first->id;
                      // The match inside the group comes first, as the group lies below the other
                      // square and the list is walked from the bottom.
                      return withOthers({fx::container<GroupLayer>({first}), again}, first->id, first);
                  }},
        LookupRow{"Absent", [] { return withOthers({square(0, 0)}, QStringLiteral("absent"), nullptr); }},
        LookupRow{"EmptyId", [] { return withOthers({square(0, 0)}, QString(), nullptr); }}),
    [](const ::testing::TestParamInfo<LookupRow>& info) { return std::string(info.param.name); });

// Many records behind nudges of changing selections: no nudge makes them all catch up at once, the
// log stays bounded, and each record takes every nudge once, in order.
TEST_F(LayerProviderTest, ManyRecordsCatchUpAShareAtATimeAndEachTakesEveryNudgeOnce) {
    auto a = square(0, 0), b = square(50, 0);
    provider.addLayer(a, false);
    provider.addLayer(b, false);
    std::vector<std::shared_ptr<PlaceRecord>> records;
    for (int i = 0; i < 100; ++i) {
        records.push_back(std::make_shared<PlaceRecord>(a->id));
        provider.pushHistory(records.back());
    }
    // Leaves 70 records on the undo stack and 30 on the redo stack, since nudges have to reach
    // both.
    for (int i = 0; i < 30; ++i) provider.undo();
    QPointF total;
    for (std::size_t i = 0; i < 5 * LayerProvider::kNudgeLogBound; ++i) {
        // Remembers how far each record had read, to count afterwards which ones moved on through
        // this single nudge.
        std::vector<std::size_t> seen;
        for (const auto& r : records) seen.push_back(r->nudgesSeen);
        const QPointF by(1 + double(i % 3), i % 2 ? -1 : 2);
        // The selection alternates because repeated nudges of one selection are merged into the
        // last log entry. Layer a is in both, so every record must take every move; the steps run
        // (1, 2), (2, -1), (3, 2) and so on.
        provider.followMove(i % 2 ? LayerList{a} : LayerList{a, b}, by);
        total += by;
        std::size_t caughtUp = 0;
        for (std::size_t k = 0; k < records.size(); ++k) {
            caughtUp += records[k]->nudgesSeen != seen[k];
            // No record may fall further behind than the log reaches back, or it would miss
            // entries that are already dropped.
            ASSERT_LE(provider.nudgeCount() - records[k]->nudgesSeen, LayerProvider::kNudgeLogBound) << i;
        }
        // Fewer than 25 of the 100 records may catch up during one nudge, so the cost is spread
        // and no single key press pays for all of them.
        ASSERT_LT(caughtUp, records.size() / 4) << "after nudge " << i;
    }
    // Brings the 30 back and then undoes all 100, so every record is used once more and takes what
    // it still lacks. A nudge that was taken twice or skipped would show in the sum.
    for (int i = 0; i < 30; ++i) provider.redo();
    for (int i = 0; i < 100; ++i) provider.undo();
    for (const auto& r : records) EXPECT_EQ(r->place, total);
}

TEST_F(LayerProviderTest, ClearingKeepsMatLayersAndTheFrameOnly) {
    auto mat = std::make_shared<NVCutPadLayer>();
    auto frame = bfx::frame(QRectF(0, 0, 10, 10));
    auto s = square(0, 0);
    provider.addLayer(std::make_shared<NvPaintingBoardLayer>());
    provider.addLayer(mat);
    provider.addLayer(s);
    provider.pushHistory(record("A"));
    // Moves the record to the redo stack while the creation of s stays on the undo stack, so both
    // have something to clear.
    provider.undo();
    // The frame and the selection come after the undo, because undo itself removes them.
    provider.addLayer(frame);
    selection.addLayer(s);
    provider.deletedIds.insert("x");

    provider.clearAllLayersAndHistory();
    // The mat and the frame keep their order; the board layer goes with the shape.
    EXPECT_EQ(provider.layers, LayerList({mat, frame}));
    EXPECT_FALSE(selection.isSelected());
    EXPECT_TRUE(provider.layerMap.isEmpty());
    EXPECT_TRUE(provider.deletedIds.isEmpty());
    EXPECT_FALSE(provider.undoable());
    EXPECT_FALSE(provider.redoAble());
}

// Nudges of different selections, many times what the log keeps: the records on both stacks are
// never further behind than the log's bound, and each takes every nudge once, in order, whether it
// caught up as the log was cleared or at its own redo or undo.
TEST_F(LayerProviderTest, RecordsCatchUpWithEveryNudgeOnceAndTheLogStaysBounded) {
    auto a = square(0, 0), b = square(50, 0);
    provider.addLayer(a, false);
    provider.addLayer(b, false);
    auto kept = std::make_shared<PlaceRecord>(a->id), undone = std::make_shared<PlaceRecord>(a->id);
    provider.pushHistory(kept);
    provider.pushHistory(undone);
    // Now one record waits on the undo stack and the other on the redo stack.
    provider.undo();
    QPointF total;
    // Goes well past the bound, so the log has to be cleared several times, and ends at an index
    // that is no multiple of it.
    const std::size_t nudges = 10 * LayerProvider::kNudgeLogBound + 3;
    for (std::size_t i = 0; i < nudges; ++i) {
        const QPointF by(1 + double(i % 3), i % 2 ? -1 : 2);
        provider.followMove(i % 2 ? LayerList{a} : LayerList{a, b}, by);
        total += by;
        for (const auto& r : {kept, undone}) {
            ASSERT_LE(provider.nudgeCount() - r->nudgesSeen, LayerProvider::kNudgeLogBound) << "after nudge " << i;
        }
    }
    // A held arrow's repeat adds to the last entry.
    const std::size_t logged = provider.nudgeCount();
    // The loop's last index, 10 * bound + 2, is even, so the last selection was a and b. The same
    // selection again extends that entry and leaves the count as it was, but the distance must
    // still reach the records.
    provider.followMove(LayerList{a, b}, QPointF(0, 7));
    total += QPointF(0, 7);
    EXPECT_EQ(provider.nudgeCount(), logged);

    // The redo makes one record catch up, and the two undos then pass over both. The first record
    // must not take the same nudges again on its way back.
    provider.redo();
    provider.undo();
    provider.undo();
    EXPECT_EQ(undone->place, total);
    EXPECT_EQ(kept->place, total);
}

// The nudges a record of a folder keeps after 40 nudges: one entry per nudged selection that moved
// the folder or what stood in it, whatever the number of layers each moved, and nothing of the
// nudges of other layers.
struct KeptNudgesRow {
    const char* name;
    // The layers of the i-th nudge, of `held` (the recorded folder of 30 shapes, in `outer`), `beside`
    // (another folder of 30 shapes) and `loose` (30 shapes apart).
    std::function<LayerList(const LayerPtr& held, const LayerPtr& outer, const LayerPtr& beside,
                            const LayerList& loose, int i)>
        nudged;
    std::size_t kept;
};

void PrintTo(const KeptNudgesRow& row, std::ostream* os) { *os << row.name; }

class KeptNudges : public LayerProviderTest, public ::testing::WithParamInterface<KeptNudgesRow> {};

// Entries are counted per distinct selection and not per nudge. Forty nudges over 30 shapes wrap
// around after 30, so ten shapes are moved twice and still 30 entries remain; the folder and its
// first shape in turn give 2. Selections that do not touch the folder give 0.
TEST_P(KeptNudges, AFolderRecordKeepsOneEntryPerSelectionThatMovedWhatItHolds) {
    const auto shapes = [](double y) {
        LayerList out;
        for (int i = 0; i < 30; ++i) out.push_back(square(i * 20, y));
        return out;
    };
    auto held = fx::container({}), beside = fx::container({});
    for (const LayerPtr& s : shapes(0)) held->addChild(s);
    for (const LayerPtr& s : shapes(100)) beside->addChild(s);
    // The recorded folder lies inside another one, so a nudge of the outer folder moves it
    // indirectly and has to be noticed as well.
    auto outer = fx::container({held});
    const LayerList loose = shapes(200);
    for (const LayerPtr& l : LayerList{outer, beside}) provider.addLayer(l, false);
    for (const LayerPtr& l : loose) provider.addLayer(l, false);
    selection.addLayer(held);
    const QRectF was = *held->boundingBox();
    held->transform(Matrix4::translation(5, 0));
    // Takes the bounds before and after the shift by 5, keyed by layer id, and leaves a transform
    // record on top of the undo stack.
    provider.addLayerTransformToHistory({{held->id, was}}, {{held->id, *held->boundingBox()}});
    auto record = std::dynamic_pointer_cast<TransformHistory>(provider.undoStack.back());
    ASSERT_TRUE(record);

    for (int i = 0; i < 40; ++i) provider.followMove(GetParam().nudged(held, outer, beside, loose, i), QPointF(1, i % 3));
    // Records lag behind the log, so the remaining entries are pulled in before counting.
    record->catchUp(provider);
    EXPECT_EQ(record->innerNudges.size(), GetParam().kept);
}

// In the lambdas, parameters without a name are the layers a row does not use. The cast to size_t
// fits the index type of the list.
INSTANTIATE_TEST_SUITE_P(
    Rows, KeptNudges,
    ::testing::Values(
        KeptNudgesRow{"TheFolderAgainAndAgain", [](auto& held, auto&, auto&, auto&, int) { return LayerList{held}; }, 1},
        KeptNudgesRow{"TheFolderAndOneOfItsShapesInTurn",
                      [](auto& held, auto&, auto&, auto&, int i) { return i % 2 ? LayerList{held} : LayerList{held->children[0]}; },
                      2},
        KeptNudgesRow{"EachTimeAnotherOfItsShapes",
                      [](auto& held, auto&, auto&, auto&, int i) { return LayerList{held->children[std::size_t(i % 30)]}; },
                      30},
        KeptNudgesRow{"TheFolderHoldingIt", [](auto&, auto& outer, auto&, auto&, int) { return LayerList{outer}; }, 1},
        KeptNudgesRow{"EachTimeAnotherShapeApart",
                      [](auto&, auto&, auto&, auto& loose, int i) { return LayerList{loose[std::size_t(i % 30)]}; },
                      0},
        KeptNudgesRow{"AnotherFolderAndItsShapesInTurn",
                      [](auto&, auto&, auto& beside, auto&, int i) {
                          // Odd steps move the folder, even ones a shape with an even index. None
                          // of it concerns the recorded folder, so nothing is kept.
                          return i % 2 ? LayerList{beside} : LayerList{beside->children[std::size_t(i % 30)]};
                      },
                      0}),
    [](const ::testing::TestParamInfo<KeptNudgesRow>& info) { return std::string(info.param.name); });

// Clearing the design lets go of what its nudges logged: the layers of the last nudge, and the ids
// of every layer nudged.
TEST_F(LayerProviderTest, ClearingLetsGoOfTheNudgeLogAndOfTheLayersLastNudged) {
    auto s = square(0, 0), t = square(50, 0);
    provider.addLayer(s, false);
    provider.addLayer(t, false);
    provider.pushHistory(record("A"));
    provider.followMove({s}, QPointF(1, 0));
    provider.followMove({s, t}, QPointF(0, 1));
    // The copy shares its data with the layer's own id and with any copy in the log. It becomes
    // the sole owner once all the others are gone.
    const QString id = s->id;
    const std::weak_ptr<LayerData> lastNudged = t;

    provider.clearAllLayersAndHistory();
    // The recorder holds the added layers by shared pointer too; unless it is emptied they would
    // stay alive and the checks would fail.
    told.clear();
    s.reset();
    t.reset();
    EXPECT_TRUE(lastNudged.expired());
    EXPECT_TRUE(id.isDetached()) << "no copy of the id is kept";
}

// The output provider overrides the usual effects of adding: the default history request leaves no
// record and the listener hears nothing. An index is respected, and ids are still registered.
TEST_F(LayerProviderTest, OutputProviderAdditionsAreNeitherRecordedNorShown) {
    LayerOutputProvider out;
    auto a = square(0, 0), b = square(0, 0);
    out.addLayer(a);
    out.addLayer(b, true, 0);
    EXPECT_EQ(out.layers, LayerList({b, a}));
    EXPECT_TRUE(out.undoStack.empty());
    EXPECT_TRUE(told.empty());
    EXPECT_TRUE(out.layerMap.contains(a->id));
}

// ---- the creation and deletion records ----

TEST_F(LayerProviderTest, UndoingADeletionOfTwoPutsBothOnTopInRecordOrder) {
    auto a = square(0, 0), b = square(10, 0), c = square(20, 0);
    for (auto& l : {a, b, c}) provider.addLayer(l, false);
    // The delete operation: both taken away at once, one record.
    provider.removeWhere([&](const LayerPtr& l) { return l == a || l == b; });
    // Marks the layers as the delete operation would. removeWhere was called without history, so
    // the record has to be pushed separately.
    a->layerHelper.deleted = b->layerHelper.deleted = true;
    provider.pushHistory(std::make_shared<DeleteHistory>(LayerList{b, a}));
    bfx::BusRecorder bus;
    provider.undo();
    // The layers return in the order of the record, b and then a, above c. Their old places at the
    // bottom are not restored.
    EXPECT_EQ(provider.layers, LayerList({c, b, a}));
    EXPECT_FALSE(a->isDeleted() || b->isDeleted());
    // One refresh for each restored layer, not one for the record.
    EXPECT_EQ(bus.count<LayerTreeDirtyEvent>(), 2);
    for (const auto& e : bus.of<LayerTreeDirtyEvent>()) EXPECT_EQ(e->type, LayerTreeOperation::refresh);

    bus.clear();
    provider.redo();
    EXPECT_EQ(provider.layers, LayerList({c}));
    EXPECT_TRUE(a->isDeleted() && b->isDeleted());
    const auto events = bus.of<LayerTreeDirtyEvent>();
    ASSERT_EQ(events.size(), 2u) << "one deleteSingle per deleted layer";
    EXPECT_EQ(events[0]->type, LayerTreeOperation::deleteSingle);
    EXPECT_EQ(*events[0]->layerDataList, LayerList({b}));
    EXPECT_EQ(*events[1]->layerDataList, LayerList({a}));
}

// A deleted group member stays in the group's children and is just flagged. Undo must therefore
// clear the flag without adding the member to the top-level list, where it would appear twice.
TEST_F(LayerProviderTest, UndoingTheDeletionOfAGroupMemberOnlyClearsItsFlag) {
    auto first = square(0, 0), member = square(10, 0), last = square(20, 0);
    auto group = fx::container<GroupLayer>({first, member, last});
    provider.addLayer(group, false);
    member->layerHelper.deleted = true;
    provider.pushHistory(std::make_shared<DeleteHistory>(LayerList{member}));
    provider.undo();
    EXPECT_FALSE(member->isDeleted());
    EXPECT_EQ(group->children, LayerList({first, member, last}));
    EXPECT_EQ(provider.layers, LayerList({group}));
    provider.redo();
    EXPECT_TRUE(member->isDeleted());
    EXPECT_EQ(group->children.size(), 3u) << "a nested layer stays in its container";
}

TEST_F(LayerProviderTest, RecordsIgnoreLayersThatAreNotOfADesignKind) {
    auto frame = bfx::frame(QRectF(0, 0, 10, 10));
    provider.addLayer(frame);
    bfx::BusRecorder bus;
    // The records are made by hand, because adding or removing a frame through the provider
    // creates none. Both calls must leave the list, the flags and the bus untouched.
    CreateHistory create(frame);
    create.undo(provider);
    DeleteHistory del({frame});
    del.redo(provider);
    EXPECT_EQ(provider.layers, LayerList({frame}));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(frame->isDeleted());
    EXPECT_EQ(bus.count<LayerTreeDirtyEvent>(), 0);
}

TEST_F(LayerProviderTest, UndoingACreationTakesAwayEveryLayerOfItsTree) {
    auto folder = fx::container({square(0, 0)});
    provider.addLayer(folder);
    // A stray copy of a member lifted to the top level still carries the folder's ancestor id.
    auto stray = square(5, 5);
    // Undo matches on the ancestor id as well as on the layer's own id, so this square goes along
    // with the folder.
    stray->ancestorId = folder->id;
    provider.addLayer(stray, false);
    auto other = square(9, 9);
    provider.addLayer(other, false);
    bfx::BusRecorder bus;
    // The folder's creation is the one record here, since the other two layers were added without
    // history.
    provider.undo();
    EXPECT_EQ(provider.layers, LayerList({other}));
    EXPECT_EQ(bus.of<LayerTreeDirtyEvent>().at(0)->type, LayerTreeOperation::refresh);
}

// ---- imports ----

const char* kThree =
    R"(<svg xmlns="http://www.w3.org/2000/svg"><rect x="0" y="0" width="10" height="10"/>)"
    R"(<circle cx="30" cy="5" r="5"/><path d="M40 0 L50 0 L50 10 Z"/></svg>)";

// The sample document has three elements. Given twice with an unreadable text in between, it
// yields 3 + 0 + 3 = 6 children in one folder: a bad document is skipped and does not stop the
// others.
TEST_F(LayerProviderTest, SvgDocumentsMakeOneFolderOfAllTheirElementsWithOneRecord) {
    QFuture<void> f = provider.addLayerFromSvgs({kThree, "not svg at all", kThree});
    ASSERT_TRUE(testutil::waitUntil([&] { return f.isFinished(); }));
    ASSERT_EQ(provider.layers.size(), 1u);
    auto folder = std::dynamic_pointer_cast<FolderLayer>(provider.layers[0]);
    ASSERT_TRUE(folder);
    // Compares the exact type, as the cast above would also accept a class derived from
    // FolderLayer.
    EXPECT_EQ(typeid(*folder), typeid(FolderLayer));
    EXPECT_EQ(folder->children.size(), 6u);
    for (const LayerPtr& c : folder->children) EXPECT_EQ(c->ancestorId, folder->id);
    EXPECT_TRUE(folder->layerHelper.needsPlacement);
    EXPECT_EQ(provider.undoStack.size(), 1u);
    EXPECT_EQ(told.size(), 1u);
}

// With no usable document the import still finishes, but creates no empty folder and no record.
TEST_F(LayerProviderTest, UnparsableSvgDocumentsAddNothing) {
    QFuture<void> f = provider.addLayerFromSvgs({"<svg", "<html/>"});
    ASSERT_TRUE(testutil::waitUntil([&] { return f.isFinished(); }));
    EXPECT_TRUE(provider.layers.empty());
    EXPECT_TRUE(provider.undoStack.empty());
}

TEST_F(LayerProviderTest, OneSvgTextKeepsDocumentCoordinatesScaledByTheZoom) {
    zoom = 0.5;
    QFuture<void> f = provider.addLayerFromSvgString(
        R"(<svg><g><rect x="100" y="40" width="20" height="10"/><rect x="0" y="0" width="2" height="2"/></g></svg>)");
    ASSERT_TRUE(testutil::waitUntil([&] { return f.isFinished(); }));
    ASSERT_EQ(provider.layers.size(), 1u);
    const LayerPtr root = provider.layers[0];
    EXPECT_FALSE(root->layerHelper.needsPlacement);
    EXPECT_EQ(root->children.size(), 2u) << "the wrapper of a single group is unwrapped";
    // The union of both rectangles is 120 by 50 from the origin; at zoom 0.5 that makes 60 by 25.
    EXPECT_EQ(root->boundingBox(), QRectF(0, 0, 60, 25));
    EXPECT_EQ(provider.undoStack.size(), 1u);

    QFuture<void> bad = provider.addLayerFromSvgString("<nope");
    ASSERT_TRUE(testutil::waitUntil([&] { return bad.isFinished(); }));
    // The error travels in the future and is thrown when the caller waits on it. The layer list
    // stays as it was.
    EXPECT_THROW(bad.waitForFinished(), SvgImportError);
    EXPECT_EQ(provider.layers.size(), 1u);
}

// The image keeps its pixel size of 4 by 3 as bounds until it is placed. The import also posts one
// command to reset the canvas layout.
TEST_F(LayerProviderTest, ABitmapAloneIsAddedAsAnImageToBePlaced) {
    const QByteArray png = fx::encode(fx::solidImage(4, 3, 0xFF00FF00), "PNG");
    QFuture<void> f = provider.addLayerFromSvgAndBitmap(std::nullopt, png);
    ASSERT_TRUE(testutil::waitUntil([&] { return f.isFinished(); }));
    ASSERT_EQ(provider.layers.size(), 1u);
    auto image = std::dynamic_pointer_cast<ImageLayer>(provider.layers[0]);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->layerHelper.needsPlacement);
    EXPECT_EQ(image->boundingBox(), QRectF(0, 0, 4, 3));
    EXPECT_EQ(provider.undoStack.size(), 1u);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(*commands[0], typeid(ResetLayoutCanvasEvent));
}

TEST_F(LayerProviderTest, ABitmapWithItsOutlineIsAPairFolderWithTheImageOnTop) {
    const QByteArray png = fx::encode(fx::solidImage(4, 3, 0xFF00FF00), "PNG");
    QFuture<void> f = provider.addLayerFromSvgAndBitmap(QString(kThree), png);
    ASSERT_TRUE(testutil::waitUntil([&] { return f.isFinished(); }));
    ASSERT_EQ(provider.layers.size(), 1u);
    auto folder = std::dynamic_pointer_cast<FolderLayer>(provider.layers[0]);
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->bitmapPair);
    EXPECT_TRUE(folder->layerHelper.needsPlacement);
    // Three outlines followed by the image, which lies on top as the last child.
    ASSERT_EQ(folder->children.size(), 4u);
    EXPECT_TRUE(std::dynamic_pointer_cast<ShapeLayer>(folder->children[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<ImageLayer>(folder->children[3]));
    EXPECT_EQ(provider.undoStack.size(), 1u);

    QFuture<void> bad = provider.addLayerFromSvgAndBitmap(std::nullopt, QByteArray("not an image"));
    ASSERT_TRUE(testutil::waitUntil([&] { return bad.isFinished(); }));
    // Undecodable bytes are reported through the future, and the earlier import stays the only
    // layer.
    EXPECT_THROW(bad.waitForFinished(), ImageDecodeError);
    EXPECT_EQ(provider.layers.size(), 1u);
}

TEST_F(LayerProviderTest, SinglePathSvgGivesTheFirstElement) {
    QFuture<LayerPtr> f = provider.parseSinglePathSvg(QString(kThree));
    ASSERT_TRUE(testutil::waitUntil([&] { return f.isFinished(); }));
    ASSERT_TRUE(f.result());
    EXPECT_EQ(f.result()->boundingBox(), QRectF(0, 0, 10, 10));
    // Missing text, a drawing without elements and unreadable text give a finished future with a
    // null layer, so callers must check the result.
    for (const std::optional<QString>& text : {std::optional<QString>(), std::optional<QString>("<svg/>"),
                                                std::optional<QString>("junk")}) {
        QFuture<LayerPtr> g = provider.parseSinglePathSvg(text);
        ASSERT_TRUE(testutil::waitUntil([&] { return g.isFinished(); }));
        EXPECT_EQ(g.result(), nullptr);
    }
    // This call parses and returns; it adds nothing to the provider.
    EXPECT_TRUE(provider.layers.empty());
}

TEST_F(LayerProviderTest, ImportsEndedByADestroyedProviderDoNothing) {
    auto doomed = std::make_unique<LayerProvider>();
    QFuture<void> f = doomed->addLayerFromSvgs({kThree});
    // Destroyed straight after the start, so the import has to notice that its provider is gone
    // before it touches it.
    doomed.reset();
    // The import ends unfinished: nothing was added and nobody was told of a new layer.
    ASSERT_TRUE(testutil::waitUntil([&] { return f.isFinished(); }));
    EXPECT_TRUE(f.isCanceled());
    // Lets events that are still queued run first, so that a late announcement would reach the
    // shared listener before told is checked.
    testutil::drainEvents();
    EXPECT_TRUE(told.empty());
    // The same import on a provider that stays adds its layer and tells of it.
    QFuture<void> kept = provider.addLayerFromSvgs({kThree});
    ASSERT_TRUE(testutil::waitUntil([&] { return kept.isFinished(); }));
    EXPECT_FALSE(kept.isCanceled());
    EXPECT_EQ(provider.layers.size(), 1u);
    EXPECT_EQ(told.size(), 1u);
}

}  // namespace
