/*
 * Drives a design board through the application fixture and checks what it paints, which layers it
 * holds, what it posts, and how it answers selections, imports and typed sizes. The board paints
 * into an off-screen image, and its commands land in a recorder instead of being carried out;
 * several tests also record the bus events. The zoom asked for by the first paint therefore takes
 * effect once a test applies the recorded matrix itself, which tests relying on zoom 0.75 do
 * before checking sizes. Expected lengths rest on a work area 10808 units wide that spans 150
 * inches.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <map>

#include "support/board_fixtures.h"
#include "core/graphic/history/delete_history.h"
#include "core/event/layer_operation_event.h"
#include "core/graphic/layer/text_layer.h"

using fx::square;

namespace {

// Each test starts with a board that has not been painted, so the first call of paint is also the
// one that adds the grid and posts the zoom.
class DesignBoardTest : public AppFixture {
protected:
    void SetUp() override {
        // The base must run first, because the board is fetched from the application on the next
        // line.
        AppFixture::SetUp();
        board = app->getTypeBoard<DesignBoard>();
        // Commands are kept and not executed, so a posted zoom leaves the board unchanged until a
        // test applies it.
        board->dispatchCommand = commands.sink();
    }
    // Paints the board into a fresh grey image of that size.
    QImage paint(int w, int h) {
        QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
        // The grey marks pixels that nothing has painted; the grid test compares its background
        // against this colour.
        img.fill(QColor(0x80, 0x80, 0x80));
        QPainter p(&img);
        board->paint(p, QSizeF(w, h));
        // The painter is ended before the image is returned, so no active painter still refers to
        // it.
        p.end();
        return img;
    }
    // The first paint with its zoom command applied, as the dispatcher would.
    void firstPaintAndZoom(int w = 1200, int h = 800) {
        paint(w, h);
        // Exactly one zoom may have been posted, so this helper suits a board that was not painted
        // before. A failing ASSERT returns from this helper, not from the test that called it.
        ASSERT_EQ(commands.zoomMatrices.size(), 1u);
        bfx::applyView(*board, commands.zoomMatrices[0]);
    }
    // Alpha is forced to 255, so comparisons look at the colour alone and expected values can be
    // written as 0xFFrrggbb.
    static QRgb at(const QImage& img, int x, int y) { return img.pixel(x, y) | 0xFF000000u; }

    DesignBoard* board = nullptr;
    bfx::CommandRecorder commands;
};

// The paint rectangle is still unset here because it is taken from the size handed to paint.
TEST_F(DesignBoardTest, AFreshBoardHasOnlyItsBoardLayerAndZoomOne) {
    EXPECT_EQ(board->layerProvider->layers, LayerList({board->boardLayer}));
    EXPECT_EQ(board->layerProvider->boardLayer, board->boardLayer);
    EXPECT_EQ(board->workAreaBounds(), QRectF(0, 0, 10808, 10808));
    EXPECT_FALSE(board->paintRect);
    EXPECT_FALSE(board->cutMatLayout);
    EXPECT_TRUE(board->ratioLocked);
    EXPECT_EQ(board->gestureData, board->gestureProvider->gestureData);
}

// Paints twice: the first pass adds the grid and posts its commands and event, the second must do
// none of that again. unitPt follows the zoom, from 10808 / 150 = 72.05 at zoom 1 to 54.04 at
// 0.75, while firstUnitPt keeps the first value.
TEST_F(DesignBoardTest, FirstPaintAddsTheGridAndAsksOnceForTheZoomAndTheGridLines) {
    bfx::BusRecorder bus;
    paint(1200, 800);
    EXPECT_DOUBLE_EQ(board->unitPt, 10808.0 / 150);
    EXPECT_EQ(board->firstUnitPt, 10808.0 / 150);
    EXPECT_EQ(board->paintRect, QRectF(0, 0, 1200, 800));
    ASSERT_EQ(board->layerProvider->layers.size(), 2u);
    EXPECT_EQ(board->layerProvider->layers[0], board->boardLayer);
    // The grid sits directly above the board layer, which puts it below shapes appended later.
    EXPECT_TRUE(std::dynamic_pointer_cast<NvPaintingGridStyleLayer>(board->layerProvider->layers[1]));
    EXPECT_EQ(commands.count<ZoomInOutCanvasEvent>(), 1);
    EXPECT_EQ(commands.count<CreateLayerUpdateGridLayerEvent>(), 1);
    ASSERT_EQ(commands.types.size(), 2u);
    EXPECT_EQ(*commands.types[0], typeid(ZoomInOutCanvasEvent)) << "the zoom comes first";
    const Matrix4& zoom = commands.zoomMatrices[0];
    EXPECT_DOUBLE_EQ(zoom.at(0, 0), 0.75);
    EXPECT_DOUBLE_EQ(zoom.at(1, 1), 0.75);
    EXPECT_EQ(bus.count<InitCanvaseSpaceDirtyEvent>(), 1);
    EXPECT_TRUE(board->initialZoomDone);

    // Without this step the board would stay at zoom 1 and unitPt would still be 72.05 after the
    // second paint.
    bfx::applyView(*board, zoom);
    paint(1200, 800);
    EXPECT_EQ(commands.types.size(), 2u) << "the second paint posts nothing";
    EXPECT_EQ(board->layerProvider->layers.size(), 2u);
    EXPECT_DOUBLE_EQ(board->unitPt, 10808.0 * 0.75 / 150);
    EXPECT_DOUBLE_EQ(*board->firstUnitPt, 10808.0 / 150);
    EXPECT_EQ(bus.count<InitCanvaseSpaceDirtyEvent>(), 1);
}

// In millimetres the 150 inches become 150 * 25.4 = 3810 units, so one unit is about 2.84 wide.
// The zoom command is not applied here, so the factor is 1.
TEST_F(DesignBoardTest, UnitPtFollowsTheDisplayUnit) {
    center().sizeUnit = SizeUnit::mm;
    paint(200, 100);
    EXPECT_DOUBLE_EQ(board->unitPt, 10808.0 / 3810);
}

// Painting places a layer flagged needsPlacement and clears the flag, so later paints leave it
// alone. The offset is measured with the unit of zoom 1: left is 5 * 72.05 = 360.27, although
// unitPt has shrunk to 54.04 by then.
TEST_F(DesignBoardTest, PlacedLayersLandAtTheStandardOffsetAndOthersStayWhereTheyAre) {
    firstPaintAndZoom();
    const double u = 10808.0 / 150;
    // The two squares span 100 by 50, so the width is the larger side and grows threefold to 300.
    auto folder = fx::container({square(0, 0, 40), square(60, 10, 40)});
    folder->layerHelper.needsPlacement = true;
    auto still = square(900, 500, 30);
    board->layerProvider->addLayer(folder);
    board->layerProvider->addLayer(still);
    paint(1200, 800);
    const QRectF b = *folder->boundingBox();
    EXPECT_NEAR(b.left(), 5 * u, 1e-3);
    EXPECT_NEAR(b.top(), 2 * u, 1e-3);
    // 400 units of the 8106-wide view for the larger side, at zoom 0.75.
    EXPECT_NEAR(b.width(), 300, 1e-3);
    EXPECT_FALSE(folder->layerHelper.needsPlacement);
    EXPECT_EQ(still->boundingBox(), QRectF(900, 500, 30, 30));

    // Called directly, fitLayout places a layer even though its needsPlacement flag was not set.
    board->fitLayout(still);
    EXPECT_NEAR(still->boundingBox()->left(), 5 * u, 1e-3);
}

// The red square ends up at about (360, 144) to (660, 444) and the blue one stays at (800, 500) to
// (860, 560), so the sample points and the grid rows below can be chosen clear of both.
TEST_F(DesignBoardTest, PaintsTheGridAndThePlacedLayers) {
    firstPaintAndZoom();
    auto red = square(0, 0, 100, fx::fillStyle(0xFFFF0000));
    red->layerHelper.needsPlacement = true;
    auto blue = square(800, 500, 60, fx::fillStyle(0xFF0000FF));
    board->layerProvider->addLayer(red);
    board->layerProvider->addLayer(blue);
    const QImage img = paint(1200, 800);

    // Placed: (5, 2) inches at zoom 1 units, 300 wide.
    const QRectF r = *red->boundingBox();
    EXPECT_EQ(at(img, int(r.center().x()), int(r.center().y())), 0xFFFF0000u);
    EXPECT_EQ(at(img, 830, 530), 0xFF0000FFu);
    // Three pixels outside the edge leaves room for rounding and a softened border.
    EXPECT_NE(at(img, int(r.left()) - 3, int(r.center().y())), 0xFFFF0000u) << "nothing red left of the placed square";
    EXPECT_NE(at(img, int(r.center().x()), int(r.bottom()) + 3), 0xFFFF0000u);

    // The grid: below the shapes the background is one colour crossed by evenly spaced vertical
    // lines that run on from row to row.
    const int y = 760;
    // The most frequent colour of the row counts as the background, since gaps are wider than
    // lines. The test thus depends on no particular canvas colour.
    std::map<QRgb, int> counts;
    for (int x = 0; x < 1200; ++x) ++counts[at(img, x, y)];
    const QRgb background =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    EXPECT_NE(background, 0xFF808080u) << "the canvas is painted over";
    std::vector<int> lines;
    // Records the left edge of a line, so one that is several pixels wide is listed once. It
    // starts at 1 because it looks at the pixel before.
    for (int x = 1; x < 1200; ++x) {
        if (at(img, x, y) != background && at(img, x - 1, y) == background) lines.push_back(x);
    }
    // Three lines give two gaps, the fewest that can be compared with each other.
    ASSERT_GE(lines.size(), 3u) << "grid lines cross the row";
    // Row 720 is below both shapes too, so an equal colour there means that the line runs on
    // vertically.
    for (int x : lines) EXPECT_EQ(at(img, x, y - 40), at(img, x, y)) << "a vertical line at x " << x;
    const int spacing = lines[1] - lines[0];
    // Lines fall on whole pixels, so gaps may differ slightly from the first one.
    for (std::size_t i = 2; i < lines.size(); ++i) EXPECT_NEAR(lines[i] - lines[i - 1], spacing, 1.5);
}

// The hidden layer stands between the two visible ones and uses up no number: b comes directly
// after a, and hidden keeps -1.
TEST_F(DesignBoardTest, PaintNumbersTheLayersInPaintOrderFromOne) {
    auto a = square(0, 0), hidden = square(0, 0), b = square(0, 0);
    hidden->setVisible(false);
    for (auto& l : {a, hidden, b}) board->layerProvider->addLayer(l);
    paint(100, 100);
    const std::int64_t first = a->paintIndex;
    paint(100, 100);
    EXPECT_GT(a->paintIndex, 0);
    EXPECT_EQ(a->paintIndex, first) << "every paint numbers from the start again";
    EXPECT_EQ(b->paintIndex, a->paintIndex + 1);
    EXPECT_EQ(hidden->paintIndex, -1);
}

TEST_F(DesignBoardTest, RedrawAroundTwoLayersPutsOneFrameOnTopInMultipleMode) {
    auto a = square(0, 0), b = square(100, 100);
    board->layerProvider->addLayer(a);
    board->layerProvider->addLayer(b);
    // An old frame that the redraw has to replace; if it stayed, the count below would be 2.
    board->layerProvider->addLayer(bfx::frame(QRectF(0, 0, 5, 5)));
    bfx::BusRecorder bus;
    board->redrawOverLayer({a, b});
    int frames = 0;
    for (const LayerPtr& l : board->layerProvider->layers) frames += bool(std::dynamic_pointer_cast<NVToolsOverlayer>(l));
    EXPECT_EQ(frames, 1);
    auto frame = std::dynamic_pointer_cast<NVToolsOverlayer>(board->layerProvider->layers.back());
    ASSERT_TRUE(frame);
    EXPECT_EQ(board->selectProvider->overlay, frame);
    // The union of two squares with side 10 at (0, 0) and (100, 100).
    EXPECT_EQ(frame->targetBounds, QRectF(0, 0, 110, 110));
    EXPECT_EQ(board->selectProvider->mode, SelectorMode::multiple);
    EXPECT_EQ(bus.count<LayerPropertyDirtyEvent>(), 1);
    EXPECT_EQ(bus.count<ChangeTextAttributesEvent>(), 1);
    ASSERT_EQ(bus.count<LayerTreeDirtyEvent>(), 1);
    EXPECT_EQ(bus.of<LayerTreeDirtyEvent>()[0]->type, LayerTreeOperation::clearCaches);
    EXPECT_EQ(bus.count<CanvasDirtyEvent>(), 1);
    EXPECT_EQ(typeid(*bus.all().back()), typeid(CanvasDirtyEvent)) << "the repaint comes last";
    // The two records are the creations of a and b.
    EXPECT_EQ(board->layerProvider->undoStack.size(), 2u) << "frames get no record";
}

TEST_F(DesignBoardTest, RedrawWithNothingClearsOverlaysSelectionAndTarget) {
    auto a = square(0, 0), b = square(30, 0);
    board->layerProvider->addLayer(a);
    board->layerProvider->addLayer(b);
    board->selectProvider->mode = SelectorMode::multiple;
    board->selectProvider->target = SelectorTarget::path;
    board->selectProvider->addLayer(a);
    board->selectProvider->addLayer(b);
    board->redrawOverLayer({a, b});
    // Added after the redraw, so overlays of two kinds are present when the empty redraw runs.
    board->layerProvider->addLayer(std::make_shared<NVMultipleOverLayer>(fx::rectPath(0, 0, 5, 5), PathStyle()));
    bfx::BusRecorder bus;
    board->redrawOverLayer({});
    for (const LayerPtr& l : board->layerProvider->layers) EXPECT_FALSE(bfx::isOverlay(l));
    EXPECT_FALSE(board->selectProvider->isSelected());
    EXPECT_FALSE(a->layerHelper.selected || b->layerHelper.selected);
    EXPECT_EQ(board->selectProvider->mode, SelectorMode::single);
    EXPECT_EQ(board->selectProvider->target, SelectorTarget::folder);
    EXPECT_EQ(bus.count<LayerSubToolDirtyEvent>(), 1);
    ASSERT_EQ(bus.count<LayerTreeDirtyEvent>(), 1);
    EXPECT_EQ(bus.of<LayerTreeDirtyEvent>()[0]->type, LayerTreeOperation::update);
    EXPECT_EQ(bus.count<CanvasDirtyEvent>(), 1);
}

TEST_F(DesignBoardTest, RedrawWithEmptyBoundsMakesNoFrameButStillNotifies) {
    auto a = square(0, 0);
    board->layerProvider->addLayer(a);
    board->selectProvider->mode = SelectorMode::multiple;
    bfx::BusRecorder bus;
    // The explicit rectangle takes the place of the layer's own 10 by 10 bounds. With nothing to
    // frame, the mode falls back from multiple to single.
    board->redrawOverLayer({a}, QRectF(0, 0, 0, 0));
    for (const LayerPtr& l : board->layerProvider->layers) EXPECT_FALSE(bfx::isOverlay(l));
    EXPECT_EQ(board->selectProvider->mode, SelectorMode::single);
    EXPECT_EQ(bus.count<LayerPropertyDirtyEvent>(), 1);
    EXPECT_EQ(bus.count<CanvasDirtyEvent>(), 1);
}

// While the anchor point session is active, a redraw creates a node overlay instead of a frame. It
// is reused as long as the shape stays the same, replaced for another shape, and gives way to a
// frame under the select tool.
TEST_F(DesignBoardTest, NodeEditingKeepsTheOverlayOfTheSameShape) {
    auto s = square(0, 0), other = square(50, 0);
    board->layerProvider->addLayer(s);
    board->layerProvider->addLayer(other);
    use<LayerAnchorPointSession>();
    board->redrawOverLayer({s});
    auto anchor = std::dynamic_pointer_cast<NVAnchorPointOverlayer>(board->selectProvider->overlay);
    ASSERT_TRUE(anchor);
    EXPECT_EQ(anchor->ancestorId, s->id);
    EXPECT_EQ(board->layerProvider->layers.back(), anchor);

    board->redrawOverLayer({s});
    EXPECT_EQ(board->selectProvider->overlay, anchor) << "the same shape keeps its overlay";
    EXPECT_EQ(board->layerProvider->layers.back(), anchor);
    // Handing in the overlay itself counts as its own shape and must not build a new one.
    board->redrawOverLayer({anchor});
    EXPECT_EQ(board->selectProvider->overlay, anchor);

    board->redrawOverLayer({other});
    auto next = std::dynamic_pointer_cast<NVAnchorPointOverlayer>(board->selectProvider->overlay);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->shape, other);

    use<SelectToolSession>();
    board->redrawOverLayer({other});
    EXPECT_TRUE(std::dynamic_pointer_cast<NVToolsOverlayer>(board->selectProvider->overlay));
}

TEST_F(DesignBoardTest, AnchorOverlayLeavesWithARecordOnlyWhenAsked) {
    auto s = square(0, 0);
    board->layerProvider->addLayer(s, false);
    use<LayerAnchorPointSession>();
    board->redrawOverLayer({s});
    // The third argument asks for the record. The shape was added without history, so the deletion
    // of the overlay is the sole entry on the undo stack.
    board->redrawOverLayer({}, std::nullopt, true);
    ASSERT_EQ(board->layerProvider->undoStack.size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<DeleteHistory>(board->layerProvider->undoStack[0]));
}

TEST_F(DesignBoardTest, FakePaintMarksSelectedLayersExceptImagesAndTexts) {
    auto s = square(0, 0);
    auto image = std::make_shared<ImageLayer>(fx::solidImage(2, 2, 0xFF000000), QByteArray());
    auto text = std::make_shared<TextLayer>(fx::rectPath(0, 0, 5, 5), fx::fillStyle(0xFF000000), QByteArray(),
                                            QStringLiteral("Abel"), 64.0, QStringLiteral("A"));
    board->selectProvider->mode = SelectorMode::multiple;
    board->selectProvider->addLayer(s);
    board->selectProvider->addLayer(image);
    board->selectProvider->addLayer(text);
    board->setFakePaint(true);
    EXPECT_EQ(s->fakePaint, true);
    // An unset value passes as well as false: images and texts just must not be marked.
    EXPECT_FALSE(image->fakePaint.value_or(false));
    EXPECT_FALSE(text->fakePaint.value_or(false));
    board->setFakePaint(false);
    EXPECT_EQ(s->fakePaint, false);
}

// 25.4 mm is one inch, which is 10808 * 0.75 / 150 = 54.04 view units at this zoom; 50.8 mm gives
// twice that. An angle is not a length and yields 0.
TEST_F(DesignBoardTest, TypedSizesBecomeViewUnitsAtTheCurrentZoom) {
    center().sizeUnit = SizeUnit::mm;
    firstPaintAndZoom();
    EXPECT_NEAR(board->getLayerCurrentSizeForInputNumber(NVLayerProperty::width, 25.4), 10808 * 0.75 / 150, 1e-9);
    EXPECT_NEAR(board->getLayerCurrentSizeForInputNumber(NVLayerProperty::y, 50.8), 2 * 10808 * 0.75 / 150, 1e-9);
    EXPECT_EQ(board->getLayerCurrentSizeForInputNumber(NVLayerProperty::angle, 25.4), 0);
}

TEST_F(DesignBoardTest, AnSvgImportOnTheCurrentBoardIsScaledByItsZoom) {
    firstPaintAndZoom();
    QFuture<void> f = board->layerProvider->addLayerFromSvgString(R"(<svg><rect x="100" y="100" width="100" height="40"/></svg>)");
    ASSERT_TRUE(testutil::waitUntil([&] { return f.isFinished(); }));
    const LayerPtr root = board->layerProvider->layers.back();
    // Document coordinates times 0.75: 100 becomes 75 and the height of 40 becomes 30. The import
    // keeps its position and is not moved to the standard offset.
    EXPECT_EQ(root->boundingBox(), QRectF(75, 75, 75, 30));
    EXPECT_EQ(board->layerProvider->getLayers(), LayerList({root}));
    board->layerProvider->undo();
    EXPECT_FALSE(board->layerProvider->isNotEmpty());
    board->layerProvider->redo();
    EXPECT_EQ(board->layerProvider->getLayers(), LayerList({root}));
}

}  // namespace
