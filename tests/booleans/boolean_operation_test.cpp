// Boolean combination of the selection: the result's outline, colour, place and selection, and the
// undo and redo of its record, as a table; then containers, nested operands, the refusals and the
// failures of the path facility.
#include <cmath>

#include "core/graphic/history/boolean_history.h"
#include "core/graphic/layer/image_layer.h"
#include "core/graphic/operation/layer_boolean_operation.h"
#include "localization/string_ext.h"
#include "platform/path/path_ops.h"
#include "support/layer_board_fixture.h"
#include "widgets/easy_loading/easy_loading.h"

using namespace lfx;
using Names = std::vector<std::string>;

namespace {

// The colour is kept beside the place because the result takes over the colour of one operand, and
// the table checks which.
struct Operand {
    QRectF rect;
    QRgb argb;
};

// One row of the table. The points are tested against the result's path, since the area alone
// would accept the right size in the wrong place. The colour also picks the branch of the test:
// without one, the area and the points are not read.
struct BoolCase {
    const char* name;
    std::vector<Operand> operands;  // bottom first
    NVLayerBoolean boolean;
    std::optional<QRgb> colour;     // none: no result layer
    double area;
    std::vector<QPointF> inside;
    std::vector<QPointF> outside;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// BoolCase. Without it, a failing row is printed as raw bytes.
void PrintTo(const BoolCase& c, std::ostream* os) { *os << c.name; }

constexpr QRgb kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00;

std::vector<BoolCase> cases() {
    using enum NVLayerBoolean;
    // a spans 100 to 200 and b 150 to 250 on both axes, so they share 50 x 50 = 2500. Union is
    // 20000 - 2500 = 17500, either difference 10000 - 2500 = 7500, and xor 20000 - 2 x 2500 =
    // 15000.
    const Operand a{{100, 100, 100, 100}, kRed}, b{{150, 150, 100, 100}, kBlue};
    // In the rows that leave a result, union, difference and xor take the bottom operand's colour,
    // reverse difference and intersection the top one's.
    return {
        {"Union", {a, b}, union_, kRed, 17500, {{110, 110}, {240, 240}, {175, 175}}, {{110, 240}, {240, 110}}},
        {"Difference", {a, b}, difference, kRed, 7500, {{110, 110}, {190, 120}}, {{175, 175}, {240, 240}}},
        {"ReverseDifference", {a, b}, reverseDifference, kBlue, 7500, {{240, 240}}, {{175, 175}, {110, 110}}},
        {"Intersection", {a, b}, intersect, kBlue, 2500, {{175, 175}}, {{110, 110}, {240, 240}}},
        {"Xor", {a, b}, xor_, kRed, 15000, {{110, 110}, {240, 240}}, {{175, 175}}},
        // The second square covers the first: nothing is left, and nothing minus the third is nothing.
        {"ThreeShapeDifferenceStaysEmptyAfterAnEmptyStep",
         {{{100, 100, 50, 50}, kRed}, {{90, 90, 100, 100}, kGreen}, {{300, 300, 40, 40}, kBlue}},
         difference, std::nullopt, 0, {}, {}},
        {"DisjointIntersection", {a, {{400, 400, 50, 50}, kBlue}}, intersect, std::nullopt, 0, {}, {}},
        {"XorOfIdenticalShapes", {a, a}, xor_, std::nullopt, 0, {}, {}},
    };
}

// Joins the board fixture with a row, so that GetParam() can be used next to provider(), select()
// and the other helpers.
class BooleanTable : public LayerBoardTest, public ::testing::WithParamInterface<BoolCase> {};

// This becomes part of the test's name, where GoogleTest wants letters and digits without spaces,
// and no two alike.
std::string caseName(const ::testing::TestParamInfo<BoolCase>& info) { return info.param.name; }

}  // namespace

// Puts the row's operands above a layer that is not selected, combines them, checks the outcome,
// and then compares undo and redo with snapshots of the tree from before and after the command.
TEST_P(BooleanTable, ResultAndItsUndoAndRedo) {
    const BoolCase& c = GetParam();
    auto below = shape("below", 500, 500);
    put({below});
    LayerList operands;
    for (std::size_t i = 0; i < c.operands.size(); ++i) {
        const Operand& o = c.operands[i];
        auto s = shape(QString("op%1").arg(i), o.rect.x(), o.rect.y(), o.rect.width(), o.rect.height(), o.argb);
        provider().addLayer(s, false);
        operands.push_back(s);
    }
    // Taken before select, so undo is measured against the board as it stood before any selecting
    // or combining.
    const auto before = tree(provider());
    select(operands);

    LayerBooleanOperation().doLayerBool(c.boolean);

    // The two listings run in opposite directions: order() reads from the bottom up, while the
    // front of getLayers() is the topmost design layer, here the result.
    const LayerList design = provider().getLayers();
    if (c.colour) {
        ASSERT_EQ(order(), (Names{"below", "?", "frame"})) << "one result on top, the operands gone";
        auto result = std::dynamic_pointer_cast<ShapeLayer>(design.front());
        ASSERT_TRUE(isExactly<ShapeLayer>(result));
        // A top-level layer is its own ancestor, so the result must not keep the id of an operand
        // or a former container.
        EXPECT_EQ(result->ancestorId, result->id);
        // The tolerance is a thousandth of the area, 17.5 for the union of 17500.
        EXPECT_NEAR(PathOps::area(result->path), c.area, c.area * 1e-3);
        for (const QPointF& p : c.inside) EXPECT_TRUE(result->path.contains(p.x(), p.y())) << p.x() << "," << p.y();
        for (const QPointF& p : c.outside) EXPECT_FALSE(result->path.contains(p.x(), p.y())) << p.x() << "," << p.y();
        ASSERT_TRUE(result->pathStyle.fill);
        EXPECT_EQ(result->pathStyle.fill->toUiColor().rgba(), *c.colour);
        EXPECT_EQ(selector().selected, (LayerList{result}));
    } else {
        EXPECT_EQ(order(), (Names{"below"})) << "no result, no frame";
        EXPECT_FALSE(selector().isSelected());
    }
    // An empty result is recorded as well: the operands have left the board all the same, and undo
    // has to bring them back.
    ASSERT_EQ(provider().undoStack.size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<BooleanHistory>(provider().undoStack.back()));
    const auto after = tree(provider());

    // The second round catches a record that uses up or alters what it stored when it is first
    // undone or redone.
    for (int round = 0; round < 2; ++round) {
        provider().undo();
        EXPECT_EQ(tree(provider()), before) << "undo " << round;
        EXPECT_TRUE(furnitureBelowDesign());
        provider().redo();
        EXPECT_EQ(tree(provider()), after) << "redo " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Booleans, BooleanTable, ::testing::ValuesIn(cases()), caseName);

// Three shapes whose first two combine to nothing: from nothing, a union, an exclusion and a
// reverse difference go on to the third shape, a difference and an intersection stay nothing.
struct EmptyStepCase {
    const char* name;
    NVLayerBoolean boolean;
    // The same operation as boolean, in the form the folder's fold takes. The two have to agree in
    // each row, or the two halves of the test would compare different things.
    PathOp op;
    std::vector<Path> operands;  // bottom first
    std::optional<QRectF> answer;  // none: nothing
};

void PrintTo(const EmptyStepCase& c, std::ostream* os) { *os << c.name; }

std::vector<EmptyStepCase> emptyStepCases() {
    using enum NVLayerBoolean;
    auto rect = [](double x, double y, double w, double h) { return Path().addRect(QRectF(x, y, w, h)); };
    const QRectF far(300, 300, 40, 40);
    // small lies wholly inside covering, which spans 90 to 190, so small minus covering is
    // nothing; farSquare touches neither.
    const Path small = rect(100, 100, 50, 50), covering = rect(90, 90, 100, 100), farSquare = rect(300, 300, 40, 40);
    const Path line = Path().moveTo(100, 100).lineTo(200, 100), otherLine = Path().moveTo(100, 150).lineTo(200, 150);
    // In the reverse difference, for example, small minus covering leaves nothing, and farSquare
    // minus nothing is farSquare. In the intersection the third square lies over both others, and
    // the answer is still nothing.
    return {
        {"UnionOfTwoPenLinesThenASquare", union_, PathOp::Union, {line, otherLine, farSquare}, far},
        {"XorOfTwinsThenASquare", xor_, PathOp::Xor, {small, small, farSquare}, far},
        {"ReverseDifferenceOfACoveredSquareThenASquare", reverseDifference, PathOp::ReverseDifference,
         {covering, small, farSquare}, far},
        {"DifferenceOfACoveredSquareThenASquare", difference, PathOp::Difference, {small, covering, farSquare}, std::nullopt},
        {"IntersectionOfApartSquaresThenOneOverBoth", intersect, PathOp::Intersect,
         {small, rect(200, 100, 50, 50), rect(90, 90, 200, 100)}, std::nullopt},
    };
}

class EmptyStep : public LayerBoardTest, public ::testing::WithParamInterface<EmptyStepCase> {
protected:
    // Builds new layers at each call, so the folder's children and the board's layers are separate
    // objects and the first half of the test cannot alter the input of the second.
    LayerList operands() const {
        LayerList out;
        for (const Path& p : GetParam().operands)
            out.push_back(std::make_shared<ShapeLayer>(p, PathStyle{FillStyle::fromColor(Qt::red), std::nullopt}));
        return out;
    }
    // road names the way the path was made, for the failure text. A failing ASSERT leaves only
    // this helper, so the test itself goes on.
    static void expectAnswer(const std::optional<Path>& path, const std::optional<QRectF>& answer, const char* road) {
        if (!answer) {
            // A missing path and a path without contours both count as nothing.
            EXPECT_FALSE(path && PathOps::hasAnyContour(*path)) << road << ": nothing";
            return;
        }
        ASSERT_TRUE(path) << road;
        EXPECT_NEAR(PathOps::area(*path), answer->width() * answer->height(), 1e-3) << road;
        // The area of 1600 would fit a 40 by 40 square anywhere; the bounds fix it at (300, 300).
        EXPECT_EQ(path->controlBounds(), *answer) << road;
    }
};

// Sends the same three shapes through a folder's own fold and through the board's command, and
// expects one answer from both.
TEST_P(EmptyStep, TheFoldAndTheBoardGoOnFromNothing) {
    const EmptyStepCase& c = GetParam();
    // The folder's own fold of its children.
    auto folder = std::make_shared<FolderLayer>();
    for (const LayerPtr& l : operands()) folder->addChild(l);
    // Only a difference is passed as the current operation too; the other rows pass none.
    const std::optional<PathOp> current = c.op == PathOp::Difference ? std::optional(c.op) : std::nullopt;
    expectAnswer(folder->doBooleanOperation(std::nullopt, std::nullopt, c.op, current).path, c.answer, "the fold");

    // The board's command on the shapes as top-level layers.
    const LayerList shapes = operands();
    put({shapes[0], shapes[1], shapes[2]});
    select(shapes);
    LayerBooleanOperation().doLayerBool(c.boolean);
    std::optional<Path> result;
    // After the command the result is the selected layer, so an empty selection means there was
    // none.
    if (!selector().selected.empty()) result = std::static_pointer_cast<ShapeLayer>(selector().selected.front())->path;
    expectAnswer(result, c.answer, "the board");
    EXPECT_EQ(order(), c.answer ? (Names{"?", "frame"}) : Names{}) << "the operands are consumed";
    ASSERT_EQ(provider().undoStack.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Booleans, EmptyStep, ::testing::ValuesIn(emptyStepCases()),
                         [](const ::testing::TestParamInfo<EmptyStepCase>& info) { return std::string(info.param.name); });

TEST_F(LayerBoardTest, UndoOfAUnionBelowAThirdShapePutsTheOrderBackAndRedoGoesOnTop) {
    auto a = shape("A", 10, 10, 40, 40), b = shape("B", 30, 30, 40, 40), c = shape("C", 200, 10);
    put({a, b, c});
    select({a, b});
    LayerBooleanOperation().doLayerBool(NVLayerBoolean::union_);
    // The union lands above C although both operands lay below it, so undo has to restore the old
    // places and cannot simply use the result's.
    EXPECT_EQ(order(), (Names{"C", "?", "frame"}));

    provider().undo();
    EXPECT_EQ(order(), (Names{"A", "B", "C"}));
    provider().redo();
    // Redo brings the result back but not the selection frame that the command had put up.
    EXPECT_EQ(order(), (Names{"C", "?"}));
}

TEST_F(LayerBoardTest, AFolderOperandTakesPartWithItsVisibleShapesAndLeavesTheBoard) {
    auto shown = shape("shown", 100, 100, 50, 50), hidden = shape("hidden", 300, 300, 50, 50);
    auto folder = container("folder", {shown, hidden});
    folder->updateLayerAncestorId(folder->id);
    hidden->setVisible(false);
    auto s = shape("s", 120, 120, 50, 50);
    put({folder, s});
    const auto before = tree(provider());
    select({folder, s});

    LayerBooleanOperation().doLayerBool(NVLayerBoolean::union_);

    EXPECT_EQ(order(), (Names{"?", "frame"}));
    auto result = std::dynamic_pointer_cast<ShapeLayer>(provider().getLayers().front());
    ASSERT_TRUE(result);
    // The visible child spans 100 to 150 and s 120 to 170, so they share 30 x 30 = 900 and the
    // union is 5000 - 900 = 4100. The hidden square would add 2500 more.
    EXPECT_NEAR(PathOps::area(result->path), 2500 * 2 - 900, 1);
    EXPECT_FALSE(result->path.contains(320, 320)) << "the hidden child is ignored";
    // The folder leaves the board as a whole, and its children are not flagged as deleted.
    EXPECT_FALSE(shown->isDeleted());
    EXPECT_FALSE(hidden->isDeleted());
    provider().undo();
    EXPECT_EQ(tree(provider()), before);
}

TEST_F(LayerBoardTest, AShapeInsideAGroupStaysThereFlaggedAndComesBackOnUndo) {
    auto g0 = shape("g0", 100, 100, 50, 50), g1 = shape("g1", 300, 100, 50, 50);
    auto group = container<GroupLayer>("group", {g0, g1});
    auto s = shape("s", 120, 120, 50, 50);
    put({group, s});
    select({g0, s});

    LayerBooleanOperation().doLayerBool(NVLayerBoolean::union_);

    EXPECT_EQ(order(), (Names{"group", "?", "frame"}));
    EXPECT_EQ(names(group->children), (Names{"g0", "g1"}));
    // A shape picked inside a group is not taken out of the group's children but flagged, which
    // keeps its place among its siblings; undo clears the flag and redo sets it again.
    EXPECT_TRUE(g0->isDeleted());
    EXPECT_EQ(g0->ancestorId, group->id);
    provider().undo();
    EXPECT_FALSE(g0->isDeleted());
    EXPECT_EQ(order(), (Names{"group", "s"}));
    provider().redo();
    EXPECT_TRUE(g0->isDeleted());
}

TEST_F(LayerBoardTest, AGroupInsideAFolderContributesAndStays) {
    auto g0 = shape("g0", 100, 100, 50, 50);
    auto inner = container<GroupLayer>("inner", {g0});
    auto folder = container("folder", {inner, shape("f1", 300, 100, 50, 50)});
    folder->updateLayerAncestorId(folder->id);
    auto s = shape("s", 120, 120, 50, 50);
    put({folder, s});
    select({inner, s});

    LayerBooleanOperation().doLayerBool(NVLayerBoolean::union_);

    EXPECT_EQ(order(), (Names{"folder", "?", "frame"}));
    // The selected group is nested, so it keeps its place in the folder, and unlike a shape picked
    // on its own, its child is not flagged.
    EXPECT_EQ(names(folder->children), (Names{"inner", "f1"}));
    EXPECT_FALSE(g0->isDeleted());
    auto result = std::dynamic_pointer_cast<ShapeLayer>(provider().getLayers().front());
    // (105, 105) lies in g0 but outside s, which starts at 120, so the group did take part.
    EXPECT_TRUE(result->path.contains(105, 105));
}

TEST_F(LayerBoardTest, IntersectingOneShapeAloneIsRefusedWithAnError) {
    auto a = shape("a", 10, 10);
    put({a});
    select({a});
    const auto before = tree(provider());

    LayerBooleanOperation().doLayerBool(NVLayerBoolean::intersect);

    // The expected text goes through localString as well, so the check does not depend on the
    // language in use.
    EXPECT_EQ(EasyLoading::currentText(),
              StringExt::localString(QStringLiteral("SELECT_MULTIPLE_LAYERS_AND_GROUP_THEM_TOGETHER")));
    EXPECT_EQ(EasyLoading::currentBody(), EasyLoading::Body::error);
    // The message is held behind static calls and not by the fixture, so it is dismissed here
    // rather than left for the next test.
    EasyLoading::dismiss(false);
    EXPECT_EQ(tree(provider()), before);
    EXPECT_TRUE(provider().undoStack.empty());
}

TEST_F(LayerBoardTest, AnOpenContourOperandComesBackOpenAfterUndo) {
    Path v;
    v.moveTo(100, 100);
    v.lineTo(130, 160);
    // There is no close() after this, so the contour stays open; the check at the end depends on
    // it.
    v.lineTo(160, 100);
    auto stroke = std::make_shared<ShapeLayer>(v, PathStyle{std::nullopt, StrokeStyle::fromColor(Qt::black, 2)});
    stroke->layerName = QStringLiteral("v");
    auto box = shape("box", 120, 90, 60, 30);
    put({stroke, box});
    // A copy, because comparing the layer's path with itself at the end would prove nothing.
    const Path original = stroke->path;
    select({stroke, box});

    LayerBooleanOperation().doLayerBool(NVLayerBoolean::union_);
    provider().undo();

    EXPECT_EQ(stroke->path, original) << "the V is still open";
}

TEST_F(LayerBoardTest, ARejectedCombinationLeavesTheBoardAsItWas) {
    LayerList operands;
    for (int i = 0; i < 4; ++i) operands.push_back(shape(QString("s%1").arg(i), 100 + 20 * i, 100, 40, 40));
    auto broken = std::static_pointer_cast<ShapeLayer>(operands[1]);  // third in the union's walk
    Path p;
    p.moveTo(140, 100);
    // A coordinate that is not a number makes the combination fail. Two operands have been walked
    // by then, so a partial result exists that must not reach the board.
    p.lineTo(std::nanf(""), 120);
    p.lineTo(150, 140);
    p.close();
    broken->path = p;
    for (const LayerPtr& l : operands) provider().addLayer(l, false);
    put({shape("earlier", 500, 500)});
    LayerMutatorOperation().doVisibleWithLayer(operands[3], true);  // one record on the undo stack
    select(operands);
    // Taken after select, unlike in the table, so that the board with its selection is what has to
    // stay unchanged.
    const auto before = tree(provider());
    const auto orderBefore = order();

    LayerBooleanOperation().doLayerBool(NVLayerBoolean::union_);

    EXPECT_EQ(tree(provider()), before);
    EXPECT_EQ(order(), orderBefore);
    for (const LayerPtr& l : operands) EXPECT_FALSE(l->isDeleted()) << name(l);
    // This is still the record made before the command: the failure added none and took none away.
    EXPECT_EQ(provider().undoStack.size(), 1u);
    EXPECT_TRUE(provider().redoStack.empty());
    EXPECT_EQ(EasyLoading::currentBody(), EasyLoading::Body::error);
    EasyLoading::dismiss(false);
}

TEST_F(LayerBoardTest, ARingKeepsItsHoleAndAUnionOfCirclesKeepsItsCurves) {
    Path ring;
    ring.addOval(QRectF(100, 100, 200, 200));
    ring.addOval(QRectF(150, 150, 100, 100));  // same direction: a hole only under even-odd
    ring.setFillType(PathFillType::NonZero);    // the path's own rule; the fill paints even-odd
    auto r = std::make_shared<ShapeLayer>(ring, PathStyle{FillStyle::fromColor(QColor(kRed)), std::nullopt});
    Path disc;
    // The disc has its centre at (310, 160) and a radius of 60. The hole's centre (200, 200) is
    // about 117 away, so the disc cannot fill it; (360, 160) lies only in the disc and (120, 200)
    // only in the ring.
    disc.addOval(QRectF(250, 100, 120, 120));
    auto d = std::make_shared<ShapeLayer>(disc, PathStyle{FillStyle::fromColor(QColor(kBlue)), std::nullopt});
    put({r, d});
    // Selected without a paint first: a paint would give the path its fill's rule by itself.
    selector().mode = SelectorMode::multiple;
    selector().replaceAllLayers({r, d});
    board->redrawOverLayer(selector().selected);

    LayerBooleanOperation().doLayerBool(NVLayerBoolean::union_);

    auto result = std::dynamic_pointer_cast<ShapeLayer>(provider().getLayers().front());
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->path.contains(200, 200)) << "the ring's hole stays open";
    EXPECT_TRUE(result->path.contains(120, 200));
    EXPECT_TRUE(result->path.contains(360, 160));
    const auto segments = result->path.segments();
    // An outline flattened into short straight pieces would pass the point checks, so the kinds of
    // segment are looked at too.
    EXPECT_TRUE(std::any_of(segments.begin(), segments.end(), [](const PathSegment& s) {
        return s.verb == PathVerb::Cubic || s.verb == PathVerb::Conic || s.verb == PathVerb::Quad;
    })) << "curves survive";

    const QImage image = paintBoard();
    EXPECT_EQ(image.pixel(120, 200), kRed) << "the union is filled in the bottom operand's colour";
    // This point comes from the blue disc and is red now, since the whole union has one fill.
    EXPECT_EQ(image.pixel(360, 160), kRed);
    EXPECT_NE(image.pixel(200, 200), kRed) << "the hole shows what lies below";
}

TEST_F(LayerBoardTest, TheUnionOfCopiesServesTheContourOffsetPanel) {
    auto a = shape("a", 10, 10, 40, 40), b = shape("b", 30, 30, 40, 40);
    // The copies are not put on the board or selected: the operands come from the argument and the
    // result is handed back as a list.
    const LayerList copies = {a->copyWith(), b->copyWith()};
    const LayerList result = LayerBooleanOperation().getOperationModelMixin(copies);
    ASSERT_EQ(result.size(), 1u);
    // The squares span 10 to 50 and 30 to 70, sharing 20 x 20 = 400, which leaves 2800.
    EXPECT_NEAR(PathOps::area(std::static_pointer_cast<ShapeLayer>(result[0])->path), 2 * 1600 - 400, 1);
    EXPECT_TRUE(LayerBooleanOperation().getOperationModelMixin({}).empty());
}

TEST_F(LayerBoardTest, AnImageOperandIsPassedOverLikeAHiddenOne) {
    QImage pixels(20, 20, QImage::Format_ARGB32);
    pixels.fill(Qt::green);
    auto image = std::make_shared<ImageLayer>(pixels, QByteArray("png"));
    // The image covers (500, 500) to (520, 520), far from both shapes, so an intersection that
    // counted it would be empty.
    image->transform(Matrix4::translation(500, 500));
    // A point each result holds: a and b overlap on (120, 120) to (140, 140).
    for (auto [boolean, inside] : {std::pair{NVLayerBoolean::union_, QPointF(150, 150)},
                                   std::pair{NVLayerBoolean::intersect, QPointF(130, 130)},
                                   std::pair{NVLayerBoolean::difference, QPointF(105, 105)}}) {
        // The board is kept between the rounds, so the layers of the last round are removed first;
        // those of type FeatureLayer stay.
        provider().layers.erase(std::remove_if(provider().layers.begin(), provider().layers.end(),
                                               [](const LayerPtr& l) { return !dynamic_cast<const FeatureLayer*>(l.get()); }),
                                provider().layers.end());
        auto a = shape("a", 100, 100, 40, 40), b = shape("b", 120, 120, 40, 40);
        put({a, image, b});
        select({a, image, b});

        LayerBooleanOperation().doLayerBool(boolean);

        const LayerList design = provider().getLayers();
        ASSERT_EQ(design.size(), 1u) << "the image is consumed with the shapes";
        // The pointer made by the cast ends with this line, but design still holds the layer, so
        // the reference to its path stays valid.
        const Path& result = std::static_pointer_cast<ShapeLayer>(design.front())->path;
        EXPECT_TRUE(result.contains(inside.x(), inside.y()));
        // (510, 510) is the middle of the image, so its rectangle was not added to the outline.
        EXPECT_FALSE(result.contains(510, 510));
    }
}

TEST_F(LayerBoardTest, TheHoleOfADifferenceShowsTheBoard) {
    auto outer = shape("outer", 100, 100, 200, 200, kRed), inner = shape("inner", 150, 150, 100, 100, kBlue);
    put({outer, inner});
    // Read before anything is selected, and at a point clear of both squares, which end at 300, so
    // it is the bare board's colour.
    const QRgb board = paintBoard().pixel(400, 400);
    select({outer, inner});

    LayerBooleanOperation().doLayerBool(NVLayerBoolean::difference);

    const QImage image = paintBoard();
    // (120, 200) lies between the outer edge at 100 and the cut-out starting at 150, while (200,
    // 200) lies inside the cut-out.
    EXPECT_EQ(image.pixel(120, 200), kRed);
    EXPECT_EQ(image.pixel(200, 200), board) << "nothing is painted in the hole";
}
