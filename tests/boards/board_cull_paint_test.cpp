// Shapes that miss the view are not rasterised, shapes keep the painter's form of their path
// between frames, and the grid background is painted again in bands when it moves: each must
// leave the same pixels as painting everything plainly.
#include <gtest/gtest.h>

#include "support/test_util.h"

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <functional>

#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/operation/layer_transform_operation.h"
#include "support/board_fixtures.h"

namespace {

constexpr int kCullW = 200, kCullH = 150;
// Margin of the reference picture: wide enough that nothing culled there can reach the view.
constexpr int kCullMargin = 300;

using PainterSetup = std::function<void(QPainter&)>;

// The layers painted into the view, and into a larger picture around it cut back to the view:
// in the larger one nothing near the view is culled, so the two must agree to the bit.
QImage cullPaintView(const std::vector<std::shared_ptr<ShapeLayer>>& shapes, const PainterSetup& setup,
                     const std::optional<LayerOutlineStyle>& style) {
    QImage img(kCullW, kCullH, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    setup(p);
    for (const auto& s : shapes) s->paint(p, QSizeF(kCullW, kCullH), style);
    return img;
}

QImage cullPaintAround(const std::vector<std::shared_ptr<ShapeLayer>>& shapes, const PainterSetup& setup,
                       const std::optional<LayerOutlineStyle>& style) {
    QImage big(kCullW + 2 * kCullMargin, kCullH + 2 * kCullMargin, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);
    {
        QPainter p(&big);
        p.translate(kCullMargin, kCullMargin);
        setup(p);
        for (const auto& s : shapes) s->paint(p, QSizeF(kCullW, kCullH), style);
    }
    return big.copy(kCullMargin, kCullMargin, kCullW, kCullH);
}

// A sharp wedge whose mitred outline reaches far past its points.
std::shared_ptr<ShapeLayer> cullWedge(double x, double y, double length, double width) {
    Path p;
    p.moveTo(float(x), float(y));
    p.lineTo(float(x + length), float(y + 1));
    p.lineTo(float(x), float(y + 2));
    p.close();
    PathStyle style{FillStyle::fromColor(QColor(200, 40, 40)), StrokeStyle::fromColor(QColor(20, 20, 140), width)};
    return std::make_shared<ShapeLayer>(p, style);
}

// Shapes inside, across and just outside every edge, some whose strokes or highlight reach in from
// outside, and some far away.
std::vector<std::shared_ptr<ShapeLayer>> cullShapes() {
    std::vector<std::shared_ptr<ShapeLayer>> out;
    out.push_back(fx::square(20, 20, 30, fx::fillStyle(0xFF2080FF)));
    out.push_back(fx::square(-15, 40, 20, fx::fillStyle(0xFF20A040)));     // across the left edge
    out.push_back(fx::square(190, 140, 30, fx::fillStyle(0xC0FF00FF)));    // across the bottom-right corner
    out.push_back(fx::square(-40.6, 60, 40, fx::fillStyle(0xFF000000)));   // a fraction short of the left edge
    out.push_back(fx::square(60, 150.4, 20, fx::fillStyle(0xFF000000)));   // a fraction past the bottom edge
    out.push_back(fx::square(500, 500, 20, fx::fillStyle(0xFF000000)));    // far away
    out.push_back(cullWedge(-60, 100, 50, 4));                             // its mitre spike reaches in
    out.push_back(cullWedge(260, 30, -50, 6));                             // from the right
    auto ring = fx::square(100, -25, 20, PathStyle{std::nullopt, StrokeStyle::fromColor(QColor(0, 0, 0), 12)});
    out.push_back(ring);                                                   // its stroke reaches in from above
    auto chosen = fx::square(205, 70, 10, fx::fillStyle(0xFF00FF00));
    chosen->layerHelper.selectedStroke = QPen(QColor(0, 120, 255), 14);
    out.push_back(chosen);                                                 // its highlight reaches in
    Path oval;
    oval.addOval(QRectF(-30, -30, 40, 40));
    out.push_back(std::make_shared<ShapeLayer>(oval, fx::fillStyle(0xFFFFAA00)));
    return out;
}

TEST(BoardCullPaintTest, ShapesOutsideTheViewAreSkippedWithoutChangingAPixel) {
    LayerOutlineStyle outline;
    outline.mode = PaintMode::outline;
    outline.width = 5;
    struct Case {
        const char* name;
        PainterSetup setup;
        std::optional<LayerOutlineStyle> style;
    };
    const std::vector<Case> cases = {
        {"plain", [](QPainter&) {}, std::nullopt},
        {"outline view", [](QPainter&) {}, outline},
        {"scaled up", [](QPainter& p) { p.scale(2, 2); }, std::nullopt},
        {"scaled down and moved", [](QPainter& p) { p.translate(40, 10); p.scale(0.5, 0.5); }, std::nullopt},
        {"turned a quarter", [](QPainter& p) { p.translate(kCullW, 0); p.rotate(90); }, std::nullopt},
        {"clipped", [](QPainter& p) { p.setClipRect(QRect(30, 20, 100, 90)); }, std::nullopt},
        {"clipped outline", [](QPainter& p) { p.setClipRect(QRect(0, 0, 120, 60)); }, outline},
    };
    const auto shapes = cullShapes();
    for (const Case& c : cases) {
        const QImage view = cullPaintView(shapes, c.setup, c.style);
        const QImage around = cullPaintAround(shapes, c.setup, c.style);
        EXPECT_EQ(testutil::maxChannelDifference(view, around), 0) << c.name;
    }
}

// A picture records every shape, wherever it lies: it is drawn elsewhere later (a drag snapshot).
TEST(BoardCullPaintTest, APictureRecordsShapesOutsideItsBounds) {
    auto far = fx::square(900, 900, 20, fx::fillStyle(0xFFFF0000));
    QPicture picture;
    {
        QPainter recorder(&picture);
        far->paint(recorder, QSizeF(kCullW, kCullH));
    }
    QImage img(kCullW, kCullH, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.translate(-890, -890);
    p.drawPicture(0, 0, picture);
    p.end();
    EXPECT_EQ(img.pixel(20, 20), 0xFFFF0000u);
}

// The kept painter's form of a path follows every change of the path, announced or not.
TEST(BoardCullPaintTest, TheKeptFormOfAPathFollowsEveryChange) {
    const auto star = [] {
        Path p;
        p.moveTo(100, 10);
        p.lineTo(130, 120);
        p.lineTo(40, 50);
        p.lineTo(160, 50);
        p.lineTo(70, 120);
        p.close();
        return p;
    };
    struct Case {
        const char* name;
        std::function<void(ShapeLayer&)> change;
    };
    const std::vector<Case> cases = {
        {"moved", [](ShapeLayer& s) { s.transform(Matrix4::translation(7.25, -3)); }},
        {"points moved behind its back", [](ShapeLayer& s) { s.path.transform(Matrix4::scaling(0.75, 1.1)); }},
        {"path replaced by one of as many points", [&](ShapeLayer& s) { s.path = star().transformed(Matrix4::translation(5, 5)); }},
        {"even-odd filling", [](ShapeLayer& s) { s.pathStyle.fill->fillType = PathFillType::EvenOdd; }},
        {"curves instead", [](ShapeLayer& s) { s.path.reset(); s.path.addOval(QRectF(30, 20, 90, 60)); }},
        {"emptied", [](ShapeLayer& s) { s.path.reset(); }},
    };
    for (const Case& c : cases) {
        auto shape = std::make_shared<ShapeLayer>(star(), PathStyle{FillStyle::fromColor(QColor(200, 100, 0)),
                                                                    StrokeStyle::fromColor(QColor(0, 0, 0), 3)});
        const auto paintOf = [](ShapeLayer& s) {
            QImage img(kCullW, kCullH, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            QPainter p(&img);
            s.paint(p, QSizeF(kCullW, kCullH));
            return img;
        };
        paintOf(*shape);  // keeps the form of the first path
        ASSERT_NE(shape->keptPainterPath(), nullptr) << c.name;
        c.change(*shape);
        const QImage changed = paintOf(*shape);
        ShapeLayer fresh(Paths::from(shape->path), shape->pathStyle.copyWith());
        EXPECT_EQ(testutil::maxChannelDifference(changed, paintOf(fresh)), 0) << c.name;
    }
}

// The grid background painted again in bands after a zoom equals its children painted plainly,
// and hands out the same paint numbers.
class BoardGridBandsTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        board = app->getTypeBoard<DesignBoard>();
        board->dispatchCommand = commands.sink();
        paint();
        LayerTransformOperation().canvasTransform(commands.zoomMatrices.at(0));
        paint();
        for (const LayerPtr& l : board->layerProvider->layers) {
            if (auto g = std::dynamic_pointer_cast<NvPaintingGridStyleLayer>(l)) grid = g;
        }
    }
    void paint() {
        QImage img(kSize.toSize(), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        board->paint(p, kSize);
    }
    // The grid's own paint against its children painted plainly: pixels, paint numbers, counter.
    void expectPaintedAsPlainly(const std::string& what) {
        QImage kept(kSize.toSize(), QImage::Format_ARGB32_Premultiplied);
        kept.fill(Qt::transparent);
        LayerData::paintCounter = 0;
        {
            QPainter p(&kept);
            grid->paint(p, kSize);
        }
        const std::int64_t keptCounter = LayerData::paintCounter;
        std::vector<std::int64_t> keptNumbers;
        for (const LayerPtr& child : grid->children) keptNumbers.push_back(child->paintIndex);

        QImage plain(kSize.toSize(), QImage::Format_ARGB32_Premultiplied);
        plain.fill(Qt::transparent);
        LayerData::paintCounter = 0;
        {
            QPainter p(&plain);
            for (const LayerPtr& child : grid->children) child->paint(p, kSize);
        }
        std::vector<std::int64_t> plainNumbers;
        for (const LayerPtr& child : grid->children) plainNumbers.push_back(child->paintIndex);
        EXPECT_EQ(testutil::maxChannelDifference(kept, plain), 0) << what;
        EXPECT_EQ(keptCounter, LayerData::paintCounter) << what;
        EXPECT_EQ(keptNumbers, plainNumbers) << what;
    }
    static constexpr QSizeF kSize{333, 251};
    DesignBoard* board = nullptr;
    bfx::CommandRecorder commands;
    std::shared_ptr<NvPaintingGridStyleLayer> grid;
};

TEST_F(BoardGridBandsTest, AMovedGridIsPaintedInBandsExactlyAsPlainly) {
    ASSERT_TRUE(grid);
    struct Case {
        const char* name;
        std::function<void()> move;
    };
    const std::vector<Case> cases = {
        {"zoom in", [] { LayerTransformOperation().canvasTransform(Matrix4::scaling(1.3, 1.3), QPointF(50, 40)); }},
        {"pan by a fraction", [] { LayerTransformOperation().translateCanvas(QPointF(-2.5, 0.75)); }},
        {"zoom out", [] { LayerTransformOperation().canvasTransform(Matrix4::scaling(0.7, 0.7), QPointF(0, 0)); }},
    };
    for (const Case& c : cases) {
        c.move();
        expectPaintedAsPlainly(c.name);
        EXPECT_TRUE(grid->lastPaintBanded()) << c.name;
    }
}

// A pan by whole pixels moves the kept raster and paints the uncovered strips only, with the lines
// that reach each strip cut short: the same pixels as painting every line.
TEST_F(BoardGridBandsTest, AGridPannedByWholePixelsPaintsItsStripsExactlyAsPlainly) {
    ASSERT_TRUE(grid);
    // Into the board (it does not pan past its top-left), with the ruler's origin half a tick
    // spacing past a tick: the steps keep it within 20 px of there. A pan past a tick lays the lines
    // out from the next tick, a few rounded a pixel the other way, and the raster is painted again.
    const GestureData& g = *grid->gestureData;
    LayerTransformOperation().translateCanvas(QPointF(-300, -300));
    const double t = g.rulerScreenStep;
    const auto toMiddle = [&](double o) { return std::round(t / 2 - LayerMixin::mod(o, t)); };
    LayerTransformOperation().translateCanvas(QPointF(toMiddle(g.rulerOrigin.x()), toMiddle(g.rulerOrigin.y())));
    ASSERT_GT(t, 42);
    paint();
    const std::vector<QPointF> steps = {{-5, 0}, {0, -7}, {-13, -4}, {6, 3}, {1, -1}, {9, 9}, {-12, 0}, {0, 15}};
    for (const QPointF& d : steps) {
        LayerTransformOperation().translateCanvas(d);
        const std::string name = std::to_string(d.x()) + "," + std::to_string(d.y());
        expectPaintedAsPlainly(name);
        EXPECT_TRUE(grid->lastPaintShifted()) << name;
    }
}

}  // namespace
