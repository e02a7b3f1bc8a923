// The board furniture: board square, grid background, page grid, overlay base and the common rules
// of every feature layer (no hits, no SVG, no recolouring, copies of their own class).
#include <gtest/gtest.h>

#include "core/graphic/layer/feature/nv_cut_pad_material_layer.h"
#include "core/graphic/layer/feature/nv_overlayer.h"
#include "core/graphic/layer/feature/nv_painting_board_layer.h"
#include "core/graphic/layer/feature/nv_painting_grid_show_layer.h"
#include "core/graphic/layer/feature/nv_painting_grid_style_layer.h"
#include "core/graphic/layer/feature/nv_print_mark_layer.h"
#include "core/graphic/layer/feature/nv_print_pre_mark_layer.h"
#include "import_fixtures.h"
#include "localization/string_ext.h"

using namespace importtest;

namespace {

std::shared_ptr<GestureData> gesture(QPointF origin, double tick) {
    auto g = std::make_shared<GestureData>();
    g->rulerOrigin = origin;
    g->rulerScreenStep = tick;
    return g;
}

std::shared_ptr<FolderLayer> marksFolder() {
    auto f = std::make_shared<FolderLayer>();
    Path p;
    p.addRect(QRectF(31.2, 31.2, 531.8, 680.3));
    f->addChild(std::make_shared<ShapeLayer>(p, PathStyle{FillStyle::fromColor(Qt::black), std::nullopt}));
    return f;
}

// Positions of the lines of a grid path: the x of vertical lines or the y of horizontal ones.
std::vector<double> linePositions(const Path& path, bool vertical) {
    std::vector<double> out;
    for (const PathSegment& s : path.segments())
        if (s.verb == PathVerb::Move) out.push_back(vertical ? s.points[0].x : s.points[0].y);
    return out;
}

}  // namespace

TEST(FeatureLayerTest, EveryFeatureLayerStaysOutOfHitsSvgAndColour) {
    auto mat = std::make_shared<NVCutPadMaterialLayer>(QByteArray(), nullptr);
    mat->unitSpan = 20;
    mat->build(QSizeF(290, 290), QSizeF(290, 290));
    const std::vector<LayerPtr> layers = {
        std::make_shared<FeatureLayer>(),
        std::make_shared<NvPaintingBoardLayer>(),
        std::make_shared<NvPaintingGridStyleLayer>(nullptr, gesture({0, 0}, 100)),
        std::make_shared<NvPaintingGridShowLayer>(gesture({0, 0}, 100), QSizeF(300, 200)),
        std::make_shared<NVOverlayer>(QRectF(0, 0, 50, 50)),
        std::make_shared<NVCutPadLayer>(),
        mat,
        std::make_shared<NVPrintMarkLayer>(marksFolder()),
        std::make_shared<NVPrintPreMarkLayer>(Qt::white, marksFolder()),
    };
    QImage img(400, 400, QImage::Format_ARGB32);
    for (const LayerPtr& l : layers) {
        SCOPED_TRACE(typeid(*l).name());
        QPainter p(&img);
        l->paint(p, QSizeF(400, 400));
        p.end();
        // Inside every drawing, and still never hit.
        for (QPointF pt : {QPointF(1, 1), QPointF(40, 40), QPointF(100, 150)}) EXPECT_FALSE(l->hitTest(pt));
        EXPECT_FALSE(l->toSvgString().has_value());
        EXPECT_FALSE(l->toSvgString(LayerSvgOptions{true, 4}).has_value());
        const std::optional<QRectF> before = l->boundingBox();
        std::vector<QColor> colours;
        for (const LayerPtr& c : l->children)
            if (auto* s = dynamic_cast<ShapeLayer*>(c.get())) colours.push_back(s->pathStyle.fill ? s->pathStyle.fill->toUiColor() : QColor());
        l->setPathStyleColor(Qt::red, true);
        std::size_t i = 0;
        for (const LayerPtr& c : l->children)
            if (auto* s = dynamic_cast<ShapeLayer*>(c.get())) {
                EXPECT_EQ(s->pathStyle.fill ? s->pathStyle.fill->toUiColor() : QColor(), colours[i++]);
            }
        EXPECT_EQ(l->boundingBox(), before);
    }
    // Design folders leave them out of their SVG.
    auto folder = std::make_shared<FolderLayer>();
    for (const LayerPtr& l : layers) folder->addChild(l);
    EXPECT_EQ(folder->toSvgString(), QString());
}

TEST(FeatureLayerTest, NamesAndPlainCopies) {
    EXPECT_EQ(NvPaintingGridStyleLayer(nullptr, gesture({0, 0}, 100)).toString(), "grid background layer");
    const QString mat = StringExt::localString("CUTTING_MAT");
    EXPECT_EQ(NVCutPadLayer().toString(), mat);
    EXPECT_EQ(NVPrintMarkLayer(marksFolder()).toString(), mat);
    EXPECT_EQ(NVPrintPreMarkLayer().toString(), mat);
    EXPECT_EQ(NvPaintingGridShowLayer(gesture({0, 0}, 100), QSizeF(10, 10)).toString(), mat);

    // The board square has no copy of its own: a plain feature layer with a new id.
    NvPaintingBoardLayer board;
    const LayerPtr plain = board.copyWith(true);
    EXPECT_EQ(typeid(*plain), typeid(FeatureLayer));
    EXPECT_NE(plain->id, board.id);
    EXPECT_FALSE(plain->originBounds);

    // The others copy their class, their children (as copies) and, on request, their id.
    NvPaintingGridStyleLayer grid(nullptr, gesture({0, 0}, 100));
    QImage img(50, 50, QImage::Format_ARGB32);
    QPainter p(&img);
    grid.paint(p, QSizeF(50, 50));
    p.end();
    for (bool keep : {false, true}) {
        const LayerPtr c = grid.copyWith(keep);
        ASSERT_EQ(typeid(*c), typeid(NvPaintingGridStyleLayer));
        EXPECT_EQ(c->id == grid.id, keep);
        ASSERT_EQ(c->children.size(), 2u);
        EXPECT_NE(c->children[0], grid.children[0]);
        EXPECT_EQ(c->children[0]->boundingBox(), grid.children[0]->boundingBox());
        EXPECT_EQ(static_cast<NvPaintingGridStyleLayer&>(*c).gestureData, grid.gestureData);
    }
    NVPrintPreMarkLayer pre(Qt::white, marksFolder(), QRectF(0, 0, 100, 200));
    const LayerPtr pc = pre.copyWith(true);
    ASSERT_EQ(typeid(*pc), typeid(NVPrintPreMarkLayer));
    EXPECT_EQ(pc->id, pre.id);
    EXPECT_EQ(pc->boundingBox(), pre.boundingBox());
    EXPECT_EQ(static_cast<NVPrintPreMarkLayer&>(*pc).size, pre.size);
    // The page grid copies as a bare mat base.
    NvPaintingGridShowLayer page(gesture({0, 0}, 100), QSizeF(30, 40));
    EXPECT_EQ(typeid(*page.copyWith()), typeid(NVCutPadLayer));
    EXPECT_EQ(page.copyWith()->boundingBox(), page.boundingBox());
}

TEST(FeatureLayerTest, BoardSquareIsTheFullBoardAndFollowsTransformsAfterItsFirstPaint) {
    NvPaintingBoardLayer board;
    const QRectF full(0, 0, 10808, 10808);
    EXPECT_EQ(board.boundingBox(), full);
    board.transform(Matrix4::scaling(0.5, 0.5));  // before the first paint: lost
    EXPECT_EQ(board.boundingBox(), full);
    EXPECT_FALSE(board.boardShape);

    const QImage img = render(200, 200, [&](QPainter& p) { board.paint(p, QSizeF(200, 200)); });
    ASSERT_TRUE(board.boardShape);
    EXPECT_EQ(board.boardShape->path.tightBounds(), full);
    ASSERT_TRUE(board.boardShape->pathStyle.fill);
    EXPECT_EQ(board.boardShape->pathStyle.fill->a, 0);
    EXPECT_EQ(img.pixel(100, 100), 0xFFFFFFFFu);  // transparent: nothing shows

    board.transform(Matrix4::scaling(0.25, 0.25));
    board.transform(Matrix4::translation(100, -20));
    EXPECT_TRUE(near(*board.boundingBox(), QRectF(100, -20, 2702, 2702)));
    EXPECT_TRUE(board.matrix.isIdentity());
    board.boardShape->setVisible(false);
    EXPECT_EQ(board.boundingBox(), full);  // no box from the shape: the origin bounds
    EXPECT_TRUE(near(*board.boundingBox(false), QRectF(100, -20, 2702, 2702)));
}

TEST(FeatureLayerTest, GridLinesFollowTheRulerOriginAndTickSpacing) {
    struct Case {
        double origin;
        double tick;
        double extent;
        std::vector<double> first;  // the first positions
        double last;
    };
    const std::vector<Case> cases = {
        {130, 100, 200, {-69.5, -49.5, -29.5, -9.5, 10.5, 30.5}, 190.5},
        {-30, 100, 100, {-29.5, -9.5, 10.5}, 90.5},  // phase 70
        {0, 100, 100, {-99.5, -79.5}, 100.5},        // the extent itself is drawn
        {7.3, 50, 60, {-42.5, -32.5}, 57.5},         // phase 7, minor step 10
        {0, 0, 100, {}, 0},                          // no spacing: no lines
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.origin);
        for (bool horizontal : {false, true}) {
            GestureData g;
            g.rulerOrigin = horizontal ? QPointF(999, c.origin) : QPointF(c.origin, 999);
            g.rulerScreenStep = c.tick;
            Path path;
            const QSizeF size = horizontal ? QSizeF(300, c.extent) : QSizeF(c.extent, 300);
            NvPaintingGridStyleLayer::paintGridLine(g, horizontal, size, path);
            const std::vector<double> pos = linePositions(path, !horizontal);
            if (c.first.empty()) {
                EXPECT_TRUE(pos.empty());
                continue;
            }
            ASSERT_GE(pos.size(), c.first.size());
            for (std::size_t i = 0; i < c.first.size(); ++i) EXPECT_DOUBLE_EQ(pos[i], c.first[i]);
            EXPECT_DOUBLE_EQ(pos.back(), c.last);
            // Each line spans the other side: vertical ones from the bottom to the top.
            const std::vector<PathSegment> segs = path.segments();
            if (horizontal) {
                EXPECT_EQ(segs[0].points[0].x, 0);
                EXPECT_EQ(segs[1].points[1].x, 300);
            } else {
                EXPECT_EQ(segs[0].points[0].y, 300);
                EXPECT_EQ(segs[1].points[1].y, 0);
            }
        }
    }
}

TEST(FeatureLayerTest, GridBackgroundPaintsTheCanvasAndTurnsGreyWithAPageSize) {
    NvPaintingGridStyleLayer grid(nullptr, gesture({130, 40}, 100));
    QImage img = render(400, 300, [&](QPainter& p) { grid.paint(p, QSizeF(400, 300)); });
    ASSERT_EQ(grid.children.size(), 2u);
    // Between lines: the background; on a vertical line at x = 10.5 (covering 10..11) the grid colour shows.
    EXPECT_EQ(img.pixel(5, 5), 0xFFF1F5F6u);
    const QColor onLine = QColor::fromRgb(img.pixel(10, 5));
    EXPECT_LT(onLine.red(), 0xF1);
    EXPECT_GT(onLine.red(), 0xC8);
    const QColor onRow = QColor::fromRgb(img.pixel(5, 20));  // horizontal line at y = 20.5
    EXPECT_LT(onRow.red(), 0xF1);

    grid.gridSize = QSizeF(0, 0);
    img = render(400, 300, [&](QPainter& p) { grid.paint(p, QSizeF(400, 300)); });
    for (int y = 0; y < 300; y += 7)
        for (int x = 0; x < 400; x += 3) ASSERT_EQ(img.pixel(x, y), NvPaintingGridStyleLayer::kPageChosenColor) << x << "," << y;

    // Transforms accumulate on the matrix; the next paint rebuilds for the canvas anyway.
    grid.transform(Matrix4::translation(5, 5));
    grid.transform(std::nullopt);
    EXPECT_EQ(grid.appliedMatrices.size(), 1u);
    EXPECT_EQ(grid.matrix, Matrix4::translation(5, 5));
    render(400, 300, [&](QPainter& p) { grid.paint(p, QSizeF(400, 300)); });
    EXPECT_EQ(grid.children[0]->boundingBox(), QRectF(0, 0, 400, 300));
}

TEST(FeatureLayerTest, PageGridIsBuiltOnceAndFollowsTheCanvas) {
    auto g = gesture({130, 0}, 100);
    NvPaintingGridShowLayer page(g, QSizeF(210, 297));
    ASSERT_EQ(page.children.size(), 2u);
    EXPECT_EQ(page.margin, 0);
    // The page, and its box: the page with the grid lines, which start one tick before it.
    EXPECT_EQ(page.children[0]->boundingBox(), QRectF(0, 0, 210, 297));
    EXPECT_EQ(page.boundingBox(), LayerMixin::rectFromLTRB(-69.5, -99.5, 210.5, 297));
    // Later ruler changes do not rebuild it.
    g->rulerOrigin = QPointF(0, 0);
    page.transform(Matrix4::translation(130, 20));
    EXPECT_EQ(page.children[0]->boundingBox(), QRectF(130, 20, 210, 297));
    EXPECT_EQ(page.appliedMatrices.size(), 1u);
    EXPECT_FALSE(page.originBounds);
    const QImage img = render(400, 400, [&](QPainter& p) { page.paint(p, QSizeF(400, 400)); }, QColor(0xE1, 0xE5, 0xE5));
    EXPECT_EQ(page.originBounds, page.boundingBox());
    EXPECT_EQ(img.pixel(50, 50), 0xFFE1E5E5u);    // outside the page: the grey canvas
    EXPECT_EQ(img.pixel(135, 25), 0xFFF1F5F6u);
    // A vertical line at page x = 10.5 (phase 30 of origin 130: -69.5, ..., 10.5), moved by 130.
    EXPECT_LT(QColor::fromRgb(img.pixel(140, 100)).red(), 0xF1);
}

TEST(FeatureLayerTest, OverlayBaseHitsNoHandles) {
    NVOverlayer o(QRectF(1, 2, 3, 4));
    EXPECT_EQ(o.targetBounds, QRectF(1, 2, 3, 4));
    EXPECT_FALSE(o.tooltip);
    EXPECT_TRUE(o.hitTestLayer(QPointF(2, 3)).empty());
}
