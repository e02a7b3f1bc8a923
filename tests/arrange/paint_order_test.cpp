// Paint order of the selection: top-level layers and children of groups, the enable checks of the
// arrange commands, and what the board shows after each move.
#include "support/layer_board_fixture.h"
#include "core/graphic/history/visible_history.h"

using namespace lfx;
using Names = std::vector<std::string>;

namespace {

// Both suites share this row type. The group rows leave start empty, because their test builds the
// same three children each time, and their expected lists hold only those children, without a
// frame entry.
struct OrderCase {
    const char* name;
    Names start;     // top-level design layers, bottom first
    Names selected;
    NVLayerArrange arrange;
    Names expected;  // the list afterwards, the frame included
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of OrderCase. A failing case then prints its name instead of raw bytes.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

std::vector<OrderCase> topLevelCases() {
    using enum NVLayerArrange;
    // The frame closes every expected list, so the top means the place just before it. Selected
    // neighbours move as a block: with A and B selected in A B C D, up carries both past C and
    // gives C A B D. Layers that stand apart each take their own step: B and D going down pass A
    // and C, which gives B A D C.
    return {
        {"OneToTheTop", {"A", "B", "C"}, {"B"}, arrangeTop, {"A", "C", "B", "frame"}},
        {"TwoToTheTopKeepTheirOrder", {"A", "B", "C", "D"}, {"A", "B"}, arrangeTop, {"C", "D", "A", "B", "frame"}},
        {"TwoToTheBottom", {"A", "B", "C"}, {"B", "C"}, arrangeBottom, {"B", "C", "A", "frame"}},
        {"OnlyLayerToTheBottom", {"A"}, {"A"}, arrangeBottom, {"A", "frame"}},
        {"UpOnTheTopmost", {"A", "B", "C"}, {"C"}, arrangeUp, {"A", "B", "C", "frame"}},
        {"UpOnTwoAdjacentBelowTheTop", {"A", "B", "C", "D"}, {"A", "B"}, arrangeUp, {"C", "A", "B", "D", "frame"}},
        {"UpOnTheTwoTopmost", {"A", "B", "C"}, {"B", "C"}, arrangeUp, {"A", "B", "C", "frame"}},
        {"UpOnTheBottomMost", {"A", "B", "C"}, {"A"}, arrangeUp, {"B", "A", "C", "frame"}},
        {"DownOnTheBottomMost", {"A", "B", "C"}, {"A"}, arrangeDown, {"A", "B", "C", "frame"}},
        {"DownOnTheTwoBottomMost", {"A", "B", "C"}, {"A", "B"}, arrangeDown, {"A", "B", "C", "frame"}},
        {"DownOnTheTopmost", {"A", "B", "C"}, {"C"}, arrangeDown, {"A", "C", "B", "frame"}},
        {"DownOnTwoApart", {"A", "B", "C", "D"}, {"B", "D"}, arrangeDown, {"B", "A", "D", "C", "frame"}},
    };
}

std::vector<OrderCase> groupCases() {
    using enum NVLayerArrange;
    // Children are listed bottom first too, so c0 sent to the top ends up last. A move beyond
    // either end of the group leaves the list as it was.
    return {
        {"FirstChildToTheTop", {}, {"c0"}, arrangeTop, {"c1", "c2", "c0"}},
        {"LastChildToTheBottom", {}, {"c2"}, arrangeBottom, {"c2", "c0", "c1"}},
        {"UpOnTheLastChild", {}, {"c2"}, arrangeUp, {"c0", "c1", "c2"}},
        {"DownOnTheFirstChild", {}, {"c0"}, arrangeDown, {"c0", "c1", "c2"}},
        {"UpOnTheFirstChild", {}, {"c0"}, arrangeUp, {"c1", "c0", "c2"}},
        {"DownOnTheLastChild", {}, {"c2"}, arrangeDown, {"c0", "c2", "c1"}},
        {"TwoChildrenToTheBottom", {}, {"c1", "c2"}, arrangeBottom, {"c1", "c2", "c0"}},
    };
}

// The result becomes part of the test's name, so a new row needs a name that is unique in its
// table and made of letters and digits only.
std::string caseName(const ::testing::TestParamInfo<OrderCase>& info) { return info.param.name; }

// Two fixture classes with the same parameter type keep the tables apart, since a suite is
// instantiated by its class name.
class TopLevelOrder : public LayerBoardTest, public ::testing::WithParamInterface<OrderCase> {};
class GroupOrder : public LayerBoardTest, public ::testing::WithParamInterface<OrderCase> {};

// The result follows the order of names, not the paint order. A misspelt name makes at() throw,
// where operator[] would slip a null layer into the selection.
LayerList pick(const std::map<std::string, LayerPtr>& byName, const Names& names) {
    LayerList out;
    for (const std::string& n : names) out.push_back(byName.at(n));
    return out;
}

}  // namespace

TEST_P(TopLevelOrder, MovesTheSelectionWithinTheTopLevelList) {
    const OrderCase& c = GetParam();
    std::map<std::string, LayerPtr> byName;
    double x = 10;
    for (const std::string& n : c.start) {
        auto s = shape(QString::fromStdString(n), x, 10);
        x += 30;
        byName[n] = s;
        provider().addLayer(s, false);
    }
    select(pick(byName, c.selected));
    // Counted after the layers are added and selected, so the comparison at the end sees only what
    // the arrangement itself records.
    const std::size_t records = provider().undoStack.size();

    LayerMutatorOperation().layerArrange(selector().selectedAllLayers(), c.arrange);

    EXPECT_EQ(order(), c.expected);
    EXPECT_TRUE(furnitureBelowDesign());
    EXPECT_EQ(provider().undoStack.size(), records) << "arranging is not recorded";
}

INSTANTIATE_TEST_SUITE_P(Arrange, TopLevelOrder, ::testing::ValuesIn(topLevelCases()), caseName);

TEST_P(GroupOrder, MovesChildrenWithinTheirGroup) {
    const OrderCase& c = GetParam();
    auto c0 = shape("c0", 10, 10), c1 = shape("c1", 40, 10), c2 = shape("c2", 70, 10);
    auto group = container<GroupLayer>("g", {c0, c1, c2});
    auto other = shape("other", 200, 10);
    // The layer beside the group is there to show that moving a child leaves the top-level list
    // alone.
    put({group, other});
    select(pick({{"c0", c0}, {"c1", c1}, {"c2", c2}}, c.selected));

    LayerMutatorOperation().layerArrange(selector().selectedAllLayers(), c.arrange);

    EXPECT_EQ(names(group->children), c.expected);
    EXPECT_EQ(order(), (Names{"g", "other", "frame"}));
    // Reordering must not detach a child: each one still has to name the group as its ancestor.
    for (const LayerPtr& child : group->children) EXPECT_EQ(child->ancestorId, group->id);
}

INSTANTIATE_TEST_SUITE_P(Arrange, GroupOrder, ::testing::ValuesIn(groupCases()), caseName);

TEST_F(LayerBoardTest, AChildOfAGroupInsideATopLevelFolderMovesWithinItsGroup) {
    auto g0 = shape("g0", 10, 10), g1 = shape("g1", 40, 10), g2 = shape("g2", 70, 10);
    auto inner = container<GroupLayer>("inner", {g0, g1, g2});
    auto loose = shape("loose", 100, 10);
    auto folder = container("folder", {inner, loose});
    folder->updateLayerAncestorId(folder->id);
    put({shape("A", 300, 10), folder});

    // The two moves build on each other: the top turns g0 g1 g2 into g1 g2 g0, and down then gives
    // g1 g0 g2. That final order differs from the start and from the result of either move alone,
    // so a move that did nothing would show.
    for (NVLayerArrange arrange : {NVLayerArrange::arrangeTop, NVLayerArrange::arrangeDown}) {
        select({g0});
        LayerMutatorOperation().layerArrange(selector().selectedAllLayers(), arrange);
    }
    EXPECT_EQ(names(inner->children), (Names{"g1", "g0", "g2"}));
    EXPECT_EQ(names(folder->children), (Names{"inner", "loose"}));
    EXPECT_EQ(order(), (Names{"A", "folder", "frame"}));
}

TEST_F(LayerBoardTest, UndoAfterAnArrangementUndoesTheChangeBeforeIt) {
    auto a = shape("A", 10, 10), b = shape("B", 40, 10), c = shape("C", 70, 10);
    put({a, b, c});
    // Hiding B supplies the one undo record. The arrangement that follows adds none, so undo has
    // to bring B back while A keeps its new place on top.
    LayerMutatorOperation().doVisibleWithLayer(b, false);
    select({a});
    LayerMutatorOperation().layerArrange(selector().selectedAllLayers(), NVLayerArrange::arrangeTop);
    ASSERT_EQ(provider().undoStack.size(), 1u);

    provider().undo();

    EXPECT_TRUE(b->isVisible());
    // The expected list has no frame entry, so the frame must be gone once the undo is done.
    EXPECT_EQ(order(), (Names{"B", "C", "A"}));
}

namespace {

// Here top and bottom are the expected answers of the two enable checks, not positions of a layer.
struct EnableCase {
    const char* name;
    Names selected;
    bool top;
    bool bottom;
};

void PrintTo(const EnableCase& c, std::ostream* os) { *os << c.name; }

class ArrangeEnable : public LayerBoardTest, public ::testing::WithParamInterface<EnableCase> {};

std::string enableName(const ::testing::TestParamInfo<EnableCase>& info) { return info.param.name; }

}  // namespace

// Each layer is judged within its own list. With B and c2 selected, c2 is already the last child
// of g, so top is off for both. Neither is the first of its list, so bottom stays on.
TEST_P(ArrangeEnable, OneLayerAtTheLimitDisablesTheWholeSelection) {
    // Bottom first: A, B, C, then the group g holding c0, c1, c2 on top.
    std::map<std::string, LayerPtr> byName;
    // The right side of an assignment is evaluated first, so size() does not count the entry being
    // added: A lands at x 10, B at 40 and C at 70.
    for (const char* n : {"A", "B", "C"}) byName[n] = shape(n, 10 + 30 * byName.size(), 10);
    // The map already holds three entries, so the children continue at x 100, 130 and 160, in a
    // lower row.
    for (const char* n : {"c0", "c1", "c2"}) byName[n] = shape(n, 10 + 30 * byName.size(), 60);
    byName["g"] = container<GroupLayer>("g", {byName["c0"], byName["c1"], byName["c2"]});
    put({byName["A"], byName["B"], byName["C"], byName["g"]});
    const EnableCase& c = GetParam();
    // For the empty case select() is not called at all, so the checks run on a selector this test
    // never touched.
    if (!c.selected.empty()) select(pick(byName, c.selected));

    EXPECT_EQ(LayerMutatorOperation().selectLayersArrangeTop(), c.top);
    EXPECT_EQ(LayerMutatorOperation().selectLayersArrangeBottom(), c.bottom);
}

INSTANTIATE_TEST_SUITE_P(Arrange, ArrangeEnable,
                         ::testing::ValuesIn(std::vector<EnableCase>{
                             {"NothingSelected", {}, false, false},
                             {"TheBottomMost", {"A"}, true, false},
                             {"TheTopmost", {"g"}, false, true},
                             {"OneInTheMiddle", {"B"}, true, true},
                             {"BottomMostWithAnother", {"A", "B"}, true, false},
                             {"TopmostWithAnother", {"B", "g"}, false, true},
                             {"LastChild", {"c2"}, false, true},
                             {"FirstChild", {"c0"}, true, false},
                             {"MiddleChild", {"c1"}, true, true},
                             {"MiddleLayerAndLastChild", {"B", "c2"}, false, true},
                         }),
                         enableName);

TEST_F(LayerBoardTest, TheBoardShowsTheNewTopColourAfterEachArrangement) {
    auto red = shape("red", 100, 100, 100, 100, 0xFFFF0000);
    auto green = shape("green", 120, 120, 100, 100, 0xFF00FF00);
    auto blue = shape("blue", 140, 140, 100, 100, 0xFF0000FF);
    put({red, green, blue});
    // The squares start at 100, 120 and 140 and are 100 wide, so all three cover this point and
    // its pixel has the colour of the topmost one.
    const QPoint overlap(170, 170);
    ASSERT_EQ(paintBoard().pixel(overlap), 0xFF0000FFu);

    struct Step {
        LayerPtr layer;
        NVLayerArrange arrange;
        QRgb top;
    };
    // The steps are cumulative: each starts from the order the previous one left, given bottom
    // first at the end of its row, so rows cannot be swapped or removed alone. In the third, green
    // only passes red, and blue remains the visible colour.
    const std::vector<Step> steps = {
        {red, NVLayerArrange::arrangeTop, 0xFFFF0000},      // green, blue, red
        {red, NVLayerArrange::arrangeDown, 0xFF0000FF},     // green, red, blue
        {green, NVLayerArrange::arrangeUp, 0xFF0000FF},     // red, green, blue
        {green, NVLayerArrange::arrangeUp, 0xFF00FF00},     // red, blue, green
        {green, NVLayerArrange::arrangeBottom, 0xFF0000FF}, // green, red, blue
        {blue, NVLayerArrange::arrangeBottom, 0xFFFF0000},  // blue, green, red
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        select({steps[i].layer});
        LayerMutatorOperation().layerArrange(selector().selectedAllLayers(), steps[i].arrange);
        EXPECT_EQ(paintBoard().pixel(overlap), steps[i].top) << "after step " << i;
    }
}

TEST_F(LayerBoardTest, WithoutAFrameTheTopAndTheBottomAreTheEndsOfTheDesign) {
    // Hidden layers picked in the layer tree have no bounds, so no frame closes the list.
    auto a = shape("A", 10, 10), b = shape("B", 40, 10), c = shape("C", 70, 10);
    put({a, b, c});
    a->setVisible(false);
    c->setVisible(false);
    select({a});
    // The premise of the test: a frame in the list would make these the same situations as in the
    // table above.
    ASSERT_EQ(order(), (Names{"A", "B", "C"}));

    LayerMutatorOperation().layerArrange({a}, NVLayerArrange::arrangeTop);
    EXPECT_EQ(order(), (Names{"B", "C", "A"}));
    // The layers are passed in the reverse of their list order, C before A, and the list must
    // still not change.
    LayerMutatorOperation().layerArrange({a, c}, NVLayerArrange::arrangeUp);
    EXPECT_EQ(order(), (Names{"B", "C", "A"})) << "the two topmost stay where they are";
    LayerMutatorOperation().layerArrange({c, a}, NVLayerArrange::arrangeBottom);
    EXPECT_EQ(order(), (Names{"C", "A", "B"}));
    EXPECT_TRUE(furnitureBelowDesign());
}
