// The FLIP, ALIGN, ARRANGE and COMBINE menus of the top bar: which rows each selection enables,
// the popover's width, and a chosen row acting once through the real dispatcher.
#include <QAbstractButton>
#include <QPointer>

#include "core/graphic/layer/nv_text_layer.h"
#include "core/provider/font_provider.h"
#include "pages/canvas_design/layer_tool_bar/tool_menu_widgets.h"
#include "toolbar_fixture.h"
#include "widgets/popover/popover_button.h"

namespace {

using tbx::shape;

// Collects the enabled flags in row order and skips dividers, so the expected vectors hold one
// entry per real row: a list of row, divider, row gives two flags.
std::vector<bool> enabledOf(const std::vector<ToolBooleanActionModel>& rows) {
    std::vector<bool> out;
    for (const auto& r : rows)
        if (!r.divider) out.push_back(r.enabled);
    return out;
}

// For row models that are taken without a divider check. Index i of the result is row i of the
// list.
template <class Model>
std::vector<bool> enabledOfRows(const std::vector<Model>& rows) {
    std::vector<bool> out;
    for (const auto& r : rows) out.push_back(r.enabled);
    return out;
}

// The row controls of the open popover.
QList<ToolActionRow*> openRows() {
    // The search covers the whole widget tree below each open route, so with two popovers open
    // their rows would be mixed in one list. The pointers belong to the popover's widgets; ask
    // again after it closes rather than keeping the list.
    QList<ToolActionRow*> out;
    for (ModalRoute* r : ModalRoute::openRoutes())
        for (ToolActionRow* row : r->findChildren<ToolActionRow*>()) out << row;
    return out;
}

// The selection lambdas below are not members, so they reach the fixture through public names.
// This accessor gives them the application, which the text case needs for its font bytes.
class ToolMenusTest : public tbx::ToolBarTest {
public:
    Application* application() const { return app; }
};

// The selection function both fills the board and returns the layers to pick. The two can differ:
// the folder case puts a folder on the board but picks a shape inside it.
struct CombineCase {
    const char* name;
    std::function<LayerList(ToolMenusTest&)> selection;
    // UNITE, SUBTRACT, UNITE_AT_OVERLAP, SUBTRACT_AT_OVERLAP, SLICE, SUBTRACT_CROSSOVER, SPLIT
    std::vector<bool> rows;
    // Kept apart from the rows because it does not simply mean that some row is enabled: in the
    // folder case SLICE is on while the button is off.
    bool buttonEnabled;
};

class CombineRows : public ToolMenusTest, public ::testing::WithParamInterface<CombineCase> {};

// The row list takes no arguments and reflects what is picked at the time of the call, so the pick
// has to come first. Rows and button are then compared for the same selection.
TEST_P(CombineRows, FollowTheSelection) {
    const CombineCase& c = GetParam();
    pick(c.selection(*this));
    EXPECT_EQ(enabledOf(BooleanToolsWidget::_getBooleanToolActionList()), c.rows);
    EXPECT_EQ(bar->menuButton(LayerToolBarAction::bool_)->isMenuEnabled(), c.buttonEnabled);
}

INSTANTIATE_TEST_SUITE_P(
    ToolMenus, CombineRows,
    ::testing::Values(
        CombineCase{"TwoShapes",
                    [](ToolMenusTest& t) {
                        auto a = shape("a", 0, 0), b = shape("b", 10, 10);
                        t.put({a, b});
                        return LayerList{a, b};
                    },
                    {true, true, true, true, true, false, false}, true},
        CombineCase{"OneShape",
                    [](ToolMenusTest& t) {
                        // One shape gives the reverse of two: the first five rows go off and the
                        // last two come on.
                        auto a = shape("a", 0, 0);
                        t.put({a});
                        return LayerList{a};
                    },
                    {false, false, false, false, false, true, true}, true},
        CombineCase{"OneTextOfOneGlyph",
                    [](ToolMenusTest& t) {
                        // Even a single glyph is expected to behave like one shape, with the last
                        // row, SPLIT, enabled.
                        auto text = std::make_shared<NVTextLayer>(t.application()->fontProvider()->defaultFontBytes,
                                                                  PathStyle{FillStyle::fromColor(Qt::black), {}},
                                                                  QStringLiteral("7"));
                        t.put({text});
                        return LayerList{text};
                    },
                    {false, false, false, false, false, true, true}, true},
        CombineCase{"ThreeShapes",
                    [](ToolMenusTest& t) {
                        // A third layer changes one flag against TwoShapes: index 4, SLICE, goes
                        // from true to false.
                        auto a = shape("a", 0, 0), b = shape("b", 10, 10), c = shape("c", 20, 20);
                        t.put({a, b, c});
                        return LayerList{a, b, c};
                    },
                    {true, true, true, true, false, false, false}, true},
        CombineCase{"AShapeInsideAPrintThenCutFolder",
                    [](ToolMenusTest& t) {
                        auto a = shape("a", 0, 0), b = shape("b", 10, 10);
                        // The folder holds a, while b stays at the top level. The flag is set
                        // before the folder goes on the board, and the pick takes a itself, not
                        // the folder.
                        auto traced = lfx::container("traced", {a});
                        traced->bitmapPair = true;
                        t.put({traced, b});
                        return LayerList{a, b};
                    },
                    {false, false, false, false, true, false, false}, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct ArrangeCase {
    const char* name;
    std::function<LayerList(ToolMenusTest&)> selection;
    std::vector<bool> rows;  // PLACE_ON_TOP, BRING_FORWARD_UP, SEND_BACKWARD_DOWN, PLACED_AT_THE_BOTTOM
};

class ArrangeRows : public ToolMenusTest, public ::testing::WithParamInterface<ArrangeCase> {};

// As with the combine rows, the list is built from the current selection, so it is read after the
// pick.
TEST_P(ArrangeRows, FollowThePaintOrder) {
    const ArrangeCase& c = GetParam();
    pick(c.selection(*this));
    EXPECT_EQ(enabledOfRows(ArrangeToolsWidget::_getArrangeToolActionList()), c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    ToolMenus, ArrangeRows,
    ::testing::Values(
        ArrangeCase{"FrontmostTopLevel",
                    [](ToolMenusTest& t) {
                        auto a = shape("a", 0, 0), b = shape("b", 10, 10);
                        t.put({a, b});
                        // Asks the provider which shape ended up first instead of relying on the
                        // order given to put. The first entry counts as frontmost, so both upward
                        // moves are off.
                        return LayerList{t.provider().layers.front()->id == a->id ? a : b};
                    },
                    {false, false, true, true}},
        ArrangeCase{"TheOnlyLayer",
                    [](ToolMenusTest& t) {
                        auto a = shape("a", 0, 0);
                        t.put({a});
                        // With no other layer to pass in either direction, all four moves are off.
                        return LayerList{a};
                    },
                    {false, false, false, false}},
        ArrangeCase{"NestedLastChild",
                    [](ToolMenusTest& t) {
                        // Inside a folder the last child counts as frontmost, so b has its upward
                        // rows off and its downward rows on. At the top level it is the first
                        // entry that counts.
                        auto a = shape("a", 0, 0), b = shape("b", 10, 10), c = shape("c", 40, 40);
                        t.put({lfx::container("g", {a, b}), c});
                        return LayerList{b};
                    },
                    {false, false, true, true}}),
    [](const auto& info) { return std::string(info.param.name); });

// Short labels must land exactly on the minimum of 108. The long label is checked only as a lower
// bound, because its exact width depends on the font in use.
TEST_F(ToolMenusTest, RowsAreAsWideAsTheWidestLabelPlus78AndAtLeast108) {
    EXPECT_EQ(ToolMenus::popoverWidth({QStringLiteral("a"), QStringLiteral("b")}), 108);
    const QString longLabel = QStringLiteral("A much longer translated label for this row");
    const int wide = ToolMenus::popoverWidth({QStringLiteral("a"), longLabel});
    EXPECT_GT(wide, 200);

    auto a = shape("a", 0, 0), b = shape("b", 30, 30);
    put({a, b});
    pick({a, b});
    ToolMenuButton* flip = bar->menuButton(LayerToolBarAction::mirror);
    ASSERT_TRUE(flip->isMenuEnabled());
    flip->open();
    // The test moves the ticker itself, then lets queued events run, so the rows are looked up and
    // measured after the opening has had its time.
    clock.ticker->advance(400);
    testutil::drainEvents();
    const QList<ToolActionRow*> rows = openRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->width(), rows[1]->width());
    QStringList labels;
    for (ToolActionRow* r : rows) labels << r->text();
    // The expected width is computed from the labels the rows really show, so the check holds in
    // whatever language is loaded.
    EXPECT_EQ(rows[0]->width(), ToolMenus::popoverWidth(labels));
}

// Checks the resulting path rather than a posted event, which also catches a row that acts twice:
// two horizontal flips would bring the corner back and (5, 15) would still be inside.
TEST_F(ToolMenusTest, AChosenFlipRowMirrorsTheSelectionOnceClosesThePopoverAndOneUndoRestores) {
    // A right triangle whose right angle sits at the top-left; flipped, it sits at the top-right.
    Path corner;
    corner.moveTo(0, 0);
    corner.lineTo(40, 0);
    corner.lineTo(0, 20);
    corner.close();
    auto a = std::make_shared<ShapeLayer>(corner, PathStyle{FillStyle::fromColor(Qt::red), std::nullopt});
    a->transform(Matrix4::identity());
    put({a});
    pick({a});
    // The long side runs along x/40 + y/20 = 1. For (5, 15) the sum is 0.125 + 0.75 = 0.875, so
    // the point is inside. Mirrored about x = 20 it becomes (35, 15), where the sum is 1.625, so
    // the two points swap between inside and outside.
    const QPointF nearLeft(5, 15);
    ASSERT_TRUE(a->path.contains(nearLeft.x(), nearLeft.y()));
    ToolMenuButton* flip = bar->menuButton(LayerToolBarAction::mirror);
    flip->open();
    clock.ticker->advance(400);
    testutil::drainEvents();
    QList<ToolActionRow*> rows = openRows();
    ASSERT_EQ(rows.size(), 2);
    // Makes sure the click below lands on the horizontal flip; a vertical one would move the
    // corner elsewhere.
    ASSERT_EQ(rows[0]->text(), StringExt::localString(QStringLiteral("FLIP_HORIZONTALLY")));
    QTest::mouseClick(rows[0], Qt::LeftButton);
    clock.ticker->advance(400);
    testutil::drainEvents();
    // Searches afresh, since the pointers in rows may be dead once the popover has closed.
    EXPECT_TRUE(openRows().isEmpty());
    EXPECT_FALSE(a->path.contains(nearLeft.x(), nearLeft.y()));
    EXPECT_TRUE(a->path.contains(35, 15));
    provider().undo();
    testutil::drainEvents();
    EXPECT_TRUE(a->path.contains(nearLeft.x(), nearLeft.y()));
}

// A lone layer is used because it turns all four arrange rows off, as in TheOnlyLayer above.
TEST_F(ToolMenusTest, ADisabledRowIgnoresPressesAndADisabledButtonOpensNothing) {
    auto a = shape("a", 0, 0);
    put({a});
    pick({a});
    // Starts before the popover opens, so the count below covers the clicks on the rows.
    record();
    ToolMenuButton* arrange = bar->menuButton(LayerToolBarAction::arrange);
    arrange->open();
    clock.ticker->advance(400);
    testutil::drainEvents();
    for (ToolActionRow* row : openRows()) QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(postedCount<ArrangeEvent>(), 0);
    // The second half ends by requiring that no route is open, so the arrange popover has to be
    // gone first.
    for (ModalRoute* r : ModalRoute::openRoutes()) r->pop();
    clock.ticker->advance(400);
    testutil::drainEvents();

    pick({});
    ToolMenuButton* combine = bar->menuButton(LayerToolBarAction::bool_);
    ASSERT_FALSE(combine->isMenuEnabled());
    // Clicks the inner button with the mouse instead of calling open(), so the disabled state is
    // tested on the path a user takes.
    QTest::mouseClick(combine->popoverButton(), Qt::LeftButton);
    testutil::drainEvents();
    EXPECT_TRUE(ModalRoute::openRoutes().isEmpty());
}

// The selection changes inside the button's own tap signal, so the button is disabled while its
// mouse event is still being handled. It must survive that and still react to later enable
// changes.
TEST_F(ToolMenusTest, AButtonDisabledWhileItHandlesItsOwnPressStaysAndFollowsItsFlag) {
    auto a = shape("a", 0, 0), b = shape("b", 30, 30);
    put({a, b});
    pick({a, b});
    ToolMenuButton* combine = bar->menuButton(LayerToolBarAction::bool_);
    ASSERT_TRUE(combine->isMenuEnabled());
    // A QPointer turns null when its widget is destroyed, so the assertion after the click shows
    // whether the button was replaced.
    QPointer<QWidget> pressed = combine->popoverButton();
    // As when the press itself changes what is picked.
    QObject::connect(combine->popoverButton(), &TapArea::tapped, combine,
                     [this] { pick({}); });
    QTest::mouseClick(pressed, Qt::LeftButton);
    clock.ticker->advance(400);
    testutil::drainEvents();
    ASSERT_TRUE(pressed);
    EXPECT_FALSE(combine->isMenuEnabled());
    // Whether that first click opened a popover is left open here; one that did is closed so the
    // next check starts from none.
    for (ModalRoute* r : ModalRoute::openRoutes()) r->pop();
    clock.ticker->advance(400);
    testutil::drainEvents();

    ASSERT_TRUE(ModalRoute::openRoutes().isEmpty());
    QTest::mouseClick(combine->popoverButton(), Qt::LeftButton);
    testutil::drainEvents();
    EXPECT_TRUE(ModalRoute::openRoutes().isEmpty()) << "disabled, it opens nothing";
    pick({a, b});
    testutil::drainEvents();
    ASSERT_TRUE(combine->isMenuEnabled());
    // The handler connected above is still in place, so this tap empties the selection again, and
    // the popover is expected to open all the same.
    QTest::mouseClick(combine->popoverButton(), Qt::LeftButton);
    clock.ticker->advance(400);
    testutil::drainEvents();
    EXPECT_FALSE(ModalRoute::openRoutes().isEmpty()) << "enabled again, it opens";
}

}  // namespace
