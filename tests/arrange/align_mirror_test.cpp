// Aligning the selection on its own bounding box, and mirroring each selected layer in place.
#include "support/layer_board_fixture.h"
#include "core/graphic/history/align_history.h"
#include "core/graphic/history/mirror_history.h"
#include "core/graphic/operation/layer_align_operation.h"

using namespace lfx;

namespace {

// One alignment with the bounds it should give. The expected list follows the order in which the
// test builds its shapes, s0 to s2.
struct AlignCase {
    const char* name;
    NVLayerAlignment alignment;
    // The expected bounds of each of the three shapes.
    std::vector<QRectF> expected;
};

// GoogleTest finds this function through the namespace of AlignCase and prints the name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.name; }

// Shapes at x = 10, 40, 70, each 20 wide, of heights 20, 30, 40 at y = 10, 50, 100: the selection
// box is (10, 10) to (90, 140), centred on (50, 75).
std::vector<AlignCase> alignCases() {
    using enum NVLayerAlignment;
    // Each rectangle is x, y, width, height. Right gives x = 90 - 20 = 70 for all three shapes.
    // Bottom gives y = 140 - 20 = 120, 140 - 30 = 110 and 140 - 40 = 100. horizontalCenter changes
    // y and not x: 75 less half the height is 65, 60 and 55. verticalCenter changes x to 50 - 10 =
    // 40.
    return {
        {"Left", left, {{10, 10, 20, 20}, {10, 50, 20, 30}, {10, 100, 20, 40}}},
        {"Right", right, {{70, 10, 20, 20}, {70, 50, 20, 30}, {70, 100, 20, 40}}},
        {"Top", top, {{10, 10, 20, 20}, {40, 10, 20, 30}, {70, 10, 20, 40}}},
        {"Bottom", bottom, {{10, 120, 20, 20}, {40, 110, 20, 30}, {70, 100, 20, 40}}},
        {"HorizontalCenterLinesUpOnOneHorizontalLine", horizontalCenter,
         {{10, 65, 20, 20}, {40, 60, 20, 30}, {70, 55, 20, 40}}},
        {"VerticalCenterLinesUpOnOneVerticalLine", verticalCenter,
         {{40, 10, 20, 20}, {40, 50, 20, 30}, {40, 100, 20, 40}}},
    };
}

class Alignment : public LayerBoardTest, public ::testing::WithParamInterface<AlignCase> {};

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
std::string alignName(const ::testing::TestParamInfo<AlignCase>& info) { return info.param.name; }

// A layer without bounds ends this helper at the ASSERT, before the optional is read. The
// tolerance of 1e-3 allows for rounding, as path points are stored from float values.
void expectBounds(const LayerPtr& layer, const QRectF& expected) {
    const std::optional<QRectF> b = layer->boundingBox();
    ASSERT_TRUE(b);
    EXPECT_NEAR(b->left(), expected.left(), 1e-3) << name(layer);
    EXPECT_NEAR(b->top(), expected.top(), 1e-3) << name(layer);
    EXPECT_NEAR(b->width(), expected.width(), 1e-3) << name(layer);
    EXPECT_NEAR(b->height(), expected.height(), 1e-3) << name(layer);
}

// A right triangle with its right angle at the top-left corner of (x, y, 40, 30).
std::shared_ptr<ShapeLayer> triangle(const QString& n, double x, double y) {
    // The shape is lopsided in both directions, so a flip changes which points it contains while
    // its bounding box stays the same. That lets the mirror tests tell a flip from a move and from
    // no change.
    Path p;
    p.moveTo(float(x), float(y));
    p.lineTo(float(x + 40), float(y));
    p.lineTo(float(x), float(y + 30));
    p.close();
    auto s = std::make_shared<ShapeLayer>(p, PathStyle{FillStyle::fromColor(Qt::black), std::nullopt});
    s->layerName = n;
    return s;
}

}  // namespace

TEST_P(Alignment, MovesEachShapeOntoTheLineOfTheSelectionBoxAndUndoPutsItBack) {
    const AlignCase& c = GetParam();
    LayerList shapes = {shape("s0", 10, 10, 20, 20), shape("s1", 40, 50, 20, 30), shape("s2", 70, 100, 20, 40)};
    // The bounds are copied before aligning, because undo is checked against them after the layers
    // have moved.
    std::vector<QRectF> start;
    for (const LayerPtr& s : shapes) {
        provider().addLayer(s, false);
        start.push_back(*s->boundingBox());
    }
    select(shapes);

    EXPECT_TRUE(LayerAlignOperation().doAlignment(c.alignment));

    for (std::size_t i = 0; i < shapes.size(); ++i) expectBounds(shapes[i], c.expected[i]);
    // Three moved shapes must give one record, so that a single undo() puts all of them back.
    ASSERT_EQ(provider().undoStack.size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<AlignHistory>(provider().undoStack.back()));
    provider().undo();
    for (std::size_t i = 0; i < shapes.size(); ++i) expectBounds(shapes[i], start[i]);
}

INSTANTIATE_TEST_SUITE_P(Arrange, Alignment, ::testing::ValuesIn(alignCases()), alignName);

TEST_F(LayerBoardTest, AligningOneShapeAloneIsRefused) {
    auto s = shape("s", 10, 10);
    put({s});
    select({s});

    // A lone shape has nothing but its own box to align to. The call reports false, and neither a
    // record nor a movement may come of it.
    EXPECT_FALSE(LayerAlignOperation().doAlignment(NVLayerAlignment::right));
    EXPECT_TRUE(provider().undoStack.empty());
    expectBounds(s, {10, 10, 20, 20});
}

TEST_F(LayerBoardTest, AligningOneTextRunsAndRecordsWithoutMovingIt) {
    Path outline;
    outline.addRect(QRectF(50, 60, 80, 40));
    auto text = std::make_shared<TextLayer>(outline, PathStyle{FillStyle::fromColor(Qt::black), std::nullopt},
                                            QByteArray(), QStringLiteral("Aclonica"), 64, QStringLiteral("Hi"));
    text->layerName = QStringLiteral("text");
    put({text});
    select({text});
    const QRectF before = *text->boundingBox();

    // Unlike the lone shape above, a lone text is accepted: the call returns true and pushes a
    // record although the bounds stay equal. Callers therefore can't take true to mean that
    // something moved.
    EXPECT_TRUE(LayerAlignOperation().doAlignment(NVLayerAlignment::bottom));
    EXPECT_EQ(provider().undoStack.size(), 1u);
    expectBounds(text, before);
}

TEST_F(LayerBoardTest, AFolderIsAlignedAsOneBlock) {
    auto f0 = shape("f0", 100, 50), f1 = shape("f1", 130, 80);
    auto folder = container("folder", {f0, f1});
    folder->updateLayerAncestorId(folder->id);
    auto s = shape("s", 10, 10);
    put({folder, s});
    select({folder, s});

    // The selection's left edge is 10 and the folder's is 100, so both children shift by -90: f0
    // from 100 to 10 and f1 from 130 to 40. Aligning them one by one would put f1 at 10 as well
    // and lose the gap between them.
    ASSERT_TRUE(LayerAlignOperation().doAlignment(NVLayerAlignment::left));

    expectBounds(f0, {10, 50, 20, 20});
    expectBounds(f1, {40, 80, 20, 20});
    expectBounds(s, {10, 10, 20, 20});
}

TEST_F(LayerBoardTest, MirroringFlipsEachLayerInPlaceAndTwiceRestoresIt) {
    auto left = triangle("left", 10, 10), right = triangle("right", 100, 10);
    put({left, right});
    select({left, right});
    // Copies of the paths, since mirroring changes the path of the layer itself.
    const Path leftPath = left->path, rightPath = right->path;

    LayerMutatorOperation().doMirror(NVLayerMirror::horizontal);

    expectBounds(left, {10, 10, 40, 30});
    expectBounds(right, {100, 10, 40, 30});
    // The right angle moved from the left edge to the right edge of each box.
    EXPECT_TRUE(left->path.contains(48, 25));
    // At y = 25 the slanted edge crosses the middle of the box, x = 30. Before the flip the inside
    // lies left of it and afterwards right of it, so 48 is in and 12 is out. For the right
    // triangle the middle is 120, and 138 is in.
    EXPECT_FALSE(left->path.contains(12, 25));
    EXPECT_TRUE(right->path.contains(138, 25));
    ASSERT_EQ(provider().undoStack.size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<MirrorHistory>(provider().undoStack.back()));

    // The second flip must give back exactly the same path, with no tolerance, so rounding may not
    // build up over a pair of flips.
    LayerMutatorOperation().doMirror(NVLayerMirror::horizontal);
    EXPECT_EQ(left->path, leftPath);
    EXPECT_EQ(right->path, rightPath);

    // At x = 45 the triangle is just 3.75 high: it covers y from 10 to 13.75 before the flip and
    // from 36.25 to 40 after it. So 38 is inside and 12 is not.
    LayerMutatorOperation().doMirror(NVLayerMirror::vertical);
    expectBounds(left, {10, 10, 40, 30});
    EXPECT_TRUE(left->path.contains(45, 38));
    EXPECT_FALSE(left->path.contains(45, 12));
    // Undoes the vertical flip alone. The path equals the first one because the two horizontal
    // flips before it had already cancelled out.
    provider().undo();
    EXPECT_EQ(left->path, leftPath);
}

TEST_F(LayerBoardTest, MirroringAnEmptySelectionDoesNothing) {
    put({triangle("t", 10, 10)});
    // The triangle is on the board but was not selected, so there is nothing to flip and no record
    // may be pushed.
    LayerMutatorOperation().doMirror(NVLayerMirror::vertical);
    EXPECT_TRUE(provider().undoStack.empty());
}

TEST_F(LayerBoardTest, MirroringWhileEditingNodesFlipsTheAnchorPointsWithTheShape) {
    auto t = triangle("t", 100, 100);
    put({t});
    // The node editing session is set before the selection is made, so that selecting the triangle
    // puts the anchor point overlay at the end of the layer list, where the next lines fetch it.
    app->setSessionCategory(std::make_shared<LayerAnchorPointSession>());
    select({t});
    auto anchors = std::dynamic_pointer_cast<NVAnchorPointOverlayer>(provider().layers.back());
    ASSERT_TRUE(anchors);
    // The triangle has corners at (100, 100), (140, 100) and (100, 130), so the fourth corner of
    // its box, (140, 130), starts without a node. The flip swaps which of the two lower corners
    // has one.
    ASSERT_FALSE(anchors->hitTestLayer({100, 130}).empty());
    ASSERT_TRUE(anchors->hitTestLayer({140, 130}).empty());

    LayerMutatorOperation().doMirror(NVLayerMirror::horizontal);

    EXPECT_TRUE(t->path.contains(138, 115));
    EXPECT_FALSE(anchors->hitTestLayer({140, 130}).empty()) << "a node sits on the flipped corner";
    EXPECT_TRUE(anchors->hitTestLayer({100, 130}).empty());
    // This corner has a node before and after the flip: first the end of the slanted edge, then
    // the right angle.
    EXPECT_FALSE(anchors->hitTestLayer({140, 100}).empty());
}
