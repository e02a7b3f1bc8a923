// The cutting mat (grid, rulers in every display unit, material and work areas, feed arrow) and the
// print-mark layers with their dashed preview, checked by geometry and by painted pixels.
#include <gtest/gtest.h>

#include <QFile>

#include "core/graphic/layer/feature/nv_cut_pad_material_layer.h"
#include "core/graphic/layer/feature/nv_print_mark_layer.h"
#include "core/graphic/layer/feature/nv_print_pre_mark_layer.h"
#include "core/graphic/layer/nv_text_layer.h"
#include "core/graphic/layer/text_layer.h"
#include "import_fixtures.h"
#include "support/build_paths.h"

using namespace importtest;

namespace {

QByteArray fontBytes() {
    QFile f(QStringLiteral(":/assets/fonts/Aclonica.ttf"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// A 12 x 12 inch mat at 20 pixels per inch with the output board's margin of 25.
std::shared_ptr<NVCutPadMaterialLayer> mat(SizeUnit unit, QSizeF material = QSizeF(290, 290)) {
    auto m = std::make_shared<NVCutPadMaterialLayer>(fontBytes(), nullptr);
    m->unit = SizeUnitExt::name(unit);
    m->sizeUnit = unit;
    m->margin = 25;
    m->unitSpan = 20;
    m->build(material, QSizeF(290, 290));
    return m;
}

std::vector<std::shared_ptr<NVTextLayer>> labels(const NVCutPadMaterialLayer& m) {
    std::vector<std::shared_ptr<NVTextLayer>> out;
    for (const LayerPtr& c : m.children)
        if (auto t = std::dynamic_pointer_cast<NVTextLayer>(c)) out.push_back(t);
    return out;
}

bool isDark(QRgb p) { return qRed(p) < 0x90 && qGreen(p) < 0x90 && qBlue(p) < 0x90; }

int darkPixelsIn(const QImage& img, const QRectF& r) {
    int n = 0;
    for (int y = int(r.top()); y < int(r.bottom()); ++y)
        for (int x = int(r.left()); x < int(r.right()); ++x)
            if (isDark(img.pixel(x, y))) ++n;
    return n;
}

}  // namespace

TEST(CutPadTest, TwelveInchMatHasThirteenLinesEachWayAndNumbersInEveryUnit) {
    struct Case {
        SizeUnit unit;
        QStringList numbers;
    };
    const std::vector<Case> cases = {
        {SizeUnit::inch, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}},
        {SizeUnit::mm, {"25", "51", "76", "102", "127", "152", "178", "203", "229", "254", "279", "305"}},
        {SizeUnit::cm, {"3", "5", "8", "10", "13", "15", "18", "20", "23", "25", "28", "30"}},
        {SizeUnit::px, {"100", "200", "300", "400", "500", "600", "700", "800", "900", "1000", "1100", "1200"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SizeUnitExt::name(c.unit).toStdString());
        for (int i = 0; i < 12; ++i) EXPECT_EQ(NVCutPadMaterialLayer::numberText(i + 1, c.unit), c.numbers[i]);
        auto m = mat(c.unit);
        // outline, material area, 12 row numbers, 12 column numbers, unit name, grid, arrow
        ASSERT_EQ(m->children.size(), 29u);
        EXPECT_EQ(m->children[1], m->materialAreaLayer);
        EXPECT_EQ(m->children[27], m->workAreaLayer);
        const std::vector<PathSegment> grid = m->workAreaLayer->path.segments();
        int moves = 0;
        for (const PathSegment& s : grid) moves += s.verb == PathVerb::Move;
        EXPECT_EQ(moves, 26);
        const auto texts = labels(*m);
        ASSERT_EQ(texts.size(), 25u);
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(texts[i]->text, c.numbers[i]);       // rows, top to bottom
            EXPECT_EQ(texts[12 + i]->text, c.numbers[i]);  // columns, left to right
            // Centred in the margin on their line.
            const QPointF rowCentre = texts[i]->boundingBox()->center();
            EXPECT_NEAR(rowCentre.x(), 12.5, 0.01);
            EXPECT_NEAR(rowCentre.y(), 25 + 20 * (i + 1), 0.01);
            const QPointF colCentre = texts[12 + i]->boundingBox()->center();
            EXPECT_NEAR(colCentre.x(), 25 + 20 * (i + 1), 0.01);
            EXPECT_NEAR(colCentre.y(), 12.5, 0.01);
        }
        EXPECT_EQ(texts[24]->text, SizeUnitExt::name(c.unit));
        EXPECT_NEAR(texts[24]->boundingBox()->center().x(), 25, 0.01);
        EXPECT_EQ(NVCutPadMaterialLayer::numberText(0, std::nullopt), "0");
    }
    EXPECT_EQ(NVCutPadMaterialLayer::numberText(3, std::nullopt), "0");
}

TEST(CutPadTest, AreasArrowAndTransforms) {
    NVCutPadMaterialLayer unbuilt(fontBytes(), nullptr);
    EXPECT_FALSE(unbuilt.workAreaBounds());
    EXPECT_FALSE(unbuilt.materialAreaBounds());

    auto m = mat(SizeUnit::inch, QSizeF(150, 200));
    EXPECT_EQ(m->workAreaBounds(), QRectF(25, 25, 240, 240));
    EXPECT_EQ(m->materialAreaBounds(), LayerMixin::rectFromLTRB(25, 25, 125, 175));  // only the top-left part
    EXPECT_EQ(m->materialSize, QSizeF(150, 200));
    // The arrow's 24 x 24 box sits centred above the mat, from 30 to 6 above its top edge.
    EXPECT_TRUE(near(*m->children.back()->boundingBox(), QRectF(133, -30, 24, 24), 0.01));
    // A second build keeps what is there.
    m->build(QSizeF(10, 10), QSizeF(10, 10));
    EXPECT_EQ(m->materialSize, QSizeF(150, 200));

    m->transform(Matrix4::scaling(2, 2));
    m->transform(Matrix4::translation(10, 20));
    EXPECT_EQ(m->workAreaBounds(), QRectF(60, 70, 480, 480));
    EXPECT_EQ(m->materialAreaBounds(), LayerMixin::rectFromLTRB(60, 70, 260, 370));
    EXPECT_EQ(m->padBounds, m->boundingBox());
    EXPECT_EQ(m->appliedMatrices.size(), 2u);
    EXPECT_EQ(m->matrix, Matrix4::scaling(2, 2) * Matrix4::translation(10, 20));

    // A copy keeps the drawing but not the owner's settings.
    const LayerPtr copy = m->copyWith();
    auto* c = dynamic_cast<NVCutPadMaterialLayer*>(copy.get());
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->unitSpan);
    EXPECT_FALSE(c->sizeUnit);
    EXPECT_EQ(c->fontBytes, m->fontBytes);
    EXPECT_EQ(c->boundingBox(), m->boundingBox());
    EXPECT_NE(c->children[0], m->children[0]);
    EXPECT_NE(c->id, m->id);
}

TEST(CutPadTest, MatPaintsInEveryUnit) {
    for (SizeUnit unit : SizeUnitExt::kValues) {
        SCOPED_TRACE(SizeUnitExt::name(unit).toStdString());
        auto m = mat(unit, QSizeF(190, 250));
        m->transform(Matrix4::translation(40, 50));
        const QImage img = render(400, 400, [&](QPainter& p) { m->paint(p, QSizeF(400, 400)); }, QColor(0xE1, 0xE5, 0xE5));
        if (unit == SizeUnit::mm) img.save(build_paths::binaryDir() + QStringLiteral("/penwick_mat_mm.png"));
        EXPECT_EQ(m->originBounds, m->boundingBox());
        EXPECT_EQ(m->padBounds, m->originBounds);
        EXPECT_EQ(img.pixel(20, 200), 0xFFE1E5E5u);                      // beside the mat
        EXPECT_EQ(img.pixel(41 + 2, 50 + 200), 0xFFFFFFFFu);              // the white rim
        EXPECT_EQ(img.pixel(40 + 35, 50 + 35), 0xFFF1F5F6u);              // material area, between lines
        EXPECT_EQ(img.pixel(40 + 230, 50 + 235), 0xFFFFFFFFu);            // work area outside the material
        const QColor line = QColor::fromRgb(img.pixel(40 + 45, 50 + 100));  // the column line at x = 45
        EXPECT_LT(line.red(), 0xF1);
        EXPECT_EQ(img.pixel(40 + 145, 50 - 15), 0xFF5C636Au);             // inside the feed arrow
        // Every ruler number leaves ink around its centre, the unit name too.
        for (int i = 1; i <= 12; ++i) {
            EXPECT_GT(darkPixelsIn(img, QRectF(40 + 25 + 20 * i - 6, 50 + 12.5 - 5, 12, 10)), 0) << i;
            EXPECT_GT(darkPixelsIn(img, QRectF(40 + 12.5 - 10, 50 + 25 + 20 * i - 4, 20, 8)), 0) << i;
        }
        EXPECT_GT(darkPixelsIn(img, QRectF(40 + 25 - 8, 50 + 12.5 - 5, 16, 10)), 0);
        // Longer numbers are wider: "1200" px against "12" inches.
        const double w12 = labels(*m)[23]->boundingBox()->width();
        if (unit == SizeUnit::px) {
            EXPECT_GT(w12, labels(*mat(SizeUnit::inch))[23]->boundingBox()->width() * 1.5);
        }
    }
}

TEST(PrintMarkTest, MarkLayerIsAnA4PageWithTheParsedMarks) {
    const SvgParseResponse r = tree(asset("assets/svg/patrol_print.svg"));
    ASSERT_TRUE(r.root);
    NVPrintMarkLayer marks(r.root);
    ASSERT_EQ(marks.children.size(), 2u);
    EXPECT_EQ(marks.children[1], r.root);
    EXPECT_EQ(marks.margin, 0);
    EXPECT_TRUE(near(*marks.boundingBox(), QRectF(0, 0, 595.3, 841.9)));

    // Placed on a material area at half size, as the output board fits it.
    marks.transform(Matrix4::scaling(0.5, 0.5));
    marks.transform(Matrix4::translation(20, 10));
    EXPECT_TRUE(near(*marks.boundingBox(), QRectF(20, 10, 297.65, 420.95)));
    EXPECT_EQ(marks.padBounds, marks.boundingBox());
    const QImage img = render(340, 440, [&](QPainter& p) { marks.paint(p, QSizeF(340, 440)); });
    img.save(build_paths::binaryDir() + QStringLiteral("/penwick_marks.png"));
    EXPECT_EQ(marks.originBounds, marks.boundingBox());
    // Corner bars (2 points thick = 1 pixel here) at the four corners of 31.2 .. 563 x 31.2 .. 711.5.
    auto at = [&](double x, double y) { return img.pixel(int(20 + x * 0.5), int(10 + y * 0.5)); };
    EXPECT_TRUE(isDark(at(32, 80)));    // top left, vertical bar
    EXPECT_TRUE(isDark(at(80, 32)));    // top left, horizontal bar
    EXPECT_TRUE(isDark(at(500, 32)));   // top right
    EXPECT_TRUE(isDark(at(562, 650)));  // bottom right
    EXPECT_TRUE(isDark(at(80, 710.5))); // bottom left
    EXPECT_EQ(at(300, 400), 0xFFFFFFFFu);  // the page itself is transparent
    EXPECT_EQ(at(200, 32), 0xFFFFFFFFu);   // between two marks

    const LayerPtr copy = marks.copyWith(true);
    ASSERT_EQ(typeid(*copy), typeid(NVPrintMarkLayer));
    EXPECT_EQ(copy->id, marks.id);
    EXPECT_EQ(copy->boundingBox(), marks.boundingBox());
    EXPECT_NE(copy->children[1], marks.children[1]);
    EXPECT_EQ(static_cast<NVPrintMarkLayer&>(*copy).markLayer, marks.markLayer);
}

TEST(PrintMarkTest, PreviewPageDefaultsToATransparentA4WithHiddenMarks) {
    NVPrintPreMarkLayer bare;
    ASSERT_EQ(bare.children.size(), 1u);
    EXPECT_TRUE(near(*bare.boundingBox(), QRectF(0, 0, 595.3, 841.9), 1e-4));
    auto* page = static_cast<ShapeLayer*>(bare.children[0].get());
    ASSERT_TRUE(page->pathStyle.fill);
    EXPECT_EQ(page->pathStyle.fill->a, 0);
    EXPECT_TRUE(bare.dashedOutline().isEmpty());

    auto folder = std::make_shared<FolderLayer>();
    Path p;
    p.addRect(QRectF(0, 0, 100, 50));
    folder->addChild(std::make_shared<ShapeLayer>(p, PathStyle{FillStyle::fromColor(Qt::black), std::nullopt}));
    NVPrintPreMarkLayer pre(Qt::white, folder, QRectF(0, 0, 200, 100));
    EXPECT_FALSE(folder->isVisible());
    EXPECT_EQ(pre.boundingBox(), QRectF(0, 0, 200, 100));  // the hidden marks do not count

    // A box of 100 x 50: contour 300 long, 41 dashes at 0, 7.4, ..., 296; the last runs to 299.7.
    const std::vector<PathSegment> segs = pre.dashedOutline().segments();
    std::vector<std::size_t> moves;
    for (std::size_t i = 0; i < segs.size(); ++i)
        if (segs[i].verb == PathVerb::Move) moves.push_back(i);
    ASSERT_EQ(moves.size(), 41u);
    EXPECT_FLOAT_EQ(segs[moves[1]].points[0].x, 7.4f);
    const PathSegment& lastStart = segs[moves.back()];
    EXPECT_FLOAT_EQ(lastStart.points[0].x, 0);
    EXPECT_NEAR(lastStart.points[0].y, 4, 1e-4);
    EXPECT_NEAR(segs.back().points[segs.back().pointCount() - 1].y, 0.3, 1e-4);

    // After a zoom the dashes are recomputed from the moved marks and stay 3.7 long.
    pre.transform(Matrix4::scaling(2, 2));
    std::size_t zoomed = 0;
    for (const PathSegment& s : pre.dashedOutline().segments()) zoomed += s.verb == PathVerb::Move;
    EXPECT_EQ(zoomed, 82u);
}

TEST(PrintMarkTest, PreviewPaintsADashedOutlineAroundTheMarksOnly) {
    const SvgParseResponse r = tree(asset("assets/svg/pre_patrol_print.svg"));
    ASSERT_TRUE(r.root);
    r.root->children[0]->transform(Matrix4::scaling(0.5, 0.5));  // the zoom the preview is made at
    NVPrintPreMarkLayer pre(Qt::white, r.root, QRectF(0, 0, 297.65, 420.95));
    pre.transform(Matrix4::translation(10, 10));
    const QImage img = render(320, 440, [&](QPainter& p) { pre.paint(p, QSizeF(320, 440)); }, QColor(0xE1, 0xE5, 0xE5));
    img.save(build_paths::binaryDir() + QStringLiteral("/penwick_pre_marks.png"));
    EXPECT_EQ(img.pixel(5, 5), 0xFFE1E5E5u);   // outside the page
    EXPECT_EQ(img.pixel(150, 200), 0xFFFFFFFFu);  // the white page
    // The marks are hidden: their bars show no ink.
    EXPECT_EQ(darkPixelsIn(img, QRectF(10 + 16, 10 + 17, 2, 50)), 0);
    // The outline runs along the marks' box (15.6 .. 281.5 x 15.6 .. 355.75, moved by 10): dashes and gaps.
    const int y = int(10 + 15.6);
    int inked = 0, blank = 0;
    for (int x = 40; x < 260; ++x) {
        const QRgb px = img.pixel(x, y);
        if (px != 0xFFFFFFFFu) ++inked; else ++blank;
        EXPECT_GE(qRed(px), 0xC9);
    }
    EXPECT_GT(inked, 60);
    EXPECT_GT(blank, 60);
    EXPECT_LT(qRed(img.pixel(int(10 + 15.6 + 1), 10 + 15)), 0xFF);  // near the top-left corner: a dash begins there
}
