#include <gtest/gtest.h>

#include "support/test_util.h"

#include <QImage>
#include <QPainter>

#include "support/board_fixtures.h"

using fx::square;

namespace {

// A design large enough for the picture cache: a carpet of small squares and one red square.
class BoardPaintCacheTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        board = app->getTypeBoard<DesignBoard>();
        board->dispatchCommand = commands.sink();
        paint();
        bfx::applyView(*board, commands.zoomMatrices.at(0));
        for (int i = 0; i < BoardPaintCache::kMinLeaves; ++i)
            board->layerProvider->addLayer(square(2 + (i % 40) * 5, 200 + (i / 40) * 5, 3, fx::fillStyle(0xFF00AA00)), false);
        red = square(150, 50, 40, fx::fillStyle(0xFFFF0000));
        board->layerProvider->addLayer(red, false);
    }
    QImage paint(QSizeF size = QSizeF(320, 280)) {
        QImage img(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor(0x80, 0x80, 0x80));
        QPainter p(&img);
        board->paint(p, size);
        return img;
    }
    // Every layer painted straight onto the same background.
    QImage direct(QSizeF size = QSizeF(320, 280)) {
        QImage img(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor(0x80, 0x80, 0x80));
        QPainter p(&img);
        for (const LayerPtr& l : board->layerProvider->layers) l->paint(p, size);
        return img;
    }
    static QRgb at(const QImage& img, int x, int y) { return img.pixel(x, y) | 0xFF000000u; }

    DesignBoard* board = nullptr;
    std::shared_ptr<ShapeLayer> red;
    bfx::CommandRecorder commands;
};

TEST_F(BoardPaintCacheTest, AnUnchangedFrameComesFromThePictureAndLooksTheSame) {
    const QImage first = paint();
    EXPECT_FALSE(board->lastPaintFromCache());
    const std::int64_t counter = LayerData::paintCounter;
    const std::int64_t redIndex = red->paintIndex;
    const QImage second = paint();
    EXPECT_TRUE(board->lastPaintFromCache());
    EXPECT_EQ(LayerData::paintCounter, counter) << "later layers get the same paint numbers";
    EXPECT_EQ(red->paintIndex, redIndex);
    EXPECT_EQ(testutil::maxChannelDifference(first, second), 0);
    EXPECT_LE(testutil::maxChannelDifference(second, direct()), 2) << "blending the picture matches painting directly";
    EXPECT_EQ(at(second, 170, 70), 0xFFFF0000u);
}

TEST_F(BoardPaintCacheTest, ChangesNobodyAnnouncedStillShow) {
    paint();
    paint();
    ASSERT_TRUE(board->lastPaintFromCache());

    red->transform(Matrix4::translation(100, 0));
    QImage img = paint();
    EXPECT_FALSE(board->lastPaintFromCache());
    EXPECT_EQ(at(img, 270, 70), 0xFFFF0000u);
    EXPECT_NE(at(img, 170, 70), 0xFFFF0000u);

    red->setPathStyleColor(QColor(0, 0, 255));
    img = paint();
    EXPECT_EQ(at(img, 270, 70), 0xFF0000FFu);

    red->setVisible(false);
    img = paint();
    EXPECT_NE(at(img, 270, 70), 0xFF0000FFu);
    red->setVisible(true);

    red->path = fx::rectPath(10, 10, 20, 20);  // a path replaced in place
    img = paint();
    EXPECT_EQ(at(img, 20, 20), 0xFF0000FFu);

    board->selectProvider->setTarget(SelectorTarget::path);
    board->selectProvider->addLayer(red);  // highlight stroke
    img = paint();
    EXPECT_FALSE(board->lastPaintFromCache());
    EXPECT_EQ(at(img, 10, 20), kDefaultHightLightStroke().color().rgba());

    img = paint(QSizeF(300, 260));
    EXPECT_FALSE(board->lastPaintFromCache()) << "another view size";
    EXPECT_LE(testutil::maxChannelDifference(img, direct(QSizeF(300, 260))), 2);
}

TEST_F(BoardPaintCacheTest, OverlaysOnTopDoNotSpoilThePicture) {
    paint();
    board->redrawOverLayer({red});
    const QImage img = paint();
    EXPECT_TRUE(board->lastPaintFromCache());
    const QRectF frame = *board->selectProvider->overlay->boundingBox();
    EXPECT_NE(at(img, int(frame.left()) + 1, int(frame.center().y())), at(direct(), 0, 0)) << "frame drawn";
    EXPECT_LE(testutil::maxChannelDifference(img, direct()), 2);
}

TEST_F(BoardPaintCacheTest, DraggedLayersArePaintedDirectly) {
    paint();
    board->selectProvider->addLayer(red);
    board->setFakePaint(true);
    paint();
    EXPECT_FALSE(board->lastPaintFromCache());
    paint();
    EXPECT_FALSE(board->lastPaintFromCache());
    board->setFakePaint(false);
    paint();
    paint();
    EXPECT_TRUE(board->lastPaintFromCache());
}

TEST_F(BoardPaintCacheTest, SmallDesignsArePaintedDirectly) {
    board->layerProvider->removeWhere([](const LayerPtr& l) {
        auto s = std::dynamic_pointer_cast<ShapeLayer>(l);
        return s && s->pathStyle.fill && s->pathStyle.fill->toUiColor() == QColor(0, 0xAA, 0);
    });
    paint();
    paint();
    EXPECT_FALSE(board->lastPaintFromCache());
}


// The bare cache over a list of shapes painted onto a transparent picture: frames painted in bands
// (the first picture, zoom steps, fractional pans, one after another on the kept workers, an edit)
// must equal the same shapes painted straight, pixel for pixel, with nothing left over from the
// frame before.
TEST(BoardPaintCacheBands, ConsecutiveBandedFramesEqualAStraightPaintExactly) {
    const QSizeF size(300, 220);
    LayerList shapes;
    for (int i = 0; i < BoardPaintCache::kMinLeaves + 40; ++i) {
        const double x = (i * 37) % 290, y = (i * 53) % 210;
        Path p;
        if (i % 3 == 0) p.addOval(QRectF(x, y, 9 + i % 7, 6 + i % 5));
        else p.addRect(QRectF(x + 0.3, y + 0.6, 7 + i % 11, 5 + i % 4));
        PathStyle style{FillStyle::fromColor(QColor::fromHsv((i * 29) % 360, 200, 220, 160 + i % 90)), std::nullopt};
        if (i % 4 == 0) style.stroke = StrokeStyle::fromColor(QColor(20, 20, 120), 1.5);
        shapes.push_back(std::make_shared<ShapeLayer>(p, style));
    }
    // Each frame starts its paint numbers afresh, as the board's paint does.
    const auto cached = [&](BoardPaintCache& cache) {
        LayerData::paintCounter = 0;
        QImage img(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        cache.paintRun(p, size, shapes, 0, shapes.size(), std::nullopt);
        return img;
    };
    const auto straight = [&] {
        LayerData::paintCounter = 0;
        QImage img(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        for (const LayerPtr& l : shapes) l->paint(p, size, std::nullopt);
        return img;
    };
    BoardPaintCache cache;
    // The first picture is painted in bands too.
    const QImage first = cached(cache);
    EXPECT_TRUE(cache.lastFrameThreaded());
    EXPECT_EQ(testutil::maxChannelDifference(first, straight()), 0);
    const std::vector<Matrix4> steps = {
        Matrix4::translation(150, 110) * Matrix4::scaling(1.1, 1.1) * Matrix4::translation(-150, -110),
        Matrix4::translation(-2.5, 0.75),
        Matrix4::translation(150, 110) * Matrix4::scaling(1 / 1.1, 1 / 1.1) * Matrix4::translation(-150, -110),
        Matrix4::translation(40.25, -30),
        Matrix4::scaling(0.5, 0.5),  // much uncovered: the old picture must be gone
        Matrix4::scaling(2.5, 2.5),
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        for (const LayerPtr& l : shapes) l->transform(steps[i]);
        const QImage img = cached(cache);
        EXPECT_TRUE(cache.lastFrameThreaded()) << "step " << i;
        EXPECT_EQ(testutil::maxChannelDifference(img, straight()), 0) << "step " << i;
    }
    // An edit: a new picture, in bands.
    std::static_pointer_cast<ShapeLayer>(shapes[5])->setPathStyleColor(QColor(255, 0, 0));
    const QImage edited = cached(cache);
    EXPECT_TRUE(cache.lastFrameThreaded());
    EXPECT_FALSE(cache.lastFrameFromCache());
    EXPECT_EQ(testutil::maxChannelDifference(edited, straight()), 0);
}

// Dragged folders show a picture of their children placed where the drag has them. A frame of a
// drag paints them in the bands, from their children (through groups, as an import's folder holds
// them), and must equal the picture's replay on one thread exactly: pixels, paint numbers and the
// counter. A folder holding a folder is not painted so, and still looks the same.
TEST(BoardPaintCacheBands, DraggedFoldersInBandsEqualTheirPicturesExactly) {
    const QSizeF size(300, 220);
    LayerList list;
    for (int i = 0; i < BoardPaintCache::kMinLeaves; ++i) {
        Path p;
        p.addRect(QRectF((i * 37) % 290 + 0.4, (i * 53) % 210 + 0.2, 6 + i % 5, 4 + i % 3));
        list.push_back(std::make_shared<ShapeLayer>(p, PathStyle{FillStyle::fromColor(QColor::fromHsv((i * 29) % 360, 180, 210)), std::nullopt}));
    }
    const auto folderOf = [](double x, double y, int n) {
        auto f = std::make_shared<FolderLayer>();
        for (int i = 0; i < n; ++i) {
            Path p;
            if (i % 2) p.addOval(QRectF(x + (i * 13) % 60, y + (i * 7) % 40, 12, 9));
            else p.addRect(QRectF(x + (i * 11) % 60 + 0.5, y + (i * 17) % 40, 10, 14));
            PathStyle style{FillStyle::fromColor(QColor::fromHsv((i * 47) % 360, 230, 200, 170)), std::nullopt};
            if (i % 3 == 0) style.stroke = StrokeStyle::fromColor(QColor(30, 30, 90), 2);
            f->addChild(std::make_shared<ShapeLayer>(p, style));
        }
        return f;
    };
    auto dragged = folderOf(40, 30, 24);
    auto still = folderOf(180, 120, 10);
    list.push_back(dragged);
    list.push_back(still);

    const auto paintOnce = [&](bool banded, BoardPaintCache& cache, const std::optional<LayerOutlineStyle>& style) {
        LayerData::paintCounter = 0;
        QImage img(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        if (banded) cache.paintRun(p, size, list, 0, list.size(), style);
        else for (const LayerPtr& l : list) l->paint(p, size, style);
        return img;
    };
    const auto numbers = [&] {
        std::vector<std::int64_t> n;
        std::function<void(const LayerData&)> walk = [&](const LayerData& l) {
            n.push_back(l.paintIndex);
            for (const LayerPtr& c : l.children) walk(*c);
        };
        for (const LayerPtr& l : list) walk(*l);
        n.push_back(LayerData::paintCounter);
        return n;
    };
    const QPointF pivot(70, 50);
    const auto about = [&](const Matrix4& m) {
        return Matrix4::translation(pivot.x(), pivot.y()) * m * Matrix4::translation(-pivot.x(), -pivot.y());
    };
    LayerOutlineStyle outline;
    outline.width = 1.5;
    // Groups in groups, one of them hidden (its shapes stay visible but are not drawn).
    const auto groupsOf = [&](double x, double y) {
        LayerList shapes = folderOf(x, y, 9)->children;
        auto hidden = std::make_shared<GroupLayer>();
        hidden->addChild(shapes[0]);
        hidden->layerHelper.visible = false;
        auto inner = std::make_shared<GroupLayer>();
        for (std::size_t i = 1; i < 5; ++i) inner->addChild(shapes[i]);
        inner->addChild(hidden);
        auto outer = std::make_shared<GroupLayer>();
        outer->addChild(inner);
        for (std::size_t i = 5; i < shapes.size(); ++i) outer->addChild(shapes[i]);
        return outer;
    };
    enum class Holds { shapes, groups, folder };
    struct Case {
        const char* name;
        std::function<void()> move;
        std::optional<LayerOutlineStyle> style;
        Holds adds = Holds::shapes;
    };
    const std::vector<Case> cases = {
        {"moved", [&] { dragged->transform(Matrix4::translation(13.25, -7.5)); }, std::nullopt},
        {"moved again", [&] { dragged->transform(Matrix4::translation(4, 2)); }, std::nullopt},
        {"scaled", [&] { dragged->transform(about(Matrix4::scaling(1.4, 0.8)), pivot); }, std::nullopt},
        {"flipped", [&] {
             dragged->transform(about(Matrix4::scaling(1.3, 1.3)), pivot);
             dragged->inverseX = true;
         }, std::nullopt},
        {"turned", [&] { dragged->transform(about(Matrix4::rotationZ(0.4)), pivot); }, std::nullopt},
        {"in outline", [&] { dragged->transform(Matrix4::translation(-6.5, 9)); }, outline},
        {"holding groups", [&] { dragged->transform(about(Matrix4::rotationZ(-0.3)), pivot); }, std::nullopt,
         Holds::groups},
        {"holding a folder", [&] { dragged->transform(Matrix4::translation(3, 3)); }, std::nullopt, Holds::folder},
    };
    for (const Case& c : cases) {
        if (c.adds == Holds::groups) dragged->addChild(groupsOf(10, 120));
        if (c.adds == Holds::folder) dragged->addChild(folderOf(20, 140, 4));
        // A drag starts: the folder's plain paint takes its snapshot, then only the snapshot moves.
        dragged->fakePaint = false;
        dragged->inverseX = false;
        BoardPaintCache cache;
        paintOnce(true, cache, c.style);
        dragged->fakePaint = true;
        c.move();
        const QImage banded = paintOnce(true, cache, c.style);
        EXPECT_EQ(cache.lastFrameThreaded(), c.adds != Holds::folder) << c.name;
        const std::vector<std::int64_t> bandedNumbers = numbers();
        const QImage replayed = paintOnce(false, cache, c.style);
        EXPECT_FALSE(dragged->snapshot.pictureStale) << c.name << ": the straight paint played the picture";
        EXPECT_EQ(testutil::maxChannelDifference(banded, replayed), 0) << c.name;
        EXPECT_EQ(bandedNumbers, numbers()) << c.name;
    }
}

// A dragged folder that is all the design (an import dragged into place) is painted once over its
// children's whole reach and then drawn from that image while the drag moves it by whole pixels:
// each such frame must equal the bands' paint of the same frame exactly, pixels and paint numbers,
// including parts that were out of view when the image was painted. A fractional step, a change
// of a child's colour and of its outline paint it anew; a scaled folder is painted in the bands.
TEST(BoardPaintCacheBands, ALoneDraggedFolderMovedByWholePixelsIsDrawnFromItsImageExactly) {
    const QSizeF size(300, 220);
    auto folder = std::make_shared<FolderLayer>();
    auto group = std::make_shared<GroupLayer>();
    for (int i = 0; i < BoardPaintCache::kMinLeaves + 20; ++i) {
        Path p;
        // Some start right of the view and come into it with the drag.
        const double x = (i * 37) % 380 - 20.25, y = (i * 53) % 200 + 0.5;
        if (i % 3 == 0) p.addOval(QRectF(x, y, 9, 7));
        else p.addRect(QRectF(x, y, 6 + i % 5, 4 + i % 3));
        PathStyle style{FillStyle::fromColor(QColor::fromHsv((i * 29) % 360, 190, 210, 150 + i % 100)), std::nullopt};
        if (i % 4 == 0) style.stroke = StrokeStyle::fromColor(QColor(30, 30, 90), 1.5);
        auto shape = std::make_shared<ShapeLayer>(p, style);
        if (i % 2) group->addChild(shape);
        else folder->addChild(shape);
    }
    folder->addChild(group);
    const LayerList list{folder};
    const auto paintWith = [&](BoardPaintCache& cache) {
        LayerData::paintCounter = 0;
        QImage img(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        cache.paintRun(p, size, list, 0, list.size(), std::nullopt);
        std::vector<std::int64_t> numbers;
        std::function<void(const LayerData&)> walk = [&](const LayerData& l) {
            numbers.push_back(l.paintIndex);
            for (const LayerPtr& c : l.children) walk(*c);
        };
        walk(*folder);
        numbers.push_back(LayerData::paintCounter);
        return std::pair{img, numbers};
    };
    BoardPaintCache cache;
    paintWith(cache);  // the plain paint before the press takes the snapshot
    folder->fakePaint = true;
    struct Step {
        const char* name;
        std::function<void()> move;
        bool fromImage;
    };
    const std::vector<Step> steps = {
        {"pressed", [] {}, false},  // the image is painted
        {"moved", [&] { folder->transform(Matrix4::translation(-3, 2)); }, true},
        {"moved again", [&] { folder->transform(Matrix4::translation(-40, -5)); }, true},
        {"and again", [&] { folder->transform(Matrix4::translation(7, 1)); }, true},
        {"by a fraction", [&] { folder->transform(Matrix4::translation(0.5, 0)); }, false},
        {"on from there", [&] { folder->transform(Matrix4::translation(-2, 3)); }, true},
        {"recoloured", [&] { group->children.front()->setPathStyleColor(QColor(255, 0, 0)); }, false},
        {"after the colour", [&] { folder->transform(Matrix4::translation(4, 4)); }, true},
        {"a child reshaped in place",
         [&] { static_cast<ShapeLayer&>(*group->children.back()).path.offset(3, 1); }, false},
        {"after the reshape", [&] { folder->transform(Matrix4::translation(-4, 2)); }, true},
        {"scaled", [&] { folder->transform(Matrix4::scaling(1.25, 1.25), QPointF(100, 100)); }, false},
        {"moved after the scale", [&] { folder->transform(Matrix4::translation(4, 4)); }, false},
    };
    for (const Step& step : steps) {
        step.move();
        const auto [drawn, drawnNumbers] = paintWith(cache);
        EXPECT_EQ(cache.lastFrameFromFolderImage(), step.fromImage) << step.name;
        BoardPaintCache fresh;
        const auto [banded, bandedNumbers] = paintWith(fresh);
        EXPECT_FALSE(fresh.lastFrameFromFolderImage()) << step.name;
        EXPECT_EQ(testutil::maxChannelDifference(drawn, banded), 0) << step.name;
        EXPECT_EQ(drawnNumbers, bandedNumbers) << step.name;
        EXPECT_TRUE(folder->snapshot.pictureStale) << step.name << ": no picture was played";
    }
}

}  // namespace
