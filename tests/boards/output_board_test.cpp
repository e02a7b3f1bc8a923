/*
 * These tests drive an output board through paints and cut-pad rebuilds and compare the resulting
 * geometry, pixels, selection state and bus events. The fixture makes a new board for each test;
 * `paint` renders it into an image, and the first such call lays out the mat and brings in the
 * output folder. That makes order matter: a folder is assigned before the first paint, while
 * `outline`, `material` and `work` are read after it. `refactorCutPad` then resizes the mat using
 * the board's `unitPt`, which several tests set to 40 so that the expected sizes are round
 * numbers.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>

#include "support/board_fixtures.h"
#include "core/graphic/layer/feature/nv_cut_pad_material_layer.h"
#include "core/graphic/layer/feature/nv_print_mark_layer.h"
#include "core/graphic/layer/text_layer.h"
#include "core/painting_board/output_board.h"

namespace {

// Reads the font from the Qt resources and returns an empty array if it cannot be opened, so a
// missing resource does not stop the test here.
QByteArray rulerFont() {
    QFile f(QStringLiteral(":/assets/fonts/Abel-Regular.ttf"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A rectangle of w x h at (l, t).
std::shared_ptr<ShapeLayer> rect(double l, double t, double w, double h) {
    return std::make_shared<ShapeLayer>(fx::rectPath(l, t, w, h), fx::fillStyle(0xFF2060C0));
}

// A print-mark layer that reports a fixed box and counts the transforms it is given.
class BoxedMarks : public NVPrintMarkLayer {
public:
    // The box does not follow the transforms, so a test reads `transforms` to learn whether the
    // board touched the marks, even where a transform would leave the bounds unchanged.
    explicit BoxedMarks(QRectF box) : NVPrintMarkLayer(nullptr), box(box) {}
    std::optional<QRectF> boundingBox(bool = true) const override { return box; }
    void transform(const std::optional<Matrix4>& m, const std::optional<QPointF>& = std::nullopt) override {
        ++transforms;
        NVPrintMarkLayer::transform(m);
    }
    QRectF box;
    int transforms = 0;
};

class OutputBoardTest : public AppFixture {
protected:
    // The base set-up comes first because `app` is used right after it. A null board is a fatal
    // failure here, and GoogleTest then skips the test body, so the tests can use `board` without
    // checking it.
    void SetUp() override {
        AppFixture::SetUp();
        use<CanvasOutputSession>();
        board = app->createPaintingBoard<OutputBoard>(rulerFont());
        ASSERT_NE(board, nullptr);
    }
    QImage paint(int w = 1000, int h = 800) {
        // A new QImage holds uninitialised pixels. The grey fill gives unpainted areas a known
        // value, which the tests that compare two renderings rely on.
        QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor(0x80, 0x80, 0x80));
        QPainter p(&img);
        board->paint(p, QSizeF(w, h));
        // The painter has to finish before the image is handed back, as it is still a paint device
        // in use until then.
        p.end();
        return img;
    }
    NVCutPadMaterialLayer& mat() { return *board->cutPadWorkLayer; }
    // The white rounded mat itself, without the rulers and the feed arrow around it.
    QRectF outline() { return *mat().children.front()->boundingBox(); }
    QRectF material() { return *mat().materialAreaBounds(); }
    QRectF work() { return *mat().workAreaBounds(); }

    OutputBoard* board = nullptr;
};

TEST_F(OutputBoardTest, FirstPaintCentresTheMatAndAddsTheFolderOnTop) {
    auto folder = fx::container({rect(0, 0, 100, 100)});
    folder->layerHelper.needsPlacement = true;
    board->outputFolder = folder;
    bfx::BusRecorder bus;
    paint(1000, 800);
    // The mat is centred: (1000 - 560) / 2 = 220 and (800 - 560) / 2 = 120. Of its 560 points, 50
    // are border and the other 510 are shared by 12 units, giving 42.5 points per unit.
    EXPECT_EQ(outline(), QRectF(220, 120, 560, 560));
    EXPECT_DOUBLE_EQ(*mat().unitSpan, (560.0 - 50) / 12);
    EXPECT_DOUBLE_EQ(board->unitPt, (560.0 - 50) / 12);
    EXPECT_EQ(board->paintSize, QSizeF(1000, 800));
    EXPECT_EQ(board->layerProvider->layers, LayerList({board->boardLayer, board->cutPadWorkLayer, folder}));
    EXPECT_EQ(bus.count<InitCanvaseSpaceDirtyEvent>(), 1);
    EXPECT_FALSE(folder->layerHelper.needsPlacement);

    // A larger paint would move a centred mat if the layout ran again. The same outline, three
    // layers and a single event show that it does not, and that the folder is not added twice.
    paint(1200, 900);
    EXPECT_EQ(board->paintRect, QRectF(0, 0, 1000, 800)) << "set at the first paint only";
    EXPECT_EQ(outline(), QRectF(220, 120, 560, 560));
    EXPECT_EQ(board->layerProvider->layers.size(), 3u);
    EXPECT_EQ(bus.count<InitCanvaseSpaceDirtyEvent>(), 1);
}

TEST_F(OutputBoardTest, ABoardShownWithoutAFolderStillKnowsItsScaleForALaterRebuild) {
    paint(1000, 800);
    EXPECT_DOUBLE_EQ(board->unitPt, 510.0 / 12);
    // With 42.5 points per unit the rebuild gives 12 * 42.5 + 50 = 560. A scale left at zero would
    // leave just the 50-point border.
    board->refactorCutPad(QSizeF(12, 12), std::nullopt, QSizeF(12, 12));
    EXPECT_DOUBLE_EQ(outline().width(), 560) << "not a 50 x 50 mat";
}

// A 4 x 2 inch shape one inch from the design board's corner keeps its mat inches in every unit.
TEST_F(OutputBoardTest, TheDesignKeepsItsInchesAndOffsetInEveryDisplayUnit) {
    for (SizeUnit unit : SizeUnitExt::kValues) {
        SCOPED_TRACE(SizeUnitExt::name(unit).toStdString());
        center().sizeUnit = unit;
        DesignBoard* design = app->getTypeBoard<DesignBoard>();
        // The design's points per unit change with the display unit while the shape below keeps
        // its size in points, so the result is right only if the board converts through the unit.
        design->unitPt = 10808.0 / SizeUnitExt::value(unit);
        const double inch = 10808.0 / 150;
        auto folder = fx::container({rect(inch, 1.5 * inch, 4 * inch, 2 * inch)});
        // A folder is placed at the first paint, so each unit needs a board that has not been
        // painted yet.
        board = app->createPaintingBoard<OutputBoard>(rulerFont());
        board->outputFolder = folder;
        paint(1000, 800);
        const QRectF b = *folder->boundingBox();
        // With a scale of 42.5, for example, the 4 x 2 inch shape measures 170 x 85 and sits 42.5
        // right of and 63.75 below the work area's corner.
        const double u = board->unitPt;
        EXPECT_NEAR(b.width(), 4 * u, 1e-6);
        EXPECT_NEAR(b.height(), 2 * u, 1e-6);
        EXPECT_NEAR(b.left() - work().left(), 1 * u, 1e-6);
        EXPECT_NEAR(b.top() - work().top(), 1.5 * u, 1e-6);
    }
}

TEST_F(OutputBoardTest, DesignsLargerThanTheWorkAreaShrinkToFit) {
    const double inch = 10808.0 / 150;
    app->getTypeBoard<DesignBoard>()->unitPt = inch;
    struct Row { double w, h; };
    // The rows are too wide, too tall, and too large both ways, so each side gets to be the one
    // that limits the scale.
    for (const Row r : {Row{30, 6}, Row{5, 40}, Row{20, 20}}) {
        SCOPED_TRACE(r.w);
        auto folder = fx::container({rect(0, 0, r.w * inch, r.h * inch)});
        board = app->createPaintingBoard<OutputBoard>(rulerFont());
        board->outputFolder = folder;
        paint(1000, 800);
        const QRectF b = *folder->boundingBox();
        const QRectF w = work();
        EXPECT_LE(b.right(), w.right() + 1e-6);
        EXPECT_LE(b.bottom(), w.bottom() + 1e-6);
        EXPECT_GE(b.left(), w.left() - 1e-6);
        EXPECT_GE(b.top(), w.top() - 1e-6);
        // The larger of the two ratios must reach exactly 1, which rules out shrinking more than
        // needed. A 30 x 6 design in a square area would fill the width and take a fifth of the
        // height.
        EXPECT_NEAR(std::max(b.width() / w.width(), b.height() / w.height()), 1.0, 1e-6) << "fills one side";
        EXPECT_NEAR(b.width() / b.height(), r.w / r.h, 1e-6) << "proportions kept";
    }
}

TEST_F(OutputBoardTest, RefactorBuildsTheMatForTheSizesAndKeepsItsCorner) {
    paint(1000, 800);
    board->unitPt = 40;
    const QPointF corner = outline().topLeft();
    bfx::BusRecorder bus;
    board->refactorCutPad(QSizeF(12, 12), std::nullopt, QSizeF(12, 24));
    // At 40 points per unit the 12 x 24 mat is 12 * 40 + 50 = 530 by 24 * 40 + 50 = 1010. The
    // material has no border, so 12 units are 480.
    EXPECT_EQ(outline().size(), QSizeF(530, 1010));
    EXPECT_EQ(material().size(), QSizeF(480, 480));
    EXPECT_EQ(outline().topLeft(), corner);
    EXPECT_DOUBLE_EQ(*mat().unitSpan, 40);
    EXPECT_EQ(bus.count<CanvasDirtyEvent>(), 1);
    EXPECT_EQ(board->cutPadSize, QSizeF(12, 24));

    bus.clear();
    // Without a mat size the stored 12 x 24 is used again, and the final `false` keeps the rebuild
    // from sending an event. The material becomes 8 * 40 = 320 by 10 * 40 = 400.
    board->refactorCutPad(QSizeF(8, 10), std::nullopt, std::nullopt, false);
    EXPECT_EQ(outline().size(), QSizeF(530, 1010)) << "the stored mat size";
    EXPECT_EQ(material().size(), QSizeF(320, 400));
    EXPECT_EQ(outline().topLeft(), corner);
    EXPECT_TRUE(bus.all().empty());
}

TEST_F(OutputBoardTest, ADisplayUnitChangeRedrawsTheRulersAtTheNextPaintWithoutMovingTheMat) {
    const QImage inches = paint(1000, 800);
    const QRectF before = outline();
    bfx::BusRecorder bus;
    center().sizeUnit = SizeUnit::mm;
    const QImage mm = paint(1000, 800);
    EXPECT_EQ(mat().sizeUnit, SizeUnit::mm);
    EXPECT_EQ(mat().unit, QStringLiteral("mm"));
    EXPECT_EQ(outline(), before);
    EXPECT_TRUE(bus.all().empty());
    // The numbers along the top ruler changed; the mat's inside did not.
    const QRect topRuler = before.adjusted(30, 0, -30, 0).toRect().intersected(QRect(0, 120, 1000, 24));
    EXPECT_NE(inches.copy(topRuler), mm.copy(topRuler));
    // The 10-point inset keeps the material's edges out of the comparison.
    const QRect inside = material().adjusted(10, 10, -10, -10).toRect();
    EXPECT_EQ(inches.copy(inside), mm.copy(inside));
}

TEST_F(OutputBoardTest, PrintThenCutScalesTheMarksOntoTheMaterialArea) {
    paint(1000, 800);
    board->unitPt = 40;
    auto marks = std::make_shared<NVPrintMarkLayer>(nullptr);
    const QRectF a4 = *marks->boundingBox();
    // Scales the marks to a width of 960, twice the 480 points of the material, so the rebuild has
    // to halve them and move them to the material's corner.
    marks->transform(Matrix4::scaling(960 / a4.width(), 960 / a4.width()));
    board->printMarkLayer = marks;
    board->refactorCutPad(QSizeF(12, 12), PatternInfoModel{QStringLiteral("PRINTABLE")});
    const QRectF b = *marks->boundingBox();
    EXPECT_NEAR(b.width(), 480, 1e-6);
    EXPECT_NEAR(b.left(), material().left(), 1e-6);
    EXPECT_NEAR(b.top(), material().top(), 1e-6);
}

TEST_F(OutputBoardTest, MarksEqualToTheMaterialOrOtherModesAreLeftAlone) {
    paint(1000, 800);
    board->unitPt = 40;
    // This rebuild settles the material at its final size first, so that the box taken from it
    // still matches during the next one.
    board->refactorCutPad(QSizeF(12, 12));
    auto equal = std::make_shared<BoxedMarks>(material());
    board->printMarkLayer = equal;
    board->refactorCutPad(QSizeF(12, 12), PatternInfoModel{QStringLiteral("PRINTABLE")});
    EXPECT_EQ(equal->transforms, 0);
    for (const char* code : {"ORDINARY_CUTTING", "PAINTING"}) {
        // At 960 wide this box differs from the 480-point material, so only the cut mode can be
        // the reason it is left alone.
        auto wide = std::make_shared<BoxedMarks>(QRectF(0, 0, 960, 1200));
        board->printMarkLayer = wide;
        board->refactorCutPad(QSizeF(12, 12), PatternInfoModel{QString::fromLatin1(code)});
        EXPECT_EQ(wide->transforms, 0) << code;
    }
    EXPECT_EQ(board->cutMode->code, QStringLiteral("PAINTING"));
    board->refactorCutPad(QSizeF(12, 12));
    EXPECT_FALSE(board->cutMode) << "an absent mode clears it";
}

TEST_F(OutputBoardTest, PlacedLayersAreMovedOntoTheMaterial) {
    paint(1000, 800);
    const QRectF m = material();
    struct Row { const char* name; QRectF r; bool moves; };
    // A layer exactly as large as the material counts as inside. The others stick out by 30
    // points: "right" starts 20 before the edge and is 50 wide. "corner" does so on both axes.
    const Row rows[] = {
        {"inside", QRectF(m.left() + 10, m.top() + 10, 50, 50), false},
        {"touching", QRectF(m.left(), m.top(), m.width(), m.height()), false},
        {"left", QRectF(m.left() - 30, m.top() + 10, 50, 50), true},
        {"right", QRectF(m.right() - 20, m.top() + 10, 50, 50), true},
        {"top", QRectF(m.left() + 10, m.top() - 30, 50, 50), true},
        {"bottom", QRectF(m.left() + 10, m.bottom() - 20, 50, 50), true},
        {"corner", QRectF(m.right() - 20, m.bottom() - 20, 50, 50), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto shape = rect(row.r.left(), row.r.top(), row.r.width(), row.r.height());
        shape->layerHelper.needsPlacement = true;
        board->layerProvider->addLayer(shape);
        paint(1000, 800);
        const QRectF b = *shape->boundingBox();
        EXPECT_FALSE(shape->layerHelper.needsPlacement);
        // Placement moves a layer without scaling it.
        EXPECT_EQ(b.size(), row.r.size());
        EXPECT_TRUE(m.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(b));
        EXPECT_EQ(b != row.r, row.moves);
        // Removing the shape leaves the next row to be tested on its own.
        board->layerProvider->remove(shape);
    }
}

TEST_F(OutputBoardTest, RedrawOverLayerWithLayersOnlyRebuildsTheFrame) {
    paint(1000, 800);
    auto shape = rect(300, 300, 40, 40);
    board->layerProvider->addLayer(shape);
    board->selectProvider->mode = SelectorMode::multiple;
    // Builds a first frame before recording starts, so the second call has an old one to replace.
    board->redrawOverLayer({shape});
    bfx::BusRecorder bus;
    board->redrawOverLayer({shape});
    // A reference to the live list, so the counts after the next redraw see its new contents.
    const LayerList& list = board->layerProvider->layers;
    EXPECT_EQ(std::count_if(list.begin(), list.end(), bfx::isOverlay), 1) << "the old frame is gone";
    EXPECT_EQ(list.back(), board->selectProvider->overlay);
    EXPECT_EQ(board->selectProvider->mode, SelectorMode::multiple) << "the mode is not touched";
    EXPECT_EQ(bus.names(), std::vector<std::string>{typeid(ChangeTextAttributesEvent).name()});

    bus.clear();
    // An empty rectangle removes the frame without building another, yet the text attributes event
    // is still sent.
    board->redrawOverLayer({shape}, QRectF(0, 0, 0, 0));
    EXPECT_EQ(std::count_if(list.begin(), list.end(), bfx::isOverlay), 0);
    EXPECT_EQ(bus.names(), std::vector<std::string>{typeid(ChangeTextAttributesEvent).name()});
}

TEST_F(OutputBoardTest, RedrawOverLayerWithoutLayersClearsTheFrameAndTheSelection) {
    paint(1000, 800);
    auto shape = rect(300, 300, 40, 40);
    board->layerProvider->addLayer(shape);
    shape->setSelected(true);
    board->redrawOverLayer({shape});
    // Mode and target are set away from the expected values so that the reset to `single` and
    // `folder` can be seen.
    board->selectProvider->mode = SelectorMode::multiple;
    board->selectProvider->target = SelectorTarget::path;
    bfx::BusRecorder bus;
    board->redrawOverLayer({});
    const LayerList& list = board->layerProvider->layers;
    EXPECT_EQ(std::count_if(list.begin(), list.end(), bfx::isOverlay), 0);
    EXPECT_EQ(board->selectProvider->mode, SelectorMode::single);
    EXPECT_EQ(board->selectProvider->target, SelectorTarget::folder);
    EXPECT_FALSE(shape->layerHelper.selected);
    EXPECT_EQ(bus.names(), std::vector<std::string>{typeid(LayerSubToolDirtyEvent).name()});
}

TEST_F(OutputBoardTest, FakePaintMarksEverySelectedLayerTextsAndImagesToo) {
    auto s = rect(0, 0, 5, 5);
    auto image = std::make_shared<ImageLayer>(fx::solidImage(2, 2, 0xFF000000), QByteArray());
    auto text = std::make_shared<TextLayer>(fx::rectPath(0, 0, 5, 5), fx::fillStyle(0xFF000000), QByteArray(),
                                            QStringLiteral("Abel"), 64.0, QStringLiteral("A"));
    board->selectProvider->mode = SelectorMode::multiple;
    // The layers are added to the selection and not to the board's layer list, so the flag must
    // reach them through the selection.
    for (const LayerPtr& l : LayerList{s, image, text}) board->selectProvider->addLayer(l);
    board->setFakePaint(true);
    for (const LayerPtr& l : LayerList{s, image, text}) EXPECT_EQ(l->fakePaint, true);
    board->setFakePaint(false);
    for (const LayerPtr& l : LayerList{s, image, text}) EXPECT_EQ(l->fakePaint, false);
}

TEST_F(OutputBoardTest, ARefactorBeforeTheFirstPaintOnlyStoresTheSizes) {
    bfx::BusRecorder bus;
    board->refactorCutPad(QSizeF(8, 10), PatternInfoModel{QStringLiteral("PRINTABLE")}, QSizeF(12, 24));
    EXPECT_TRUE(bus.all().empty());
    EXPECT_EQ(board->materialSize, QSizeF(8, 10));
    EXPECT_EQ(board->cutPadSize, QSizeF(12, 24));
    EXPECT_EQ(board->cutMode->code, QStringLiteral("PRINTABLE"));
    paint(1000, 800);
    // The first paint still gives the square 560-point mat, although a 12 x 24 mat size was stored
    // before it.
    EXPECT_EQ(outline(), QRectF(220, 120, 560, 560));
}

}  // namespace
