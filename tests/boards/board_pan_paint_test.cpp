// Frames during pans and zooms: the kept pictures (design and grid background) are moved and only
// the uncovered strips painted; every frame must look like painting every layer directly.
#include <gtest/gtest.h>

#include "support/test_util.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <functional>
#include <string>
#include <typeinfo>

#include "support/board_fixtures.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/operation/layer_transform_operation.h"

namespace {

// All frames here have this size, so it decides which pans can reuse a picture: a step of -150
// across leaves 170 of the 320 columns, while -400 leaves none.
constexpr QSizeF kView(320, 240);

// Squares, circles and sharp triangles with wide mitred outlines (they reach far past their
// points), spread over more than the view so that pans bring new ones in; some in folders.
class BoardPanPaintTest : public AppFixture {
protected:
    // The command sink is in place before the first paint, and the recorded zoom is read only
    // after it: at(0) throws if nothing has been recorded by then.
    void SetUp() override {
        AppFixture::SetUp();
        board = app->getTypeBoard<DesignBoard>();
        board->dispatchCommand = commands.sink();
        paint();
        LayerTransformOperation().canvasTransform(commands.zoomMatrices.at(0));
        // The fixed seed gives the same shapes in each run, so a failing frame can be painted
        // again.
        QRandomGenerator rng(7);
        // The 100 shapes above the cache's minimum leave room for tests that hide or delete some:
        // the largest such loss is a folder of 40 and a few single shapes.
        for (int i = 0; i < BoardPaintCache::kMinLeaves + 100; ++i) {
            LayerPtr s = shape(rng, i);
            if (i % 5 == 0) {
                // The folder joins the board while still empty and is filled through the shared
                // pointer. Every fifth shape goes in, so i = 0 to 195 fills the first folder with
                // 40 and i = 200 starts the second.
                if (!folder || folder->children.size() == 40) {
                    folder = std::make_shared<FolderLayer>();
                    folders.push_back(folder);
                    board->layerProvider->addLayer(folder, false);
                }
                folder->addChild(s);
            } else {
                board->layerProvider->addLayer(s, false);
                // Only the shapes outside folders are listed, so an index here is not the loop's
                // i: shapes[3] was made at i = 4, but shapes[4] at i = 6, since i = 5 went into a
                // folder.
                shapes.push_back(std::static_pointer_cast<ShapeLayer>(s));
            }
        }
        // Away from the board's left and top edges, so that pans both ways stay pure moves.
        pan(QPointF(-600, -500));
        // Leaves a picture of the panned design behind; the first pan of a test is measured
        // against this frame.
        paint();
    }
    static LayerPtr shape(QRandomGenerator& rng, int i) {
        // Corners fall within 500 to 1400 across and 400 to 1200 down. After the fixture's pan by
        // (-600, -500) that is -100 to 800 and -100 to 700, so shapes lie beyond all four sides of
        // the view.
        const double x = 500 + rng.bounded(900.0), y = 400 + rng.bounded(800.0), s = 6 + rng.bounded(30.0);
        Path p;
        // Hues step by 37 degrees, which shares no factor with 360, so 360 shapes pass before one
        // repeats. Neighbours in the paint order differ clearly, and a wrong order or a missing
        // shape shows in the pixels.
        PathStyle style{FillStyle::fromColor(QColor::fromHsv((i * 37) % 360, 200, 220)), std::nullopt};
        switch (i % 3) {
        case 0: p.addRect(QRectF(x, y, s, s * 0.7)); break;
        case 1: p.addOval(QRectF(x, y, s, s)); break;
        default:
            // The two long edges start 5 apart and meet after s, so for s = 36 the tip is only
            // about 8 degrees wide. With the stroke of 5 the ink reaches well outside the path's
            // own box, which a test of what touches a strip has to allow for.
            p.moveTo(float(x), float(y));
            p.lineTo(float(x + s), float(y + 2));
            p.lineTo(float(x), float(y + 5));
            p.close();
            style.stroke = StrokeStyle::fromColor(QColor(20, 20, 120), 5);
        }
        return std::make_shared<ShapeLayer>(p, style);
    }
    void pan(QPointF d) { LayerTransformOperation().translateCanvas(d); }
    // The image is new and filled with opaque white on each call, so whatever a frame reuses can
    // only come from what the board itself keeps.
    QImage paint(const std::optional<LayerOutlineStyle>& style = std::nullopt) {
        QImage img(kView.toSize(), QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor(0xFF, 0xFF, 0xFF));
        QPainter p(&img);
        board->paint(p, kView, style);
        return img;
    }
    // Every layer painted straight onto the same background; the clip keeps every kept raster out.
    QImage direct(const std::optional<LayerOutlineStyle>& style = std::nullopt) {
        QImage img(kView.toSize(), QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor(0xFF, 0xFF, 0xFF));
        QPainter p(&img);
        p.setClipRect(QRect(QPoint(0, 0), kView.toSize()));
        // Feature layers are painted without the outline style even when one is given. Painting
        // also writes paint numbers and raises the global counter, so a test that compares these
        // must read the board's values before calling this.
        for (const LayerPtr& l : board->layerProvider->layers)
            l->paint(p, kView, isFeature(l) ? std::nullopt : style);
        return img;
    }
    static bool isFeature(const LayerPtr& l) { return dynamic_cast<const FeatureLayer*>(l.get()) != nullptr; }
    // Defined further down, because it compares Bookkeeping values and that type comes after the
    // class.
    void expectDragPaintsOnThreadsAsDirectly(const LayerList& dragged);

    DesignBoard* board = nullptr;
    bfx::CommandRecorder commands;
    std::shared_ptr<FolderLayer> folder;
    // Kept in the order of creation. Tests index up to folders[2], which exists only once the
    // fixture's loop has reached i = 400, so kMinLeaves has to stay above 300.
    std::vector<std::shared_ptr<FolderLayer>> folders;
    std::vector<std::shared_ptr<ShapeLayer>> shapes;
};

TEST_F(BoardPanPaintTest, EveryFrameOfWholePixelPansMovesThePictureAndLooksPaintedDirectly) {
    // The steps uncover a strip at one side, at top or bottom, or at two sides at once, in both
    // directions. The large ones still overlap the old frame: 90 down keeps 150 of the 240 rows.
    const std::vector<QPointF> steps = {{-5, 0}, {0, -7}, {-13, -4}, {6, 3}, {1, -1}, {-150, 0}, {0, 90}};
    for (const QPointF& d : steps) {
        pan(d);
        const QImage img = paint();
        EXPECT_TRUE(board->lastPaintShifted()) << d.x() << "," << d.y();
        // Two levels per channel are allowed because blending a kept picture onto the background
        // can round soft edges differently from painting each layer there.
        EXPECT_LE(testutil::maxChannelDifference(img, direct()), 2) << d.x() << "," << d.y();
    }
    // Each frame builds on the picture the one before left, so a small error at the seams would
    // add up over the 30 moves. ASSERT stops at the first bad frame, as the later ones would only
    // repeat its fault.
    for (int frame = 0; frame < 30; ++frame) {
        pan(QPointF(-4, -3));
        const QImage img = paint();
        ASSERT_TRUE(board->lastPaintShifted()) << frame;
        ASSERT_LE(testutil::maxChannelDifference(img, direct()), 2) << "frame " << frame;
    }
    paint();
    EXPECT_TRUE(board->lastPaintFromCache()) << "an unchanged frame after the pan takes the picture as it is";
}

TEST_F(BoardPanPaintTest, FractionsZoomsAndPansLargerThanTheViewArePaintedAgain) {
    struct Case {
        const char* name;
        std::function<void()> move;
        bool shifted;
    };
    // The cases run in this order on one board, and each is judged against the picture left by the
    // one before. The first two pans add up to -3 across, a whole number, yet the second is still
    // a fraction away from the picture painted at -2.5 and so cannot be a move.
    const std::vector<Case> cases = {
        {"half a pixel", [&] { pan(QPointF(-2.5, 0)); }, false},
        {"another fraction", [&] { pan(QPointF(-0.5, -1)); }, false},
        {"whole pixels after the fractions", [&] { pan(QPointF(-3, 0)); }, true},
        {"zoom in", [&] { LayerTransformOperation().canvasTransform(Matrix4::scaling(1.25, 1.25), QPointF(100, 80)); }, false},
        {"pan after the zoom", [&] { pan(QPointF(-9, -2)); }, true},
        {"zoom out", [&] { LayerTransformOperation().canvasTransform(Matrix4::scaling(0.8, 0.8), QPointF(0, 0)); }, false},
        {"more than the view", [&] { pan(QPointF(-400, 0)); }, false},
    };
    for (const Case& c : cases) {
        c.move();
        const QImage img = paint();
        EXPECT_EQ(board->lastPaintShifted(), c.shifted) << c.name;
        EXPECT_LE(testutil::maxChannelDifference(img, direct()), 2) << c.name;
    }
}

TEST_F(BoardPanPaintTest, AChangeDuringAPanPaintsEverythingAgain) {
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // Each case touches a different layer, so earlier changes do not blur later ones. The deleted
    // shape stays in the vector, which shares ownership, so the indices keep their meaning.
    const std::vector<Case> cases = {
        {"recoloured", [&] { shapes[3]->setPathStyleColor(QColor(255, 0, 0)); }},
        {"one moved further", [&] { shapes[4]->transform(Matrix4::translation(20, 0)); }},
        {"hidden", [&] { shapes[5]->setVisible(false); }},
        {"hidden folder", [&] { folders[0]->setVisible(false); }},
        {"deleted", [&] { board->layerProvider->removeLayerById(shapes[6]->id); }},
        {"added", [&] { board->layerProvider->addLayer(fx::square(100, 100, 30), false); }},
        {"member of a folder moved", [&] { folders[1]->children[2]->transform(Matrix4::translation(0, 15)); }},
    };
    for (const Case& c : cases) {
        // A pan by whole pixels alone would move the picture, so a full repaint in this frame must
        // come from the change made with it.
        pan(QPointF(-3, -2));
        c.change();
        const QImage img = paint();
        EXPECT_FALSE(board->lastPaintShifted()) << c.name;
        EXPECT_FALSE(board->lastPaintFromCache()) << c.name;
        EXPECT_TRUE(board->lastPaintThreaded()) << c.name << ": the new picture is painted in bands";
        EXPECT_LE(testutil::maxChannelDifference(img, direct()), 2) << c.name;
        // A second pan with no change checks that the picture painted after the change is a sound
        // base for moving, with nothing of the old state in it.
        pan(QPointF(-3, -2));
        EXPECT_LE(testutil::maxChannelDifference(paint(), direct()), 2) << c.name << ", next frame";
    }
}

TEST_F(BoardPanPaintTest, OutlineViewPansLikeTheFullView) {
    LayerOutlineStyle outline;
    outline.mode = PaintMode::outline;
    outline.width = 3;
    // The fixture painted in the full view. Without this frame the first pan would also be a
    // change of style and would paint a new picture instead of moving one.
    paint(outline);
    for (const QPointF& d : {QPointF(-6, -2), QPointF(4, 5)}) {
        pan(d);
        const QImage img = paint(outline);
        EXPECT_TRUE(board->lastPaintShifted());
        EXPECT_LE(testutil::maxChannelDifference(img, direct(outline)), 2);
    }
}

// What a frame leaves besides pixels: every design layer's paint number and box, the folders'
// snapshot boxes, the counter. (The feature layers keep pictures of their own, with their own
// bookkeeping.)
struct Bookkeeping {
    std::vector<std::int64_t> numbers;
    // Eight values for each layer, its own box and then its snapshot's, with unset ones kept as
    // empty. They are compared exactly, without a tolerance.
    std::vector<std::optional<double>> boxes;
    std::int64_t counter = 0;
    bool operator==(const Bookkeeping&) const = default;
};

Bookkeeping bookkeepingOf(const LayerList& layers) {
    Bookkeeping b;
    // Parents come before their children, so two records match only if the tree has the same
    // order. The values are copied, so a record stays as it was when a later paint overwrites the
    // layers.
    std::function<void(const LayerData&)> visit = [&](const LayerData& l) {
        b.numbers.push_back(l.paintIndex);
        for (const auto& v : {l.x, l.y, l.width, l.height, l.snapshot.x, l.snapshot.y, l.snapshot.width, l.snapshot.height})
            b.boxes.push_back(v);
        for (const LayerPtr& c : l.children) visit(*c);
    };
    for (const LayerPtr& l : layers) {
        if (!dynamic_cast<const FeatureLayer*>(l.get())) visit(*l);
    }
    b.counter = LayerData::paintCounter;
    return b;
}

TEST_F(BoardPanPaintTest, ZoomsAndFractionalPansPaintOnThreadsAndLeaveWhatADirectPaintLeaves) {
    // A selection stroke, a hidden shape and a hidden folder are included because the bands must
    // treat them, and number the layers around them, just as the straight paint does.
    shapes[3]->layerHelper.selectedStroke = QPen(QColor(0, 120, 255), 3);
    shapes[8]->layerHelper.visible = false;
    folders[1]->layerHelper.visible = false;
    LayerOutlineStyle outline;
    outline.mode = PaintMode::outline;
    outline.width = 2;
    struct Case {
        const char* name;
        std::function<void()> move;
    };
    // No case is a whole-pixel move that keeps part of the view, so each has to be painted again.
    // The zooms cancel out (1.25 * 0.8 = 1), so the outline round starts at the same scale as the
    // full one.
    const std::vector<Case> cases = {
        {"zoom in", [&] { LayerTransformOperation().canvasTransform(Matrix4::scaling(1.25, 1.25), QPointF(100, 80)); }},
        {"fractional pan", [&] { pan(QPointF(-2.5, 0.75)); }},
        {"zoom out", [&] { LayerTransformOperation().canvasTransform(Matrix4::scaling(0.8, 0.8), QPointF(160, 120)); }},
        {"pan larger than the view", [&] { pan(QPointF(-400, 10)); }},
    };
    // In the first round the style is that of the fixture's paint, and the new picture is due to
    // the stroke and the hidden layers set above; in the second the style itself changes.
    for (const std::optional<LayerOutlineStyle>& style : {std::optional<LayerOutlineStyle>(), std::optional(outline)}) {
        const char* view = style ? "outline" : "full";
        // A changed style paints a new picture, in bands too.
        const QImage fresh = paint(style);
        EXPECT_TRUE(board->lastPaintThreaded()) << view;
        // Must be read before the direct paint below, which writes its own numbers and boxes into
        // the same layers.
        const Bookkeeping freshBooks = bookkeepingOf(board->layerProvider->layers);
        LayerData::paintCounter = 0;
        EXPECT_LE(testutil::maxChannelDifference(fresh, direct(style)), 2) << view;
        EXPECT_TRUE(freshBooks == bookkeepingOf(board->layerProvider->layers)) << view;
        for (const Case& c : cases) {
            c.move();
            const QImage img = paint(style);
            EXPECT_TRUE(board->lastPaintThreaded()) << view << ", " << c.name;
            const Bookkeeping threaded = bookkeepingOf(board->layerProvider->layers);
            LayerData::paintCounter = 0;  // as the board's paint starts
            const QImage straight = direct(style);
            EXPECT_LE(testutil::maxChannelDifference(img, straight), 2) << view << ", " << c.name;
            EXPECT_TRUE(threaded == bookkeepingOf(board->layerProvider->layers)) << view << ", " << c.name;
        }
    }
}

// Drags `dragged` (selected and painted as a drag) a few frames, then drops it: every frame painted
// in bands, looking like a direct paint and leaving its bookkeeping.
void BoardPanPaintTest::expectDragPaintsOnThreadsAsDirectly(const LayerList& dragged) {
    for (const LayerPtr& l : dragged) board->selectProvider->addLayer(l);
    board->setFakePaint(true);
    for (int frame = 0; frame < 4; ++frame) {
        // Only the dragged layers move while the canvas stands still. The steps are fractional:
        // the four frames end at (14, -5), passing through offsets such as (3.5, -1.25) and (10.5,
        // -3.75).
        for (const LayerPtr& l : dragged) l->transform(Matrix4::translation(3.5, -1.25));
        const QImage img = paint();
        EXPECT_TRUE(board->lastPaintThreaded()) << frame;
        EXPECT_FALSE(board->lastPaintFromCache()) << frame;
        const Bookkeeping threaded = bookkeepingOf(board->layerProvider->layers);
        LayerData::paintCounter = 0;
        EXPECT_LE(testutil::maxChannelDifference(img, direct()), 2) << frame;
        EXPECT_TRUE(threaded == bookkeepingOf(board->layerProvider->layers)) << frame;
    }
    // Nothing moves between the last drag frame and the drop, yet the drop may not reuse an older
    // picture, since none shows the dragged layers at rest in their new place.
    board->setFakePaint(false);
    // The drop paints a new picture, in bands.
    const QImage dropped = paint();
    EXPECT_TRUE(board->lastPaintThreaded());
    EXPECT_FALSE(board->lastPaintFromCache());
    const Bookkeeping droppedBooks = bookkeepingOf(board->layerProvider->layers);
    LayerData::paintCounter = 0;
    EXPECT_LE(testutil::maxChannelDifference(dropped, direct()), 2);
    EXPECT_TRUE(droppedBooks == bookkeepingOf(board->layerProvider->layers));
}

TEST_F(BoardPanPaintTest, DragFramesOfShapesPaintOnThreadsAndLeaveWhatADirectPaintLeaves) {
    LayerList dragged;
    // Every seventh shape is taken, so dragged and resting layers alternate in the paint order and
    // the bands must keep them correctly stacked.
    for (std::size_t i = 0; i < shapes.size(); i += 7) dragged.push_back(shapes[i]);
    expectDragPaintsOnThreadsAsDirectly(dragged);
}

TEST_F(BoardPanPaintTest, DragFramesOfAGroupPaintOnThreadsAndLeaveWhatADirectPaintLeaves) {
    // A group of shapes and a folder, among the design's other layers.
    auto group = std::make_shared<GroupLayer>();
    QRandomGenerator rng(11);
    for (int i = 0; i < 60; ++i) group->addChild(shape(rng, i));
    auto inner = std::make_shared<FolderLayer>();
    for (int i = 0; i < 10; ++i) inner->addChild(shape(rng, i));
    group->addChild(inner);
    board->layerProvider->addLayer(group, false);
    // Takes the new group into the board's picture first, so the drag frames are tested for the
    // drag and not for the added layer.
    paint();
    expectDragPaintsOnThreadsAsDirectly({group});
}

// What a move leaves in a layer and its children: geometry, boxes, snapshot boxes, matrices.
void expectSameMove(const LayerData& moved, const LayerData& alone, const std::string& where) {
    // ASSERT leaves this call at once, which keeps the static_cast below from being applied to a
    // layer of another type.
    ASSERT_EQ(typeid(moved), typeid(alone)) << where;
    if (auto s = dynamic_cast<const ShapeLayer*>(&moved)) {
        EXPECT_TRUE(s->path == static_cast<const ShapeLayer&>(alone).path) << where;
    }
    const auto fields = [](const LayerData& l) {
        return std::vector<std::optional<double>>{l.x, l.y, l.width, l.height, l.angle, l.snapshot.x, l.snapshot.y,
                                                  l.snapshot.width, l.snapshot.height, l.snapshot.angle};
    };
    // Exact equality is intended: moving on several threads must do the same arithmetic as moving
    // alone, not merely come close.
    EXPECT_EQ(fields(moved), fields(alone)) << where;
    EXPECT_EQ(moved.originBounds, alone.originBounds) << where;
    EXPECT_EQ(moved.matrix, alone.matrix) << where;
    EXPECT_EQ(moved.appliedMatrices.size(), alone.appliedMatrices.size()) << where;
    EXPECT_EQ(moved.snapshot.path.has_value(), alone.snapshot.path.has_value()) << where;
    if (moved.snapshot.path && alone.snapshot.path) { EXPECT_TRUE(*moved.snapshot.path == *alone.snapshot.path) << where; }
    // The loop below indexes both lists by the same i, so differing lengths must end the call
    // here. In its messages "12/3" means the fourth child of layer 12.
    ASSERT_EQ(moved.children.size(), alone.children.size()) << where;
    for (std::size_t i = 0; i < moved.children.size(); ++i)
        expectSameMove(*moved.children[i], *alone.children[i], where + "/" + std::to_string(i));
}

// A copy of the layer with all that a move changes.
LayerPtr moveStateCopy(const LayerData& l) {
    LayerPtr c = l.copyWith(true);
    // Writes the state over the copy's, layer by layer. It pairs children by index and so relies
    // on the copy having the same tree. It is a std::function because the lambda calls itself.
    std::function<void(const LayerData&, LayerData&)> same = [&](const LayerData& from, LayerData& to) {
        to.x = from.x;
        to.y = from.y;
        to.width = from.width;
        to.height = from.height;
        to.angle = from.angle;
        to.snapshot = from.snapshot;
        to.originBounds = from.originBounds;
        to.matrix = from.matrix;
        to.appliedMatrices = from.appliedMatrices;
        // Has to match too, because it decides what a move touches: a folder painted as its
        // snapshot leaves its children where they are.
        to.fakePaint = from.fakePaint;
        for (std::size_t i = 0; i < from.children.size(); ++i) same(*from.children[i], *to.children[i]);
    };
    same(l, *c);
    return c;
}

// Pans and zooms move the design's layers on several threads: each must end as moving it alone does.
TEST_F(BoardPanPaintTest, LayersMovedOnThreadsEndAsLayersMovedOneByOne) {
    folders[2]->fakePaint = true;  // a folder dragged as its snapshot moves only the snapshot
    auto group = std::make_shared<GroupLayer>();
    group->addChild(fx::square(700, 600, 20));
    group->addChild(fx::square(730, 610, 25));
    board->layerProvider->addLayer(group, false);
    // The two lists run in parallel: copies[i] is taken from design[i] before any step, so both
    // start from the same state.
    LayerList design, copies;
    for (const LayerPtr& l : board->layerProvider->layers) {
        if (isFeature(l)) continue;
        design.push_back(l);
        copies.push_back(moveStateCopy(*l));
    }
    // Only top-level layers count here, a folder with its 40 shapes being one. The check keeps the
    // test from passing on a design with too little to share out.
    ASSERT_GE(design.size(), 256u);
    struct Step {
        Matrix4 matrix;
        std::optional<QPointF> focal;
    };
    const std::vector<Step> steps = {{Matrix4::scaling(1.25, 1.25), QPointF(100, 80)},
                                     {Matrix4::translation(-2.5, 0.75), std::nullopt},
                                     {Matrix4::scaling(0.8, 0.8), QPointF(160, 120)},
                                     {Matrix4::rotationZ(0.3), QPointF(10, 20)}};
    for (const Step& step : steps) {
        LayerTransformOperation().canvasTransform(step.matrix, step.focal);
        // The copies get the matrix and the focal point joined into one matrix and are moved one
        // after another on this thread, which makes them the reference.
        const Matrix4 m = LayerMixin::effectiveTransform(step.matrix, step.focal);
        for (const LayerPtr& c : copies) c->transform(m);
    }
    // Compared once after all the steps, since an error in one of them carries through to the
    // final state.
    for (std::size_t i = 0; i < design.size(); ++i) expectSameMove(*design[i], *copies[i], std::to_string(i));
    folders[2]->fakePaint = false;
}

// Every pan and zoom frame transforms every folder: its record of matrices must not grow without end.
TEST_F(BoardPanPaintTest, AFolderKeepsABoundedRecordOfTheMatricesOfALongPan) {
    // Across, 250 steps each way cancel out; down, 167 steps of 0.25 and 333 of -0.5 make -124.75.
    // All these values are exact in binary, so the exact comparison of the product below is not
    // disturbed by rounding.
    for (int frame = 0; frame < 500; ++frame) pan(QPointF(frame % 2 ? 1.5 : -1.5, frame % 3 ? -0.5 : 0.25));
    for (const LayerPtr& l : board->layerProvider->layers) EXPECT_LE(l->appliedMatrices.size(), 64u);
    // An empty record would multiply to the identity and say nothing about how old entries were
    // folded.
    ASSERT_FALSE(folders[0]->appliedMatrices.empty());
    // The oldest were folded together: the record still multiplies to the whole move.
    Matrix4 product;
    for (const Matrix4& m : folders[0]->appliedMatrices) product = product * m;
    EXPECT_TRUE(product == folders[0]->matrix);
}

// A folder the pan frames did not paint must still show its drag snapshot where its shapes are.
TEST_F(BoardPanPaintTest, FolderSnapshotsFollowThePan) {
    // A compact folder in the middle of the view, which no uncovered strip reaches.
    auto compact = std::make_shared<FolderLayer>();
    compact->addChild(fx::square(140, 100, 20, fx::fillStyle(0xFF000000)));
    compact->addChild(fx::square(165, 110, 15, fx::fillStyle(0xFFFF00FF)));
    board->layerProvider->addLayer(compact, false);
    folders.push_back(compact);
    // The picture must already hold the new folder, or the first pan would paint everything again
    // and not be a move.
    paint();
    for (int i = 0; i < 5; ++i) {
        pan(QPointF(-2, -1));
        paint();
        // Required for the test to mean anything: a frame painted in full would paint the folder
        // too and could refresh its snapshot.
        ASSERT_TRUE(board->lastPaintShifted());
    }
    for (const auto& f : folders) f->fakePaint = true;
    const QImage fromSnapshots = paint();
    // Must be undone before the direct paint, which would otherwise show the same snapshots and
    // compare them with themselves.
    for (const auto& f : folders) f->fakePaint = false;
    EXPECT_LE(testutil::maxChannelDifference(fromSnapshots, direct()), 2);
}

// Only the grid background and the board layer: the background raster follows the pan.
TEST_F(BoardPanPaintTest, TheGridBackgroundFollowsPansAndZooms) {
    board->layerProvider->removeWhere([](const LayerPtr& l) { return !isFeature(l); });
    paint();
    // Whole steps, a half pixel and a large one that keeps only 70 of the 320 columns. Just the
    // look is checked here, not whether a frame was moved or painted again.
    const std::vector<QPointF> steps = {{-1, 0}, {-7, -3}, {5, 9}, {-0.5, 0}, {-33, -71}, {-250, 0}};
    for (const QPointF& d : steps) {
        pan(d);
        EXPECT_LE(testutil::maxChannelDifference(paint(), direct()), 2) << d.x() << "," << d.y();
    }
    LayerTransformOperation().canvasTransform(Matrix4::scaling(1.5, 1.5), QPointF(30, 40));
    EXPECT_LE(testutil::maxChannelDifference(paint(), direct()), 2) << "zoom";
    // The raster made at the new scale must now serve as the base for a move, so a leftover from
    // before the zoom would show here.
    pan(QPointF(-3, -3));
    EXPECT_LE(testutil::maxChannelDifference(paint(), direct()), 2) << "pan after the zoom";
}

}  // namespace
