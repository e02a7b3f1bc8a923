// The top tool bar's enable rules over small boards, and the actions that need no sub-menu.
#include <QAbstractButton>
#include <set>

#include "core/event/layer_tool_event.h"
#include "core/event/event_dispatcher.h"
#include "core/graphic/history/path_style_history.h"
#include "core/graphic/layer/text_layer.h"
#include "support/layer_fixtures.h"
#include "toolbars/toolbar_fixture.h"
#include "widgets/button/pel_custom_tool_button.h"
#include "widgets/easy_loading/easy_loading.h"

namespace {

using A = LayerToolBarAction;
using tbx::ToolBarTest;

// The outline is a plain 40 by 20 rectangle and the font bytes are empty: the enable rules are
// tested here without loading a font or shaping glyphs.
std::shared_ptr<TextLayer> textLayer() {
    return std::make_shared<TextLayer>(fx::rectPath(300, 300, 40, 20), fx::fillStyle(0xFF000000), QByteArray(),
                                       QStringLiteral("DejaVu Sans"), 64, QStringLiteral("Hi"));
}

// Declared early because the two types need each other: a row's setup takes the test by reference,
// and the test is parameterised by the row.
class EnableTable;

struct EnableRow {
    const char* name;
    // Puts layers on the board, selects and switches session; `t` is the running test.
    std::function<void(EnableTable& t)> setup;
    // The exact set, not a minimum: an action that is enabled but not listed fails the row too.
    std::set<A> enabled;
    bool make;
};

// The baseline for one picked shape. Other rows state their difference from it, so a change here
// shifts their expectations as well. Align, undo and redo are absent: one layer has nothing to
// align with, and both history stacks are empty.
const std::set<A> kOneShape = {A::create,  A::save,   A::selectAll, A::selectMove, A::editPoint,
                               A::viewMode, A::color, A::offset,    A::mirror,     A::arrange,
                               A::bool_,    A::size,  A::rotate,    A::location};

// Takes the set by value, so the shared baseline stays untouched. Erasing an action that is not in
// the set does nothing.
std::set<A> without(std::set<A> s, std::initializer_list<A> gone) {
    for (A a : gone) s.erase(a);
    return s;
}
std::set<A> with(std::set<A> s, std::initializer_list<A> more) {
    s.insert(more);
    return s;
}

// The using declarations make the fixture's helpers callable from the setup lambdas, which are not
// members of the class.
class EnableTable : public ToolBarTest, public ::testing::WithParamInterface<EnableRow> {
public:
    using ToolBarTest::pick;
    using ToolBarTest::put;
    using ToolBarTest::use;
    // The cast is unchecked and is valid because the session has just been switched to the pen.
    std::shared_ptr<PenToolSession> pen() {
        use<PenToolSession>();
        return std::static_pointer_cast<PenToolSession>(app->sessionPtr());
    }
};

std::vector<EnableRow> enableRows() {
    return {
        {"PenSessionLeavesOnlySelectMove",
         [](EnableTable& t) {
             // The shape stays picked when the pen starts, so this row shows that the session
             // outweighs the selection: even create and save go off.
             auto s = tbx::shape("a", 100, 100);
             t.put({s});
             t.pick({s});
             t.pen();
         },
         {A::selectMove}, false},
        {"OnlyFeatureLayersTurnSelectAllAndViewModeOff", [](EnableTable&) {}, {A::create, A::save, A::selectMove}, false},
        {"OneShape",
         [](EnableTable& t) {
             auto s = tbx::shape("a", 100, 100);
             t.put({s});
             t.pick({s});
         },
         kOneShape, true},
        {"TwoLayersInOneFolderAllowAlign",
         [](EnableTable& t) {
             // Two siblings bring align in and take editPoint out, which leaves the baseline plus
             // one action and minus another.
             auto a = tbx::shape("a", 100, 100);
             auto b = tbx::shape("b", 200, 100);
             t.put({lfx::container("f", {a, b})});
             t.pick({a, b});
         },
         without(with(kOneShape, {A::align}), {A::editPoint}), true},
        {"OneFolderOfManyDoesNotAllowAlign",
         [](EnableTable& t) {
             // The same two shapes, but here the folder itself is picked. It counts as one item,
             // so align stays off although there are two shapes inside.
             auto f = lfx::container("f", {tbx::shape("a", 100, 100), tbx::shape("b", 200, 100)});
             t.put({f});
             t.pick({f});
         },
         without(kOneShape, {A::editPoint}), true},
        {"TopLevelShapeToolLineTurnsCombineOff",
         [](EnableTable& t) {
             // A drawn line lying directly on the board loses combine and nothing else from the
             // baseline.
             auto l = fx::line({100, 100}, {200, 150});
             t.put({l});
             t.pick({l});
         },
         without(kOneShape, {A::bool_}), true},
        {"TheSameLineInsideAUserFolderAllowsCombine",
         [](EnableTable& t) {
             // Only the line is picked, not its folder or its sibling, so the parent is what
             // brings combine back.
             auto l = fx::line({100, 100}, {200, 150});
             t.put({lfx::container("f", {l, tbx::shape("a", 300, 100)})});
             t.pick({l});
         },
         kOneShape, true},
        {"AShapeInsideAPrintThenCutFolderTurnsCombineOff",
         [](EnableTable& t) {
             // The folder's flag, not the kind of shape, turns combine off here: an ordinary
             // folder does not, as the row above shows.
             auto s = tbx::shape("a", 100, 100);
             auto f = lfx::container("traced", {s, tbx::shape("b", 100, 100)});
             f->bitmapPair = true;
             t.put({f});
             t.pick({s});
         },
         without(kOneShape, {A::bool_}), true},
        {"OneTextHasNoPointsToEdit",
         [](EnableTable& t) {
             auto text = textLayer();
             t.put({text});
             t.pick({text});
         },
         without(kOneShape, {A::editPoint}), true},
        {"UndoFollowsTheUndoStack",
         [](EnableTable& t) {
             // Nothing is picked, so the actions on shapes stay off. The record may hold an empty
             // style map because undo depends on the stack having an entry, not on what the entry
             // changes.
             auto s = tbx::shape("a", 100, 100);
             t.put({s});
             t.provider().pushHistory(std::make_shared<PathStyleHistory>(PathStyleHistory::StyleMap{}));
         },
         {A::create, A::save, A::undo, A::selectAll, A::selectMove, A::viewMode}, false},
        {"RedoFollowsTheRedoStack",
         [](EnableTable& t) {
             auto s = tbx::shape("a", 100, 100);
             t.put({s});
             t.provider().pushHistory(std::make_shared<PathStyleHistory>(PathStyleHistory::StyleMap{}));
             // Undoing moves the record to the other stack, so compared with the row before, redo
             // takes the place of undo.
             t.provider().undo();
         },
         {A::create, A::save, A::redo, A::selectAll, A::selectMove, A::viewMode}, false},
    };
}

// The order matters: setup changes the board, the event announces it, and draining lets the bar
// catch up before its state and its widgets are read.
TEST_P(EnableTable, EnabledActionsAndMake) {
    GetParam().setup(*this);
    eventBus().fireNew<CanvasDirtyEvent>();  // as every command ends
    testutil::drainEvents();
    const ToolBarEnableState s = c().enableState();
    std::set<A> actual;
    // Walks the actions by number, from 0 up to location. This relies on location having the
    // highest value; an action added after it would not be compared.
    for (int i = 0; i <= int(A::location); ++i) {
        if (s.enabled(A(i))) actual.insert(A(i));
    }
    EXPECT_EQ(actual, GetParam().enabled);
    EXPECT_EQ(s.make, GetParam().make);
    // The bar shows the same: its buttons and MAKE.
    for (A a : {A::create, A::save, A::undo, A::redo, A::selectAll, A::selectMove, A::editPoint}) {
        ASSERT_NE(bar->toolButton(a), nullptr);
        // Membership in the expected set becomes the expected flag. The number printed on failure
        // tells which action was wrong, since one loop covers several.
        EXPECT_EQ(bar->toolButton(a)->params().enabled, GetParam().enabled.count(a) == 1) << int(a);
    }
    for (A a : {A::mirror, A::align, A::arrange, A::bool_}) {
        ASSERT_NE(bar->menuButton(a), nullptr);
        EXPECT_EQ(bar->menuButton(a)->isMenuEnabled(), GetParam().enabled.count(a) == 1) << int(a);
    }
    EXPECT_EQ(bar->makeButton()->isEnabled(), GetParam().make);
}

INSTANTIATE_TEST_SUITE_P(Rows, EnableTable, ::testing::ValuesIn(enableRows()),
                         [](const auto& info) { return std::string(info.param.name); });

// The opener is a replaceable hook, so a counter stands in for the window that would otherwise
// open. It captures a local by reference and must be cleared before the test returns.
TEST_F(ToolBarTest, CtrlSOnABoardWithoutDesignShowsTheToastAndOpensNothing) {
    int opened = 0;
    LayerToolBarController::saveProductionOpener() = [&](QWidget*) { ++opened; };
    EventDispatcher::dispatch(LayerToolBarActionEvent(LayerToolBarAction::save));
    testutil::drainEvents();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(EasyLoading::currentText(), StringExt::localString(QStringLiteral("PLEASE_CREATE_AN_IMAGE_FIRST")));

    // Adding a layer is enough: nothing is picked here, so saving depends on the board having a
    // design, not on a selection.
    put({tbx::shape("a", 100, 100)});
    EventDispatcher::dispatch(LayerToolBarActionEvent(LayerToolBarAction::save));
    testutil::drainEvents();
    EXPECT_EQ(opened, 1);
    LayerToolBarController::saveProductionOpener() = nullptr;
}

TEST_F(ToolBarTest, CtrlASelectsEveryDesignLayer) {
    auto a = tbx::shape("a", 100, 100);
    auto b = tbx::shape("b", 200, 100);
    put({a, b});
    EventDispatcher::dispatch(LayerToolBarActionEvent(LayerToolBarAction::selectAll));
    testutil::drainEvents();
    EXPECT_EQ(selector().selected.size(), 2u);
    // The two selected layers are siblings at the top level, so align comes on as it does for two
    // shapes in one folder.
    EXPECT_TRUE(c().enableState().align);
}

TEST_F(ToolBarTest, UndoInAPenSessionDropsTheUnfinishedPathWithoutARecordAndUndoesTheOneBefore) {
    auto s = tbx::shape("a", 100, 100, 20, 20, 0xFFFF0000);
    put({s});
    // The record before the pen: a recolour to blue.
    const PathStyle red = s->pathStyle;
    s->pathStyle = fx::fillStyle(0xFF0000FF);
    // The first map holds the style before the change and the second the style after it, both
    // keyed by layer id. Undo applies the first, which is why the shape is red again at the end.
    provider().pushHistory(std::make_shared<PathStyleHistory>(PathStyleHistory::StyleMap{{s->id, red}},
                                                              PathStyleHistory::StyleMap{{s->id, s->pathStyle}}));
    use<PenToolSession>();
    auto& pen = static_cast<PenToolSession&>(app->sessionCategory());
    // Gives the session its unfinished path directly instead of simulating pen strokes. The
    // session and the board then share one layer, and the count of two is the shape plus this
    // path.
    pen.pathLayer = std::make_shared<DrawShapeLayer>(fx::rectPath(10, 10, 5, 5), LayerMixin::blackStrokeStyle());
    provider().addLayer(pen.pathLayer, false);
    ASSERT_EQ(provider().getLayers().size(), 2u);

    // A single call has to do three things: remove the path, go back to the select session and
    // undo the recolour.
    c().onToolAction(LayerToolBarAction::undo);
    testutil::drainEvents();
    EXPECT_EQ(provider().getLayers().size(), 1u);
    EXPECT_TRUE(app->isSelectSession());
    EXPECT_EQ(s->pathStyle.fill->toUiColor().rgba(), 0xFFFF0000u);  // the recolour was undone
    EXPECT_TRUE(provider().undoStack.empty());
    EXPECT_EQ(provider().redoStack.size(), 1u);  // only the recolour: the path left no record
}

TEST_F(ToolBarTest, SelectMoveAndEditPointsLookSelectedInTheirSessionsAndSwitchToThem) {
    auto s = tbx::shape("a", 100, 100);
    put({s});
    pick({s});
    // Goes through the button's click, so both the switch of session and the button's look
    // afterwards are tested.
    bar->toolButton(A::editPoint)->click();
    testutil::drainEvents();
    EXPECT_TRUE(app->currentSessionType<LayerAnchorPointSession>());
    EXPECT_TRUE(bar->toolButton(A::editPoint)->params().selected);
    EXPECT_FALSE(bar->toolButton(A::selectMove)->params().selected);

    bar->toolButton(A::selectMove)->click();
    testutil::drainEvents();
    EXPECT_TRUE(app->isSelectSession());
    EXPECT_TRUE(bar->toolButton(A::selectMove)->params().selected);
    // The selected state also has to reach the background colour, not just the flag.
    EXPECT_EQ(bar->toolButton(A::selectMove)->params().backgroundColor, kLightThemeData().primaryColorLight);
}

TEST_F(ToolBarTest, MakeCallsThePagesCallbackOnlyWhileEnabled) {
    // With nothing picked the button is disabled, so this click must leave the counter at 0. After
    // the pick, the same click raises it to 1.
    QTest::mouseClick(bar->makeButton(), Qt::LeftButton);
    EXPECT_EQ(makes, 0);
    auto s = tbx::shape("a", 100, 100);
    put({s});
    pick({s});
    QTest::mouseClick(bar->makeButton(), Qt::LeftButton);
    EXPECT_EQ(makes, 1);
}

TEST_F(ToolBarTest, ACanvasChangeRefreshesTheBarInPlace) {
    auto s = tbx::shape("a", 100, 100);
    put({s});
    // Taken before the pick, so these two pointers also cover the change of enable state that the
    // pick causes. The width input is taken after it and covers just the repeated events.
    PelCustomToolButton* undo = bar->toolButton(A::undo);
    QWidget* color = bar->colorTool();
    pick({s});
    ASSERT_TRUE(bar->input(NVLayerProperty::width)->params().enabled);
    QWidget* size = bar->input(NVLayerProperty::width);
    // Many canvas changes with the same enable state: the same controls, no new ones.
    for (int i = 0; i < 5; ++i) eventBus().fireNew<CanvasDirtyEvent>();
    testutil::drainEvents();
    // Equal addresses show that the controls were updated and not rebuilt; a rebuild would lose
    // things such as focus or half-typed text.
    EXPECT_EQ(bar->toolButton(A::undo), undo);
    EXPECT_EQ(bar->input(NVLayerProperty::width), size);
    EXPECT_EQ(bar->colorTool(), color);
}

TEST_F(ToolBarTest, TheMenuActionsLogTheirChoiceAndPostTheirCommand) {
    record();
    c().onToolAction(A::mirror);  // no choice: nothing
    ToolActionArgs args;
    args.mirror = NVLayerMirror::vertical;
    c().onToolAction(A::mirror, args);
    // Clears the previous choice, so that each call carries just the one that belongs to its
    // action.
    args = {};
    args.alignment = NVLayerAlignment::left;
    c().onToolAction(A::align, args);
    args = {};
    args.arrange = NVLayerArrange::arrangeTop;
    c().onToolAction(A::arrange, args);
    args = {};
    args.boolean = NVLayerBoolean::union_;
    c().onToolAction(A::bool_, args);
    // Five calls but four events: with one of each kind counted below, the first call, made
    // without a choice, posted nothing.
    EXPECT_EQ(posted.size(), 4u);
    EXPECT_EQ(postedCount<MirrorEvent>(), 1);
    EXPECT_EQ(postedCount<AlignEvent>(), 1);
    EXPECT_EQ(postedCount<ArrangeEvent>(), 1);
    EXPECT_EQ(postedCount<BooleanEvent>(), 1);
}

TEST_F(ToolBarTest, TheControllerIsFoundByTypeAndLeavesWithTheBar) {
    EXPECT_EQ(ControllerRegistry::instance().find<LayerToolBarController>(), bar->controller());
    // Deleting the widget must also take its controller out of the registry, or a lookup by type
    // would return a dangling pointer.
    delete bar;
    bar = nullptr;
    EXPECT_EQ(ControllerRegistry::instance().find<LayerToolBarController>(), nullptr);
    // Puts a new bar in place, so the fixture's pointer is valid again for whatever runs after the
    // test body.
    bar = new LayerToolBarWidget([] {});
}

}  // namespace
