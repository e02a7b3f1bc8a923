// Cutting shapes into pieces: split by contour, segmentation of overlapping shapes, and removal of
// self-crossings, with the undo and redo of their records.
#include <QFile>
#include <cmath>
#include <numbers>

#include "core/graphic/history/layer_split_history.h"
#include "graphic_plugin_ffi/graphic.h"
#include "platform/path/path_ops.h"
#include "support/layer_board_fixture.h"
#include "widgets/easy_loading/easy_loading.h"

using namespace lfx;
using Names = std::vector<std::string>;

namespace {

constexpr QRgb kRedFill = 0xFFFF0000, kBlueFill = 0xFF0000FF;

std::shared_ptr<ShapeLayer> pathShape(const QString& n, const Path& p, QRgb argb = kRedFill) {
    auto s = std::make_shared<ShapeLayer>(p, PathStyle{FillStyle::fromColor(QColor::fromRgba(argb)), std::nullopt});
    s->layerName = n;
    return s;
}

std::shared_ptr<ShapeLayer> disc(const QString& n, double cx, double cy, double r, QRgb argb) {
    Path p;
    p.addOval(QRectF(cx - r, cy - r, 2 * r, 2 * r));
    return pathShape(n, p, argb);
}

double area(const LayerPtr& l) { return PathOps::area(std::static_pointer_cast<ShapeLayer>(l)->path); }

QRgb colour(const LayerPtr& l) { return std::static_pointer_cast<ShapeLayer>(l)->pathStyle.fill->toUiColor().rgba(); }

int contours(const Path& p) {
    int n = 0;
    // A contour starts with one Move, and the comparison adds 1 for it and 0 for other verbs, so
    // two closed loops count as 2.
    for (const PathSegment& s : p.segments()) n += s.verb == PathVerb::Move;
    return n;
}

// The design layers, bottom first.
LayerList design(LayerProvider& provider) {
    // getLayers() lists the top layer first and leaves the selection frame out, so the reversed
    // copy starts with the bottom design layer.
    LayerList out = provider.getLayers();
    std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace

class Cutting : public LayerBoardTest {
protected:
    void run(NVLayerBoolean boolean) { LayerMutatorOperation().doLayerBool(boolean); }
    // Undo gives `before` back and redo the board after the cut, twice over.
    void stepBackAndForth(const std::vector<std::string>& before) {
        // The state after the cut is read here, so the call belongs after run() and before any
        // other change to the board.
        const auto after = tree(provider());
        for (int round = 0; round < 2; ++round) {
            provider().undo();
            EXPECT_EQ(tree(provider()), before) << "undo " << round;
            provider().redo();
            EXPECT_EQ(tree(provider()), after) << "redo " << round;
        }
    }
};

// Both ovals run in the same direction, one inside the other. The split takes each contour alone,
// so the inner one comes back as a filled disc of its own and not as a hole.
TEST_F(Cutting, SplittingARingGivesTheOuterAndTheInnerDisc) {
    Path ring;
    ring.addOval(QRectF(100, 100, 200, 200));
    ring.addOval(QRectF(150, 150, 100, 100));
    auto r = pathShape("ring", ring);
    auto below = shape("below", 400, 400), above = shape("above", 450, 400);
    put({below, r, above});
    const auto before = tree(provider());
    select({r});

    run(NVLayerBoolean::split);

    const LayerList pieces = design(provider());
    ASSERT_EQ(pieces.size(), 4u);
    // The ring lay between these two, yet its pieces go on top of the stack, at indices 2 and 3,
    // the outer disc below the inner.
    EXPECT_EQ(names({pieces[0], pieces[1]}), (Names{"below", "above"}));
    // Radius 100 gives about 31416 and radius 50 about 7854; the tolerances leave well under one
    // percent for curve error.
    EXPECT_NEAR(area(pieces[2]), std::numbers::pi * 100 * 100, 150);
    EXPECT_NEAR(area(pieces[3]), std::numbers::pi * 50 * 50, 50);
    EXPECT_EQ(colour(pieces[2]), kRedFill);
    EXPECT_EQ(colour(pieces[3]), kRedFill);
    EXPECT_TRUE(r->isDeleted());
    EXPECT_FALSE(selector().isSelected());
    EXPECT_EQ(order().back(), "?") << "no frame is left";
    ASSERT_EQ(provider().undoStack.size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<LayerSplitHistory>(provider().undoStack.back()));

    stepBackAndForth(before);
}

TEST_F(Cutting, SplittingATextGivesOneShapePerGlyphContour) {
    QFile f(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "DejaVu Sans is installed for the tests";
    const QByteArray font = f.readAll();
    const Path outline = Graphic::parseFontPath(font, QStringLiteral("Hi"), 64, 0, 0, 0, TextLayoutAlign::Left);
    auto text = std::make_shared<TextLayer>(outline, PathStyle{FillStyle::fromColor(Qt::black), std::nullopt}, font,
                                            QStringLiteral("DejaVu Sans"), 64, QStringLiteral("Hi"));
    put({text});
    select({text});

    run(NVLayerBoolean::split);

    EXPECT_EQ(provider().getLayers().size(), 3u) << "the H, the stem of the i and its dot";
    for (const LayerPtr& piece : provider().getLayers()) EXPECT_TRUE(isExactly<ShapeLayer>(piece));
}

TEST_F(Cutting, SplittingOneContourGivesAnEqualShapeWithANewId) {
    auto s = shape("s", 100, 100, 40, 30);
    put({s});
    select({s});
    const QRectF bounds = *s->boundingBox();

    run(NVLayerBoolean::split);

    const LayerList layers = provider().getLayers();
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_NE(layers[0]->id, s->id);
    EXPECT_EQ(layers[0]->boundingBox(), bounds);
    EXPECT_TRUE(s->isDeleted());
    EXPECT_NEAR(area(layers[0]), 1200, 1e-6);
}

TEST_F(Cutting, UndoOfASplitPutsTheShapeAtItsIndexOrOnTopWhenThatIsPastTheEnd) {
    auto x = shape("X", 10, 10), s = shape("S", 40, 10), y = shape("Y", 70, 10);
    put({x, s, y});
    select({s});
    run(NVLayerBoolean::split);
    provider().undo();
    EXPECT_EQ(order(), (Names{"X", "S", "Y"}));

    provider().redo();
    // Taking X and Y out directly leaves the history unaware of it. S was at index 1, but once the
    // undo removes the piece the list is empty, so S goes to the end instead. Both layers must
    // still be in the list here, as erasing end() is undefined.
    provider().layers.erase(std::find(provider().layers.begin(), provider().layers.end(), x));
    provider().layers.erase(std::find(provider().layers.begin(), provider().layers.end(), y));
    provider().undo();
    EXPECT_EQ(order(), (Names{"S"}));
    EXPECT_FALSE(s->isDeleted());
}

// The centres are 60 apart and the radii 60. The probe at x = 160 is 40 from the centre of A and
// 100 from that of B, so A alone holds it; x = 230 is 30 from both; x = 300 is 100 from A and 40
// from B.
TEST_F(Cutting, SegmentingTwoOverlappingDiscs) {
    auto a = disc("A", 200, 200, 60, kRedFill), b = disc("B", 260, 200, 60, kBlueFill);
    put({a, b});
    const auto before = tree(provider());
    select({a, b});

    run(NVLayerBoolean::segmentation);

    const LayerList pieces = design(provider());
    ASSERT_EQ(pieces.size(), 3u);
    auto contains = [](const LayerPtr& l, double x, double y) {
        return std::static_pointer_cast<ShapeLayer>(l)->path.contains(x, y);
    };
    // Bottom to top: A without B, the lens, B without A.
    EXPECT_TRUE(contains(pieces[0], 160, 200));
    EXPECT_FALSE(contains(pieces[0], 230, 200));
    EXPECT_EQ(colour(pieces[0]), kRedFill);
    EXPECT_TRUE(contains(pieces[1], 230, 200));
    EXPECT_FALSE(contains(pieces[1], 160, 200));
    EXPECT_FALSE(contains(pieces[1], 300, 200));
    // The shared piece takes the fill of the upper shape, B.
    EXPECT_EQ(colour(pieces[1]), kBlueFill);
    EXPECT_TRUE(contains(pieces[2], 300, 200));
    EXPECT_FALSE(contains(pieces[2], 230, 200));
    EXPECT_EQ(colour(pieces[2]), kBlueFill);
    EXPECT_EQ(selector().selected.size(), 3u);
    // The lens belongs to both discs, so it is counted twice: the sum is then two full discs,
    // about 22619.
    EXPECT_NEAR(area(pieces[0]) + area(pieces[1]) + area(pieces[2]) + area(pieces[1]),
                2 * std::numbers::pi * 3600, 60);

    stepBackAndForth(before);
}

// A region that comes out empty yields no layer: disjoint squares have no shared piece, and
// identical ones have nothing left outside it.
TEST_F(Cutting, SegmentingDisjointShapesGivesTwoPiecesAndIdenticalOnesOnlyTheSharedOne) {
    auto a = shape("A", 10, 10, 40, 40), b = shape("B", 200, 10, 40, 40);
    put({a, b});
    select({a, b});
    run(NVLayerBoolean::segmentation);
    EXPECT_EQ(provider().getLayers().size(), 2u);

    auto c = shape("C", 300, 300, 40, 40), d = shape("D", 300, 300, 40, 40);
    put({c, d});
    select({c, d});
    run(NVLayerBoolean::segmentation);
    const LayerList top = provider().getLayers();
    // The two pieces of the first cut are still on the board, so 3 means that the second cut added
    // just one. It is on top, hence front(), with the area 40 * 40 = 1600.
    ASSERT_EQ(top.size(), 3u);
    EXPECT_NEAR(area(top.front()), 1600, 1e-6);
}

// The diagonals cross at (150, 150) and leave two triangles of base 100 and height 50, so 2500
// each and 5000 together. The loops run in opposite directions, so a plain signed sum over the
// drawn outline would give 0.
TEST_F(Cutting, RemovingTheCrossingOfAFigureEight) {
    Path eight;
    eight.moveTo(100, 100);
    eight.lineTo(200, 200);
    eight.lineTo(200, 100);
    eight.lineTo(100, 200);
    eight.close();
    auto figure = pathShape("eight", eight, kBlueFill);
    put({figure, shape("other", 400, 400)});
    const auto before = tree(provider());
    select({figure});
    // A copy taken before the command, to show at the end that the source kept its own outline.
    const Path drawn = figure->path;

    run(NVLayerBoolean::removeCrossover);

    const LayerList layers = provider().getLayers();
    ASSERT_EQ(layers.size(), 2u);
    auto result = std::dynamic_pointer_cast<ShapeLayer>(layers.front());
    ASSERT_TRUE(isExactly<ShapeLayer>(result));
    EXPECT_EQ(colour(result), kBlueFill);
    EXPECT_NEAR(PathOps::area(result->path), 5000, 1);
    EXPECT_EQ(contours(result->path), 2) << "two loops that no longer cross";
    EXPECT_EQ(selector().selected, (LayerList{result}));
    // The figure was below "other", but the result lands above it, directly under the frame of the
    // new selection.
    EXPECT_EQ(order(), (Names{"other", "?", "frame"}));

    provider().undo();
    EXPECT_EQ(tree(provider()), before);
    EXPECT_EQ(figure->path, drawn) << "the figure still crosses itself";
}

TEST_F(Cutting, RemovingCrossingsWithTwoShapesSelectedDoesNothing) {
    auto a = shape("A", 10, 10), b = shape("B", 40, 10);
    put({a, b});
    const auto before = tree(provider());
    select({a, b});

    run(NVLayerBoolean::removeCrossover);

    EXPECT_EQ(tree(provider()), before);
    // An empty stack shows that no record was made either, so the user has no idle undo step.
    EXPECT_TRUE(provider().undoStack.empty());
}

TEST_F(Cutting, ARejectedCombinationInSegmentationOrCrossoverRemovalLeavesTheBoardAsItWas) {
    Path broken;
    broken.moveTo(100, 100);
    // A coordinate that is not a number makes the path operations reject the outline, which forces
    // the failure inside the command.
    broken.lineTo(std::nanf(""), 150);
    broken.lineTo(150, 150);
    broken.close();
    auto bad = pathShape("bad", broken);
    auto good = shape("good", 110, 110, 40, 40);
    put({good, bad});
    // Puts one step on the undo stack first. The size of 1 checked below then proves that a failed
    // cut neither adds a record nor drops the earlier one.
    LayerMutatorOperation().doVisibleWithLayer(good, true);
    const auto before = tree(provider());

    for (auto [boolean, selection] : {std::pair{NVLayerBoolean::segmentation, LayerList{good, bad}},
                                      std::pair{NVLayerBoolean::removeCrossover, LayerList{bad}}}) {
        select(selection);
        run(boolean);
        EXPECT_EQ(tree(provider()), before);
        EXPECT_FALSE(good->isDeleted());
        EXPECT_FALSE(bad->isDeleted());
        EXPECT_EQ(provider().undoStack.size(), 1u);
        EXPECT_TRUE(provider().redoStack.empty());
        EXPECT_EQ(EasyLoading::currentBody(), EasyLoading::Body::error);
        // Clears the error of this round, so that the next one has to raise its own to pass the
        // check above.
        EasyLoading::dismiss(false);
    }
}
