/*
 * Exercises shape, line and image layers on their own, then painting, including folders that hold
 * them. The early tests change a layer through its transform, colour, visibility or copy and read
 * back bounds, hits and styles; the later ones paint onto a white canvas and probe single pixels.
 * Paint numbers come from a static counter shared by all layers, so a test that checks them resets
 * it first. Drag tests follow a fixed order: paint the folder once to record its snapshot, switch
 * on fakePaint, then transform.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <limits>

#include "core/graphic/layer/feature/feature_layer.h"
#include "support/layer_fixtures.h"

using namespace fx;

TEST(ShapeLayerTest, TransformRefreshesPropertiesAndIgnoresNaN) {
    auto s = square(10, 20, 30);
    // The identity moves nothing, but it still fills in x, y, width, the origin bounds and the
    // snapshot from the path.
    s->transform(Matrix4::identity());
    EXPECT_EQ(*s->x, 10);
    EXPECT_EQ(*s->y, 20);
    EXPECT_EQ(*s->width, 30);
    EXPECT_EQ(s->originBounds, QRectF(10, 20, 30, 30));
    EXPECT_EQ(s->snapshot.getBounds(), QRectF(10, 20, 30, 30));

    s->transform(Matrix4::translation(5, 0));
    EXPECT_EQ(s->boundingBox(), QRectF(15, 20, 30, 30));
    EXPECT_EQ(s->originBounds, QRectF(10, 20, 30, 30));  // set by the first transform only
    EXPECT_TRUE(s->matrix.isIdentity());                 // the path carries the transform

    // A matrix holding NaN and a missing matrix are both ignored. Applied, the NaN would spread
    // into the points and the bounds could not be recovered.
    Matrix4 nan = Matrix4::translation(std::numeric_limits<double>::quiet_NaN(), 0);
    s->transform(nan);
    s->transform(std::nullopt);
    EXPECT_EQ(s->boundingBox(), QRectF(15, 20, 30, 30));
}

// A square is hit a little outside its bounds: 3 units beyond the edge counts, 5 does not. A line
// is hit 4 units to either side but not 6, and not 5 units past its end.
TEST(ShapeLayerTest, HitTests) {
    auto s = square(0, 0, 100);
    struct Case {
        QPointF p;
        bool hit;
    };
    const Case cases[] = {{{50, 50}, true}, {{103, 50}, true}, {{105, 50}, false}, {{-3, -3}, true}, {{-5, 50}, false}};
    for (const Case& c : cases) EXPECT_EQ(s->hitTest(c.p), c.hit) << c.p.x() << "," << c.p.y();

    auto l = line({0, 0}, {100, 0});
    const Case lineCases[] = {{{50, 4}, true}, {{50, -4}, true}, {{50, 6}, false}, {{105, 0}, false}, {{0, 0}, true}};
    for (const Case& c : lineCases) EXPECT_EQ(l->hitTest(c.p), c.hit) << c.p.x() << "," << c.p.y();

    s->setVisible(false);
    EXPECT_FALSE(s->hitTest({50, 50}));
    l->layerHelper.deleted = true;
    EXPECT_FALSE(l->hitTest({50, 0}));
}

TEST(ShapeLayerTest, MarqueeIntersection) {
    auto l = line({0, 0}, {100, 0});
    EXPECT_FALSE(l->intersect(rectPath(10, 2, 50, 20)));   // passes 2 units away
    EXPECT_TRUE(l->intersect(rectPath(10, -5, 50, 10)));   // crosses it
    EXPECT_FALSE(l->intersect(std::nullopt));

    // A plain two-point stroke is caught within 5 units of its line.
    Path open;
    open.moveTo(0, 0);
    open.lineTo(100, 0);
    // Same two points as the line above, but as a plain shape layer: the marquee starting 2 units
    // below misses the line and catches this one.
    ShapeLayer stroke(open, LayerMixin::blackStrokeStyle());
    EXPECT_TRUE(stroke.intersect(rectPath(10, 2, 50, 20)));
    EXPECT_FALSE(stroke.intersect(rectPath(10, 6, 50, 20)));

    // Closed shapes need a real overlap with their area.
    auto ring = square(0, 0, 100);
    // The marquee and the square share the 10 x 10 corner from 90 to 100. The next one starts 1
    // unit past the right edge and misses, so closed shapes get no tolerance.
    EXPECT_TRUE(ring->intersect(rectPath(90, 90, 50, 50)));
    EXPECT_FALSE(ring->intersect(rectPath(101, 0, 50, 50)));

    // A copy of a line is a plain shape: hit by its bounds.
    auto copy = l->copyWith();
    EXPECT_TRUE(isExactly<ShapeLayer>(copy));
    EXPECT_FALSE(l->hitTest({50, 6}));
    EXPECT_TRUE(copy->hitTest({50, 3}));
}

// Recolouring changes only the paints a shape already has. A fill is added to a stroked shape only
// when the second argument asks for it, and a shape with neither paint stays bare.
TEST(ShapeLayerTest, Recolouring) {
    auto s = std::make_shared<ShapeLayer>(rectPath(0, 0, 10, 10), strokeStyle(0xFF000000, 2));
    s->setPathStyleColor(QColor(Qt::red));
    EXPECT_FALSE(s->pathStyle.fill.has_value());
    EXPECT_EQ(s->pathStyle.stroke->toUiColor(), QColor(Qt::red));
    EXPECT_EQ(s->strokeColor, QColor(Qt::red));
    EXPECT_EQ(s->strokeWidth, 2);
    s->setPathStyleColor(QColor(Qt::red), true);
    ASSERT_TRUE(s->pathStyle.fill.has_value());
    EXPECT_EQ(s->pathStyle.fill->fillType, PathFillType::EvenOdd);
    EXPECT_EQ(s->pathStyle.fill->toUiColor(), QColor(Qt::red));
    // The style has its new fill, but the fillColor property is still unset: recolouring does not
    // refresh it here.
    EXPECT_FALSE(s->fillColor.has_value());

    auto bare = std::make_shared<ShapeLayer>(rectPath(0, 0, 10, 10), PathStyle{});
    bare->setPathStyleColor(QColor(Qt::red));
    EXPECT_EQ(bare->pathStyle, PathStyle{});

    auto filled = square(0, 0);
    // Setting a join does not create a stroke on a shape that has only a fill.
    filled->setStrokeJoin(Qt::RoundJoin);
    EXPECT_FALSE(filled->pathStyle.stroke.has_value());
    s->setStrokeJoin(Qt::RoundJoin);
    EXPECT_EQ(s->pathStyle.stroke->join, Qt::RoundJoin);
}

// By default a hidden layer has no bounds; passing false asks for them regardless of visibility. A
// deleted layer has none even then.
TEST(ShapeLayerTest, BoundsOfHiddenAndDeleted) {
    auto s = square(0, 0, 10);
    s->setVisible(false);
    EXPECT_FALSE(s->boundingBox().has_value());
    EXPECT_EQ(s->boundingBox(false), QRectF(0, 0, 10, 10));
    s->layerHelper.deleted = true;
    EXPECT_FALSE(s->boundingBox(false).has_value());
}

// A plain copy gets a new id and is its own ancestor; copyWith(true) keeps both ids. Neither
// moving nor recolouring the copy may reach the source.
TEST(ShapeLayerTest, CopyIsIndependent) {
    auto s = square(0, 0, 10);
    s->layerName = QStringLiteral("n");
    s->fillColor = QColor(Qt::red);
    auto c = std::static_pointer_cast<ShapeLayer>(s->copyWith());
    EXPECT_NE(c->id, s->id);
    EXPECT_EQ(c->ancestorId, c->id);
    EXPECT_EQ(c->layerName, s->layerName);
    EXPECT_EQ(c->fillColor, s->fillColor);
    c->transform(Matrix4::translation(5, 5));
    c->setPathStyleColor(QColor(Qt::blue));
    EXPECT_EQ(s->boundingBox(), QRectF(0, 0, 10, 10));
    EXPECT_EQ(s->pathStyle.fill->toUiColor(), QColor(Qt::red));
    auto kept = s->copyWith(true);
    EXPECT_EQ(kept->id, s->id);
    EXPECT_EQ(kept->ancestorId, s->ancestorId);
}

TEST(ImageLayerTest, BoundsSizeAndTransforms) {
    auto img = imageLayer(300, 200);
    EXPECT_EQ(img->boundingBox(), QRectF(0, 0, 300, 200));
    EXPECT_FALSE(img->width.has_value());

    QImage pic = solidImage(300, 200, 0xFF00FF00);
    // An explicit size wins over the pixel size: a 300 x 200 picture given 150 x 100 has bounds of
    // 150 x 100.
    ImageLayer sized(pic, QByteArray(), 150.0, 100.0);
    EXPECT_EQ(sized.boundingBox(), QRectF(0, 0, 150, 100));

    img->transform(Matrix4::translation(10, 20));
    // Later transforms multiply from the left. The corner (0, 0) moves to (10, 20) and scales to
    // (20, 40); (300, 200) goes to (310, 220) and then (620, 440), so the width is 600.
    img->transform(Matrix4::scaling(2, 2));
    EXPECT_EQ(img->boundingBox(), QRectF(QPointF(20, 40), QPointF(620, 440)));
    EXPECT_EQ(*img->width, 600);
    EXPECT_EQ(img->matrix, Matrix4::scaling(2, 2) * Matrix4::translation(10, 20));

    auto copy = std::static_pointer_cast<ImageLayer>(img->copyWith());
    // Equal cache keys and equal data pointers show that the copy shares the pixels and the
    // encoded bytes. The matrix is its own, so moving the copy leaves the source in place.
    EXPECT_EQ(copy->image.cacheKey(), img->image.cacheKey());
    EXPECT_EQ(copy->imageBytes.constData(), img->imageBytes.constData());
    copy->transform(Matrix4::translation(1000, 0));
    EXPECT_EQ(img->boundingBox(), QRectF(QPointF(20, 40), QPointF(620, 440)));

    img->setPathStyleColor(QColor(Qt::red));
    EXPECT_EQ(img->fillColor, QColor(Qt::red));
    EXPECT_EQ(img->strokeColor, QColor(Qt::red));
    EXPECT_TRUE(img->hasRasterData());

    img->setVisible(false);
    EXPECT_FALSE(img->hitTest(QPointF(100, 100)));
    EXPECT_FALSE(img->boundingBox().has_value());
    EXPECT_TRUE(img->boundingBox(false).has_value());
    // Visibility governs the hit test and the default bounds of an image, but not the marquee
    // test.
    EXPECT_TRUE(img->intersect(rectPath(0, 0, 100, 100)));
}

namespace {

QImage blankCanvas(int w = 100, int h = 100) {
    QImage canvas(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so the fill is required. Opaque white is what the
    // tests read as "nothing painted".
    canvas.fill(Qt::white);
    return canvas;
}

}  // namespace

TEST(LayerPaintTest, FillStrokeAndSelection) {
    auto filled = square(10, 10, 30, fillStyle(0xFFFF0000));
    auto stroked = std::make_shared<ShapeLayer>(rectPath(50, 10, 30, 30), strokeStyle(0xFF0000FF, 4));
    auto selected = square(10, 50, 30, fillStyle(0xFF00FF00));
    selected->setSelected(true, kDefaultHightLightStroke());
    auto hidden = square(50, 50, 30, fillStyle(0xFF000000));
    hidden->setVisible(false);

    QImage canvas = blankCanvas();
    // The counter is static and carries over from earlier tests. From 0 the three visible layers
    // get 1, 2 and 3, while the hidden one keeps -1.
    LayerData::paintCounter = 0;
    {
        // The inner scope ends the painter before the canvas is read.
        QPainter p(&canvas);
        for (auto& l : std::initializer_list<LayerPtr>{filled, stroked, selected, hidden}) l->paint(p, canvas.size());
    }
    EXPECT_EQ(canvas.pixel(25, 25), 0xFFFF0000u);  // inside the fill
    // The stroke is 4 wide and centred on x = 50, so it covers 48 to 52 and leaves the middle at x
    // = 65 empty.
    EXPECT_EQ(canvas.pixel(50, 25), 0xFF0000FFu);  // on the stroke's left edge
    EXPECT_EQ(canvas.pixel(65, 25), 0xFFFFFFFFu);  // a stroke-only shape is hollow
    EXPECT_EQ(canvas.pixel(25, 65), 0xFF00FF00u);  // inside the selected fill
    EXPECT_EQ(canvas.pixel(10, 65), 0xFF0DE3EEu);  // the highlight over its edge
    EXPECT_EQ(canvas.pixel(65, 65), 0xFFFFFFFFu);  // the hidden shape paints nothing
    EXPECT_EQ(filled->paintIndex, 1);
    EXPECT_EQ(stroked->paintIndex, 2);
    EXPECT_EQ(selected->paintIndex, 3);
    EXPECT_EQ(hidden->paintIndex, -1);
    EXPECT_EQ(filled->fillColor, QColor(Qt::red));  // refreshed by the paint
    EXPECT_EQ(stroked->strokeWidth, 4);
    // An even-odd fill leaves the path with the even-odd rule.
    EXPECT_EQ(filled->path.fillType(), PathFillType::EvenOdd);
}

TEST(LayerPaintTest, OutlineModeDrawsOnlyTheOutline) {
    auto selected = square(20, 20, 60, fillStyle(0xFFFF0000));
    selected->setSelected(true, kDefaultHightLightStroke());
    LayerOutlineStyle outline;
    outline.width = 1.0;
    outline.color = QColor(Qt::black);
    QImage canvas = blankCanvas();
    {
        QPainter p(&canvas);
        selected->paint(p, canvas.size(), outline);
    }
    EXPECT_EQ(canvas.pixel(50, 50), 0xFFFFFFFFu);  // no fill
    EXPECT_EQ(qRed(canvas.pixel(20, 50)), qGreen(canvas.pixel(20, 50)));  // grey/black, not the cyan highlight
    EXPECT_LT(qRed(canvas.pixel(20, 50)), 200);
    EXPECT_FALSE(selected->fillColor.has_value());  // not refreshed by an outline paint
}

TEST(LayerPaintTest, ImageIsPaintedThroughItsMatrix) {
    auto img = imageLayer(10, 10, 0xFF0000FF);
    img->transform(Matrix4::scaling(2, 2));
    // Scaled first, then moved, the 10 x 10 image covers x 30 to 50 and y 40 to 60. The probes sit
    // just inside and just outside two opposite corners.
    img->transform(Matrix4::translation(30, 40));
    auto folder = container({img, square(0, 0, 5, fillStyle(0xFFFF0000))});
    QImage canvas = blankCanvas();
    LayerOutlineStyle outline;  // images look the same in the contour view
    LayerData::paintCounter = 0;
    {
        QPainter p(&canvas);
        folder->paint(p, canvas.size(), outline);
    }
    EXPECT_EQ(canvas.pixel(31, 41), 0xFF0000FFu);
    EXPECT_EQ(canvas.pixel(49, 59), 0xFF0000FFu);
    EXPECT_EQ(canvas.pixel(51, 61), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.pixel(29, 39), 0xFFFFFFFFu);
    EXPECT_EQ(folder->paintIndex, 1);
    // The folder takes 1, the image 2 and the square 3; the second walk over the children then
    // gives the image 4.
    EXPECT_EQ(img->paintIndex, 4);  // numbered again by the snapshot recording
}

TEST(LayerPaintTest, SnapshotIsShiftedDuringADrag) {
    auto s = square(10, 10, 20, fillStyle(0xFFFF0000));
    auto folder = container({s});
    QImage first = blankCanvas();
    {
        QPainter p(&first);
        // This canvas is not inspected. The paint is needed because it records the snapshot that
        // the drag shifts.
        folder->paint(p, first.size());
    }
    folder->fakePaint = true;
    folder->transform(Matrix4::translation(40, 0));
    QImage dragged = blankCanvas();
    {
        QPainter p(&dragged);
        folder->paint(p, dragged.size());
    }
    EXPECT_EQ(s->boundingBox(), QRectF(10, 10, 20, 20));  // the child itself did not move
    EXPECT_EQ(dragged.pixel(20, 20), 0xFFFFFFFFu);
    // The square covered x 10 to 30 and now shows at 50 to 70, so (60, 20) is red and its old
    // place at (20, 20) is white.
    EXPECT_EQ(dragged.pixel(60, 20), 0xFFFF0000u);
}

TEST(LayerPaintTest, BareShapeShowsOnlyItsHighlightAndSizedImageKeepsPixelSize) {
    auto bare = std::make_shared<ShapeLayer>(rectPath(20, 20, 40, 40), PathStyle{});
    QImage canvas = blankCanvas();
    {
        QPainter p(&canvas);
        bare->paint(p, canvas.size());
    }
    EXPECT_EQ(canvas, blankCanvas());
    bare->setSelected(true, kDefaultHightLightStroke());
    {
        QPainter p(&canvas);
        bare->paint(p, canvas.size());
    }
    EXPECT_EQ(canvas.pixel(20, 40), 0xFF0DE3EEu);
    EXPECT_EQ(canvas.pixel(40, 40), 0xFFFFFFFFu);

    // An outline of 15 x 10 over a 30 x 20 picture: the picture is still painted at its pixel size.
    QImage pic = solidImage(30, 20, 0xFF0000FF);
    ImageLayer sized(pic, QByteArray(), 15.0, 10.0);
    QImage c2 = blankCanvas();
    {
        QPainter p(&c2);
        sized.paint(p, c2.size());
    }
    EXPECT_EQ(sized.boundingBox(), QRectF(0, 0, 15, 10));
    // The point (25, 15) is outside the 15 x 10 outline but inside the 30 x 20 picture, so it is
    // blue only if the picture is not shrunk to the outline.
    EXPECT_EQ(c2.pixel(25, 15), 0xFF0000FFu);
}

namespace {

// A layer that changes its parent's child list while the parent walks it.
class MeddlingLayer : public FeatureLayer {
public:
    explicit MeddlingLayer(FolderLayer* parent) : parent(parent) {}
    void paint(QPainter&, const QSizeF&, const std::optional<LayerOutlineStyle>&) override {
        parent->children.push_back(fx::square(0, 0));
    }
    // A raw pointer, because the parent holds this layer through a shared pointer and a shared one
    // back would form a cycle. The parent must outlive the paint call.
    FolderLayer* parent;
};

}  // namespace

TEST(LayerPaintTest, ChangingAChildListDuringAWalkFails) {
    auto folder = container({square(0, 0)});
    // The meddling layer is the last child, so the list grows from two to three at the final step
    // of the walk. The change has to be noticed even there.
    folder->addChild(std::make_shared<MeddlingLayer>(folder.get()));
    QImage canvas = blankCanvas();
    QPainter p(&canvas);
    EXPECT_THROW(folder->paint(p, canvas.size()), ConcurrentModificationError);
}

TEST(LayerPaintTest, DraggedFolderIsComposedFromItsSnapshot) {
    auto a = square(0, 0, 10), b = square(30, 0, 10);
    auto folder = container({a, b});
    QImage canvas = blankCanvas();
    {
        QPainter p(&canvas);
        folder->paint(p, canvas.size());
    }
    // The select tool's drag: snapshot mode, a move and a scale about the top-left, then release.
    folder->fakePaint = true;
    folder->transform(Matrix4::translation(10, 20));
    // The scale keeps the point (10, 20) fixed. The snapshot, 40 x 10 at the origin, moves to (10,
    // 20) and then doubles to 80 x 20, while the children stay where they were.
    folder->transform(LayerMixin::effectiveTransform(Matrix4::scaling(2, 2), QPointF(10, 20)));
    EXPECT_EQ(a->boundingBox(), QRectF(0, 0, 10, 10));
    EXPECT_EQ(folder->boundingBox(), QRectF(10, 20, 80, 20));
    // Snapshot mode is switched off before composing, since while it is on a folder's transform
    // moves only the snapshot.
    folder->fakePaint = false;
    LayerList selection{folder};
    LayerMixin::composeSnapshot(selection, std::nullopt);
    EXPECT_EQ(folder->boundingBox(), QRectF(10, 20, 80, 20));
    EXPECT_EQ(a->boundingBox(), QRectF(10, 20, 20, 20));
    // The drag has now reached the children: b's left edge goes from 30 to 40 with the move, and
    // to 10 + 2 * 30 = 70 with the scale.
    EXPECT_EQ(b->boundingBox(), QRectF(70, 20, 20, 20));
}
