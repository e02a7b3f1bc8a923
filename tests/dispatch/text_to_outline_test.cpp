/*
 * Selects text layers, dispatches the conversion to shapes and checks the layer order, the
 * selection and the undo records, then steps back and forward through history. A converted text
 * leaves its place and its shape goes to the end of the list that held it, whether that is the
 * design or a group's children. Undo differs between the two: a top-level text returns at the end,
 * while a group's tree must match its earlier snapshot.
 */
#include "core/event/layer_operation_event.h"
#include "core/event/layer_tool_event.h"
#include "core/graphic/history/text_to_shap_layer_history.h"
#include "dispatch_fixture.h"

using dfx::DispatchTest;
using fx::square;

namespace {

class TextToOutlineTest : public DispatchTest {};

TEST_F(TextToOutlineTest, TopLevelTextBecomesAShapeOnTopAndUndoBringsTheTextBackOnTop) {
    auto a = square(0, 0);
    auto t = dfx::text(100, 100);
    // A layer above the text makes the move visible: a, t, b becomes a, b, shape, whereas a swap
    // in place would give a, shape, b.
    auto b = square(300, 0);
    put({a, t, b});
    select({t});

    dispatch(TextToShapLayerEvent());

    const LayerList d = design();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0], a);
    EXPECT_EQ(d[1], b);
    EXPECT_TRUE(isExactly<ShapeLayer>(d[2]));
    // A top-level layer carries its own id as ancestor; inside a group it is the group's id.
    EXPECT_EQ(d[2]->ancestorId, d[2]->id);
    EXPECT_EQ(d[2]->boundingBox(), t->boundingBox());
    EXPECT_EQ(static_cast<ShapeLayer&>(*d[2]).pathStyle.fill->toUiColor(), t->pathStyle.fill->toUiColor());
    EXPECT_EQ(selector().selected, LayerList({d[2]}));
    ASSERT_EQ(provider().undoStack.size(), 1u);
    EXPECT_NE(dynamic_cast<TextToShapLayerHistory*>(provider().undoStack[0].get()), nullptr);
    const LayerPtr shape = d[2];
    const auto after = dfx::snapshot(provider());

    dispatch(UndoEvent());
    EXPECT_EQ(design(), LayerList({a, b, t})) << "the text comes back on top, not at its former place";
    dispatch(RedoEvent());
    EXPECT_EQ(design(), LayerList({a, b, shape}));
    // After redo the text object is still alive through t, but is marked as deleted.
    EXPECT_TRUE(t->isDeleted());
}

TEST_F(TextToOutlineTest, ATextInsideAGroupIsSwappedInPlaceAndUndoRestoresTheTreeExactly) {
    auto s1 = square(0, 0);
    auto t = dfx::text(100, 100);
    auto s2 = square(300, 0);
    auto g = fx::container<GroupLayer>({s1, t, s2});
    put({g});
    const auto before = dfx::snapshot(provider());
    selector().setTarget(SelectorTarget::path);
    select({t});

    dispatch(TextToShapLayerEvent());

    ASSERT_EQ(g->children.size(), 3u);
    EXPECT_EQ(g->children[0], s1);
    // s2 moves up to index 1 because the shape is appended after it, not put at the text's old
    // index 1.
    EXPECT_EQ(g->children[1], s2);
    const LayerPtr shape = g->children[2];
    EXPECT_TRUE(isExactly<ShapeLayer>(shape));
    EXPECT_EQ(shape->ancestorId, g->id) << "a member of the group carries the group's id";
    EXPECT_EQ(design(), LayerList({g}));
    EXPECT_EQ(provider().getLayerDataById(shape->id), shape);
    provider().clearOverLayer();
    const auto after = dfx::snapshot(provider());

    dispatch(UndoEvent());
    EXPECT_EQ(dfx::snapshot(provider()), before);
    dispatch(RedoEvent());
    EXPECT_EQ(dfx::snapshot(provider()), after);
    // A second undo shows that redo leaves the record in a state that can be undone again.
    dispatch(UndoEvent());
    EXPECT_EQ(dfx::snapshot(provider()), before);
}

TEST_F(TextToOutlineTest, OneRecordPerTextAndNothingForOtherLayers) {
    auto t1 = dfx::text(0, 0);
    auto t2 = dfx::text(200, 0);
    auto s = square(400, 0);
    put({t1, t2, s});
    select({t1, t2, s});
    dispatch(TextToShapLayerEvent());
    // Three layers are selected but two are texts, so there are two records and each text can be
    // undone on its own.
    EXPECT_EQ(provider().undoStack.size(), 2u);
    const LayerList d = design();
    ASSERT_EQ(d.size(), 3u);
    // The square began at index 2 and ends at 0, as both texts were taken out and their shapes
    // added after it.
    EXPECT_EQ(d[0], s);
    EXPECT_EQ(selector().selected.size(), 2u);

    // A record with no entries must leave the provider as it was in both directions.
    TextToShapLayerHistory empty({});
    const auto now = dfx::snapshot(provider());
    empty.undo(provider());
    empty.redo(provider());
    EXPECT_EQ(dfx::snapshot(provider()), now);
}

}  // namespace
