// Basic shapes from their SVG templates and the start of a line.
#include "core/graphic/common/nv_shape.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/utils/svg_parse.h"
#include "core/graphic/operation/layer_shape_operation.h"
#include "drawing_fixture.h"
#include "support/layer_fixtures.h"

using namespace dfx;

namespace {

// Runs the layer-insertion calls for basic shapes, templates and lines on the fixture's board,
// then checks the layers they leave and the undo stack. The parameterized cases run once for each
// entry of the shape list, while the plain cases cover colours, an already shown frame and the
// start of a line. Layers are found through the provider's list, whose back is the top of the
// board. Results are read straight after each call, so the insertions have to finish without an
// event loop.
class ShapeOperationTest : public DrawingTest, public ::testing::WithParamInterface<NVShape> {
protected:
    LayerPtr topDesignLayer() {
        // Goes from back to front because later layers lie on top, and passes over feature layers
        // such as the selection frame. Null means that the board holds no design layer.
        for (auto it = provider().layers.rbegin(); it != provider().layers.rend(); ++it)
            if (!dynamic_cast<const FeatureLayer*>(it->get())) return *it;
        return nullptr;
    }
};

// Every shape of the layer below, at any depth.
void shapesOf(const LayerPtr& l, std::vector<std::shared_ptr<ShapeLayer>>& out) {
    // A shape is collected before its children, so the output follows the order of the tree. The
    // transparency test needs this when it takes index 0 for the first path. The layer passed in
    // must not be null.
    if (auto s = std::dynamic_pointer_cast<ShapeLayer>(l)) out.push_back(s);
    for (const LayerPtr& c : l->children) shapesOf(c, out);
}

std::vector<NVShape> templates() {
    using enum NVShape;
    // NVShape::line is absent: generateLineShapeLayer makes lines and has its own test below.
    return {hexagon, rect, circle, star, heart, arch, banner1, banner2, diamond, oval, triangle, rectangle, semicircle};
}

}  // namespace

TEST_P(ShapeOperationTest, BasicShapeIsAddedTopLevelForPlacementWithOneRecord) {
    QFuture<bool> done = LayerShapeOperation().insertBasicShapeLayer(GetParam());
    // Checked before result(), which would block on a future that has not finished.
    ASSERT_TRUE(done.isFinished());
    EXPECT_TRUE(done.result());
    const LayerPtr layer = topDesignLayer();
    ASSERT_TRUE(layer);
    // A top-level layer names itself as ancestor, and its direct children name it too.
    EXPECT_EQ(layer->ancestorId, layer->id);
    for (const LayerPtr& c : layer->children) EXPECT_EQ(c->ancestorId, layer->id);
    EXPECT_TRUE(layer->layerHelper.needsPlacement);
    EXPECT_TRUE(layer->boundingBox());
    ASSERT_EQ(provider().undoStack.size(), 1u);
    provider().undo();
    // The local pointer keeps the layer alive after the undo, so it can still be looked for.
    EXPECT_FALSE(onBoard(layer));
}

TEST_P(ShapeOperationTest, TemplateShapeIsAddedOnTopWithoutPlacementAndWithOneRecord) {
    QFuture<LayerPtr> done = LayerShapeOperation().insertTemplateShapeLayer(GetParam());
    ASSERT_TRUE(done.isFinished());
    const LayerPtr layer = done.result();
    ASSERT_TRUE(layer);
    // The layer must be the very last entry here; the basic-shape test looks past feature layers
    // instead.
    EXPECT_EQ(provider().layers.back(), layer);
    EXPECT_EQ(layer->ancestorId, layer->id);
    EXPECT_FALSE(layer->layerHelper.needsPlacement);
    EXPECT_EQ(provider().undoStack.size(), 1u);
}

// The text left after the first eight characters becomes the case name, which GoogleTest needs to
// be unique, non-empty and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Shapes, ShapeOperationTest, ::testing::ValuesIn(templates()),
                         [](const auto& info) { return ShapeExt::toString(info.param).mid(8).toStdString(); });

TEST_F(DrawingTest, ABasicShapeWhoseFirstPathHasNoFillComesInTransparent) {
    // The oval template is filled black; the banner's first path only strokes.
    ASSERT_TRUE(LayerShapeOperation().insertBasicShapeLayer(NVShape::oval).isFinished());
    std::vector<std::shared_ptr<ShapeLayer>> filled;
    shapesOf(provider().layers.back(), filled);
    // Without this, an empty list would let the loop below pass without checking a shape.
    ASSERT_FALSE(filled.empty());
    for (const auto& s : filled) {
        ASSERT_TRUE(s->pathStyle.fill);
        EXPECT_EQ(s->pathStyle.fill->toUiColor(), QColor(Qt::black));
    }


    // No template of the application lacks a fill; a parsed one stands for it.
    const SvgParseResponse parsed =
        SvgParse()
            .parseToTree(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                                        "<path d=\"M0 0 L50 0 L50 50 Z\" fill=\"none\" stroke=\"#ff0000\"/>"
                                        "<path d=\"M60 0 L90 0 L90 50 Z\" fill=\"#00ff00\" stroke=\"#0000ff\"/></svg>"))
            .result();
    ASSERT_TRUE(parsed.root);
    ASSERT_EQ(parsed.root->children.size(), 2u);
    // Taken before the call, so the test can tell that the tree's own first child comes back and
    // not a copy.
    const LayerPtr first = parsed.root->children.front();
    const LayerPtr layer = LayerShapeOperation::basicShapeFromTree(*parsed.root);
    EXPECT_EQ(layer, first);
    EXPECT_TRUE(layer->layerHelper.needsPlacement);
    std::vector<std::shared_ptr<ShapeLayer>> shapes;
    // Collected from the root, so the second path is checked as well although only the first is
    // returned.
    shapesOf(parsed.root, shapes);
    ASSERT_EQ(shapes.size(), 2u);
    // The missing fill stays missing; it is not replaced by a transparent one.
    EXPECT_FALSE(shapes[0]->pathStyle.fill);
    for (const auto& s : shapes) {
        ASSERT_TRUE(s->pathStyle.stroke);
        EXPECT_EQ(s->pathStyle.stroke->toUiColor().alpha(), 0);
        // This reaches the second path, whose opaque green fill must also drop to alpha 0.
        if (s->pathStyle.fill) { EXPECT_EQ(s->pathStyle.fill->toUiColor().alpha(), 0); }
    }
}

TEST_F(DrawingTest, ATemplateInsertionTakesAShownFrameOffFirst) {
    auto square = fx::square(100, 100, 40);
    provider().addLayer(square, false);
    firstPaint(*board);
    selector().replaceAllLayers({square});
    board->redrawOverLayer(selector().selected);
    // Makes sure that a frame really is on top before the insertion; otherwise its absence
    // afterwards would prove nothing.
    ASSERT_TRUE(dynamic_cast<NVToolsOverlayer*>(provider().layers.back().get()));

    const LayerPtr layer = LayerShapeOperation().insertTemplateShapeLayer(NVShape::star).result();

    EXPECT_EQ(provider().layers.back(), layer);
    EXPECT_EQ(countOnBoard<NVToolsOverlayer>(), 0);
    // The square was added without a record, so the single entry belongs to the star.
    EXPECT_EQ(provider().undoStack.size(), 1u);
}

TEST_F(DrawingTest, ANewLineIsOneLongHorizontalBlackAndOneWide) {
    const auto line = LayerShapeOperation().generateLineShapeLayer(QPointF(30, 40));
    ASSERT_TRUE(line);
    EXPECT_TRUE(onBoard(line));
    const std::vector<PathSegment> segments = line->path.segments();
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].points[0], (PathPoint{30, 40}));
    EXPECT_EQ(segments[1].verb, PathVerb::Line);
    // The start is the given point and the end lies one unit to the right: x goes from 30 to 31, y
    // stays 40.
    EXPECT_EQ(segments[1].points[1], (PathPoint{31, 40}));
    EXPECT_EQ(line->pathStyle, LayerMixin::blackStrokeStyle());
    ASSERT_EQ(provider().undoStack.size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<CreateHistory>(provider().undoStack.back())->layer, line);
}
