// The crop and eraser pages on the real edit page, driven by pointer events through the window:
// drawing, handles, moving, confirming and dismissing a crop; strokes, the brush circle, commits
// and their entries; fixed and scrolling pictures.
#include <gtest/gtest.h>

#include <QScrollBar>

#include "imaging_fixture.h"
#include "support/slider_probe.h"
#include "pages/image_conversion/edit_image_conversion/clip_view.h"
#include "pages/image_conversion/edit_image_conversion/edit_image_conversion_controller.h"
#include "pages/image_conversion/edit_image_conversion/edit_image_conversion_view.h"
#include "pages/image_conversion/edit_image_conversion/eraser_view.h"
#include "pages/image_conversion/edit_image_conversion/image_scroll_view.h"
#include "platform/image_codec.h"

using namespace imagingtest;

namespace {

QImage toolFlat(int w, int h, QRgb colour = qRgb(200, 0, 0)) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(colour);
    return img;
}

class ToolPages : public ImagingDialogTest {
protected:
    // Opens the picture, enters the edit page through its tile and selects a tool: 1 is the eraser
    // and 2 the crop, while 0 shows neither. Returns null if the edit page did not come up.
    EditmageConversionView* editWithTool(int tool, const QImage& picture, int zoomSteps = 0) {
        open(pngOf(picture));
        click(find(QStringLiteral("conversionTile1")));
        auto* edit = qobject_cast<EditmageConversionView*>(view->page());
        EXPECT_TRUE(edit);
        if (!edit) return nullptr;
        // The opening picture becomes history entry 0 later, so tests count from one entry and the
        // first edit makes it two.
        EXPECT_TRUE(testutil::waitUntil([&] { return edit->controller()->history.size() == 1; }));
        edit->controller()->showLoading = [](bool) {};
        edit->controller()->showError = [](const QString&) {};
        // Zooming comes before the tool is chosen, so the tool page is built at its final scale
        // and does not have to adapt to a change.
        for (int i = 0; i < zoomSteps; ++i) edit->controller()->amplifyScale();
        edit->controller()->changeButton(tool);
        testutil::drainEvents();
        return edit;
    }
    ClipPageState* clipState(EditmageConversionView* edit) {
        auto* page = qobject_cast<ClipPage*>(edit->toolPage());
        EXPECT_TRUE(page);
        if (!page) return nullptr;
        // The picture is decoded after the page appears. A crop confirmed before that would have
        // nothing to cut, so tests get the state only once it is ready.
        EXPECT_TRUE(testutil::waitUntil([&] { return page->state()->pictureReady(); }));
        testutil::drainEvents();
        return page->state();
    }
    _EraserPageState* eraserState(EditmageConversionView* edit) {
        auto* page = qobject_cast<EraserPage*>(edit->toolPage());
        EXPECT_TRUE(page);
        if (!page) return nullptr;
        // A null image means that decoding is not finished. One test below needs exactly that
        // moment and therefore does not use this helper.
        EXPECT_TRUE(testutil::waitUntil([&] { return !page->state()->image().isNull(); }));
        testutil::drainEvents();
        return page->state();
    }
    // Pointer events as the window gets them; points in `on`'s coordinates.
    // The dialog is a window of its own.
    QPoint at(QWidget* on, QPointF p) { return on->mapTo(on->window(), p.toPoint()); }
    QWindow* windowOf(QWidget* on) { return on->window()->windowHandle(); }
    // Events go to the window and not to the widget, so the usual hit testing decides who receives
    // them, including overlays and handles.
    void press(QWidget* on, QPointF p) { QTest::mousePress(windowOf(on), Qt::LeftButton, {}, at(on, p)); }
    void moveTo(QWidget* on, QPointF p) { QTest::mouseMove(windowOf(on), at(on, p)); }
    void release(QWidget* on, QPointF p) { QTest::mouseRelease(windowOf(on), Qt::LeftButton, {}, at(on, p)); }
    // A path with one point is a plain click. The first move comes before the press, so the widget
    // under the pointer sees a hover first, as with a real mouse.
    void drag(QWidget* on, const QList<QPointF>& path) {
        moveTo(on, path.first());
        press(on, path.first());
        for (qsizetype i = 1; i < path.size(); ++i) moveTo(on, path[i]);
        release(on, path.last());
        testutil::drainEvents();
    }
    // The midpoint gives the drag a position between its ends, so the rectangle grows in two
    // moves.
    void drawRect(ClipPageState* s, QPointF a, QPointF b) { drag(s, {a, (a + b) / 2, b}); }
    QPointF anchorOf(ClipPageState* s, MovePointPosition role) { return s->handleRect(role).center(); }
    // Drags a handle (or the frame's centre for `all`) by d.
    void grabBy(ClipPageState* s, MovePointPosition role, QPointF d) {
        const QPointF from = role == MovePointPosition::all ? s->rectangle().center() : anchorOf(s, role);
        drag(s, {from, from + d / 2, from + d});
    }
    // Decodes the stored bytes of an entry, so tests check what was committed and not what is on
    // screen. A failed decode gives a null image.
    QImage entryImage(EditImageConversionController& c, int index) {
        std::optional<QImage> img = ImageCodec::decode(c.history[index].bytes);
        return img ? img->convertToFormat(QImage::Format_ARGB32) : QImage();
    }
};

// ---- crop

TEST_F(ToolPages, AClickOrADragBackToItsStartLeavesTheCropEmpty) {
    auto* edit = editWithTool(2, toolFlat(200, 100));
    ASSERT_TRUE(edit);
    ClipPageState* s = clipState(edit);
    ASSERT_TRUE(s);
    // A press and release on one spot has no extent, so no rectangle may remain.
    drag(s, {QPointF(100, 200)});
    EXPECT_EQ(s->workType, WorkType::start);
    EXPECT_FALSE(s->grabWidget(MovePointPosition::all)->isVisible());
    // This drag does move, but it ends where it began. The end position counts and not the
    // distance travelled, so the crop stays empty.
    drag(s, {QPointF(100, 200), QPointF(140, 230), QPointF(100, 200)});
    EXPECT_EQ(s->workType, WorkType::start);
    EXPECT_FALSE(s->crossButton()->isVisible());
    drawRect(s, QPointF(100, 200), QPointF(150, 260));
    EXPECT_EQ(s->workType, WorkType::end);
    // From (100, 200) to (150, 260) the size is 50 by 60, exact to the unit.
    EXPECT_EQ(s->rectangle(), QRectF(100, 200, 50, 60));
    EXPECT_TRUE(s->grabWidget(MovePointPosition::leftTop)->isVisible());
}

TEST_F(ToolPages, DraggingOutOfTheAreaEndsTheRectangleAtTheBorder) {
    // The crop area is 376 by 452, so these are its four borders. The coordinate that does not
    // cross a border is kept, as with (-20, 250), which ends at (0, 250).
    const struct {
        const char* name;
        QPointF out;
        QPointF end;
    } cases[] = {{"left", QPointF(-20, 250), QPointF(0, 250)},
                 {"right", QPointF(400, 250), QPointF(376, 250)},
                 {"top", QPointF(150, -15), QPointF(150, 0)},
                 {"bottom", QPointF(150, 470), QPointF(150, 452)}};
    auto* edit = editWithTool(2, toolFlat(200, 100));
    ASSERT_TRUE(edit);
    ClipPageState* s = clipState(edit);
    ASSERT_TRUE(s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the rectangle of the previous case, so the next press draws a new one and does
        // not grab a handle.
        s->cross();
        // The last point checks that the drag is over once it has left the area. On the left it
        // would be (-15, 255); if it were still followed, the end would be (0, 255) and not (0,
        // 250).
        drag(s, {QPointF(150, 250), QPointF(170, 260), c.out, c.out + QPointF(5, 5)});
        EXPECT_EQ(s->workType, WorkType::end);
        EXPECT_EQ(s->endPoint.position, c.end);
        EXPECT_EQ(s->startPoint.position, QPointF(150, 250));
    }
}

TEST_F(ToolPages, EveryHandleMovesItsOwnEdgesWhicheverWayTheRectangleWasDrawn) {
    // The two distances differ, so a handle that mixed up the axes would give wrong numbers.
    const QPointF d(10, 7);
    const struct {
        MovePointPosition role;
        QRectF expected;  // from (100, 150, 100, 100)
        Qt::CursorShape cursor;
    } handles[] = {
        {MovePointPosition::left, QRectF(110, 150, 90, 100), Qt::SizeHorCursor},
        {MovePointPosition::right, QRectF(100, 150, 110, 100), Qt::SizeHorCursor},
        {MovePointPosition::top, QRectF(100, 157, 100, 93), Qt::SizeVerCursor},
        {MovePointPosition::bottom, QRectF(100, 150, 100, 107), Qt::SizeVerCursor},
        {MovePointPosition::leftTop, QRectF(110, 157, 90, 93), Qt::SizeFDiagCursor},
        {MovePointPosition::rightBottom, QRectF(100, 150, 110, 107), Qt::SizeFDiagCursor},
        {MovePointPosition::rightTop, QRectF(100, 157, 110, 93), Qt::SizeBDiagCursor},
        {MovePointPosition::leftBottom, QRectF(110, 150, 90, 107), Qt::SizeBDiagCursor},
    };
    // The four ways to draw the same square, one from each corner. Handles must go by where an
    // edge lies now and not by which end was pressed first.
    const std::pair<QPointF, QPointF> directions[] = {{QPointF(100, 150), QPointF(200, 250)},
                                                      {QPointF(200, 250), QPointF(100, 150)},
                                                      {QPointF(200, 150), QPointF(100, 250)},
                                                      {QPointF(100, 250), QPointF(200, 150)}};
    auto* edit = editWithTool(2, toolFlat(200, 100));
    ASSERT_TRUE(edit);
    ClipPageState* s = clipState(edit);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->grabWidget(MovePointPosition::all)->cursor().shape(), Qt::SizeAllCursor);
    for (const auto& [from, to] : directions) {
        for (const auto& h : handles) {
            SCOPED_TRACE(testing::Message() << "drawn from " << from.x() << "," << from.y() << " handle " << int(h.role));
            s->cross();
            drawRect(s, from, to);
            // All four directions give the same normalised rectangle, so one table of expected
            // results serves them all.
            ASSERT_EQ(s->rectangle(), QRectF(100, 150, 100, 100));
            EXPECT_EQ(s->grabWidget(h.role)->cursor().shape(), h.cursor);
            grabBy(s, h.role, d);
            EXPECT_EQ(s->rectangle(), h.expected);
            // Far past the area: clamped to it.
            grabBy(s, h.role, QPointF(-1000, -1000));
            // Only the borders are checked from here on, because a handle dragged this far can
            // pass the opposite edge and swap sides with it.
            const QRectF r = s->rectangle();
            EXPECT_GE(r.left(), 0);
            EXPECT_GE(r.top(), 0);
            grabBy(s, h.role, QPointF(2000, 2000));
            EXPECT_LE(s->rectangle().right(), 376);
            EXPECT_LE(s->rectangle().bottom(), 452);
        }
    }
}

TEST_F(ToolPages, MovingTheWholeAgainstEachBorderKeepsItsSize) {
    // The size stays at 100 by 80, so the furthest position is 376 - 100 = 276 to the right and
    // 452 - 80 = 372 downwards.
    const struct {
        const char* name;
        QPointF d;
        QRectF expected;
    } cases[] = {{"left", QPointF(-500, 0), QRectF(0, 150, 100, 80)},
                 {"right", QPointF(500, 0), QRectF(276, 150, 100, 80)},
                 {"up", QPointF(0, -500), QRectF(100, 0, 100, 80)},
                 {"down", QPointF(0, 500), QRectF(100, 372, 100, 80)},
                 {"inside", QPointF(20, 10), QRectF(120, 160, 100, 80)}};
    auto* edit = editWithTool(2, toolFlat(200, 100));
    ASSERT_TRUE(edit);
    ClipPageState* s = clipState(edit);
    ASSERT_TRUE(s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s->cross();
        // Drawn from the bottom right to the top left, so moving is also checked with the start
        // point beyond the end point.
        drawRect(s, QPointF(200, 230), QPointF(100, 150));
        grabBy(s, MovePointPosition::all, c.d);
        EXPECT_EQ(s->rectangle(), c.expected);
    }
}

TEST_F(ToolPages, TheLeftHandlePastTheRightEdgeSwapsAndZeroWidthCropsNothing) {
    auto* edit = editWithTool(2, toolFlat(200, 100));
    ASSERT_TRUE(edit);
    ClipPageState* s = clipState(edit);
    ASSERT_TRUE(s);
    drawRect(s, QPointF(100, 150), QPointF(200, 250));
    // The left edge goes from 100 to 250, past the right edge at 200. The old right edge becomes
    // the left one, which leaves 200 to 250.
    grabBy(s, MovePointPosition::left, QPointF(150, 0));
    EXPECT_EQ(s->rectangle(), QRectF(200, 150, 50, 100));
    // The next press takes the roles afresh: the left handle is the left edge again.
    grabBy(s, MovePointPosition::left, QPointF(50, 0));
    EXPECT_EQ(s->rectangle(), QRectF(250, 150, 0, 100));
    click(s->checkButton());
    testutil::drainEvents();
    // A cut would run on the thread pool and report back through the event loop. Waiting for the
    // pool and draining again makes a wrongly added entry visible before the count is checked.
    QThreadPool::globalInstance()->waitForDone();
    testutil::drainEvents();
    EXPECT_EQ(edit->controller()->history.size(), 1);
    // Confirming clears the rectangle even though nothing was cut.
    EXPECT_EQ(s->workType, WorkType::start);
}

TEST_F(ToolPages, TheButtonBarSitsBelowOrAboveWithItsRightEndHalfAPixelPast) {
    // The bar goes 10 below the rectangle, so a bottom of 250 gives 260 and 430 gives 440. From
    // 431 on it moves above, where its height of 24 and the gap of 10 put it at 300 - 34 = 266.
    const struct {
        QPointF a, b;
        double barTop;
    } cases[] = {{QPointF(100, 150), QPointF(200, 250), 260},
                 {QPointF(100, 300), QPointF(200, 430), 440},
                 {QPointF(100, 300), QPointF(200, 431), 266},
                 {QPointF(100, 300), QPointF(200, 452), 266}};
    auto* edit = editWithTool(2, toolFlat(200, 100));
    ASSERT_TRUE(edit);
    ClipPageState* s = clipState(edit);
    ASSERT_TRUE(s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.b.y());
        s->cross();
        // The last case releases 5 units past the border and relies on the clamping to bring the
        // bottom edge to exactly 452.
        drawRect(s, c.a, c.b + QPointF(0, c.b.y() >= 452 ? 5 : 0));
        const QRectF bar = s->buttonBarRect();
        EXPECT_EQ(bar.top(), c.barTop);
        // For a right edge of 200 the bar ends at 200.5, and with its width of 48.5 it begins at
        // 152.
        EXPECT_EQ(bar.right(), s->rectangle().right() + 0.5);
        EXPECT_EQ(bar.size(), QSizeF(48.5, 24));
        EXPECT_TRUE(s->crossButton()->isVisible());
    }
    click(s->crossButton());
    EXPECT_EQ(s->workType, WorkType::start);
    EXPECT_FALSE(s->checkButton()->isVisible());
}

TEST_F(ToolPages, ConfirmingAFixedPictureCutsBackToItAndAMissCropsNothing) {
    // 200 x 100 at 100 %: shown at (88, 176) .. (288, 276).
    QImage picture = toolFlat(200, 100);
    // The ten blue columns mark the left edge of the picture, so a cut can show which column it
    // starts from.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 10; ++x) picture.setPixel(x, y, qRgb(0, 0, 200));
    auto* edit = editWithTool(2, picture);
    ASSERT_TRUE(edit);
    EditImageConversionController& c = *edit->controller();
    ClipPageState* s = clipState(edit);
    ASSERT_TRUE(s);
    // This rectangle lies wholly outside the picture, so confirming it adds no entry but still
    // clears the crop.
    drawRect(s, QPointF(10, 10), QPointF(60, 60));
    click(s->checkButton());
    QThreadPool::globalInstance()->waitForDone();
    testutil::drainEvents();
    EXPECT_EQ(c.history.size(), 1);
    EXPECT_EQ(s->workType, WorkType::start);

    // Only the overlap with the picture is cut: x from 88 to 150 gives 62 and y from 176 to 200
    // gives 24.
    drawRect(s, QPointF(50, 150), QPointF(150, 200));
    click(s->checkButton());
    ASSERT_TRUE(testutil::waitUntil([&] { return c.history.size() == 2; }));
    const QImage cut = entryImage(c, 1);
    EXPECT_EQ(cut.size(), QSize(62, 24));
    // Blue at column 0 and red at column 10 show that the cut starts at the very first column of
    // the picture and not at the rectangle's own left edge.
    EXPECT_EQ(cut.pixel(0, 0), qRgb(0, 0, 200));
    EXPECT_EQ(cut.pixel(10, 0), qRgb(200, 0, 0));
}

TEST_F(ToolPages, AScrollingPictureIsCutAtTheOffsetsOfTheConfirmEvenWhenNarrow) {
    // The narrow picture needs scrolling in height only, so it can be centred across the view and
    // scrolled at the same time. Both shifts have to go into the cut.
    const struct {
        const char* name;
        QSize pixels;
        int zoomSteps;
    } cases[] = {{"wide", QSize(800, 300), 1}, {"narrow and tall", QSize(100, 600), 1}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Columns striped by tens so the cut's first column tells where it began.
        QImage picture(tc.pixels, QImage::Format_ARGB32);
        // Green holds the row number modulo 256, so the first pixel of the cut also tells which
        // row it came from.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb((x / 10) % 2 ? 250 : 0, y % 256, 0));
        auto* edit = editWithTool(2, picture, tc.zoomSteps);
        ASSERT_TRUE(edit);
        EditImageConversionController& c = *edit->controller();
        ClipPageState* s = clipState(edit);
        ASSERT_TRUE(s);
        ImageScrollView* scroll = s->scrollView();
        ASSERT_TRUE(scroll);
        EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        scroll->horizontalScrollBar()->setValue(30);
        scroll->verticalScrollBar()->setValue(40);
        testutil::drainEvents();
        // Read back and not assumed, because a scroll bar limits a value to its range and may have
        // nowhere to go in one direction.
        const double hs = scroll->horizontalScrollBar()->value(), vs = scroll->verticalScrollBar()->value();
        // 20 units into the visible part of the picture.
        const double pictureLeft = scroll->centringOffset() - hs;
        // The maximum keeps the start inside both the view and the picture. With a left edge at
        // -30 it is 20, which is 50 units into the picture.
        const double left = std::max(pictureLeft, 0.0) + 20;
        drawRect(s, QPointF(left, 30), QPointF(left + 50, 90));
        // Source pixels for each displayed unit; below 1 when the picture is shown enlarged.
        const double ratio = tc.pixels.width() / s->renderedSize()->width();
        click(s->checkButton());
        ASSERT_TRUE(testutil::waitUntil([&] { return c.history.size() == 2; }));
        const double px = left - pictureLeft;
        const QImage cut = entryImage(c, 1);
        // Both edges are truncated separately, and the width is their difference. With a ratio of
        // 0.75 and edges at 50 and 100 that is 75 - 37 = 38, while truncating the width itself
        // would give 37.
        EXPECT_EQ(cut.width(), int((px + 50) * ratio) - int(px * ratio));
        EXPECT_EQ(qGreen(cut.pixel(0, 0)), int((30 + vs) * ratio) % 256);
        // An odd stripe of ten columns has red 250 and an even one 0, so the colour confirms the
        // starting column to within its stripe.
        EXPECT_EQ(qRed(cut.pixel(0, 0)), (int(px * ratio) / 10) % 2 ? 250 : 0);
        EXPECT_EQ(qAlpha(cut.pixel(0, 0)), 255);
        // The dialog must be gone before the next case opens its own over the same host.
        route->pop();
        testutil::waitUntil([] { return ModalRoute::openRoutes().isEmpty(); });
    }
}

TEST_F(ToolPages, TheVeilIsClearInsideTheRectangleAndTheHandlesSitAroundTheirAnchors) {
    QImage canvas(376, 452, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        // The painter lives in its own block, so it has finished with the canvas before the pixels
        // are read.
        QPainter p(&canvas);
        // The start point is the bottom right corner, so this also covers a rectangle drawn
        // backwards.
        clip::ImagePainter(WorkType::end, {QPointF(200, 250)}, {QPointF(100, 150)}).paint(p, QSizeF(376, 452));
    }
    const QImage veil = canvas.convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(veil.pixel(10, 10), qRgba(0, 0, 0, 76));
    // Column 99 is veiled and column 100 is clear, while (199, 249) is the last clear pixel. The
    // clear part thus covers exactly 100 by 100 pixels.
    EXPECT_EQ(veil.pixel(99, 200), qRgba(0, 0, 0, 76));
    EXPECT_EQ(qAlpha(veil.pixel(100, 150)), 0);
    EXPECT_EQ(qAlpha(veil.pixel(150, 200)), 0);
    EXPECT_EQ(qAlpha(veil.pixel(199, 249)), 0);
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        // Before a rectangle has been finished there is no veil at all, even if two points are
        // given.
        clip::ImagePainter(WorkType::start, {QPointF(200, 250)}, {QPointF(100, 150)}).paint(p, QSizeF(376, 452));
    }
    EXPECT_EQ(qAlpha(canvas.pixel(10, 10)), 0);

    auto* edit = editWithTool(2, toolFlat(200, 100));
    ASSERT_TRUE(edit);
    ClipPageState* s = clipState(edit);
    ASSERT_TRUE(s);
    drawRect(s, QPointF(100, 150), QPointF(200, 250));
    const QRectF h = s->handleRect(MovePointPosition::leftTop);
    // The handle is 6 wide and its centre is (100.5, 150.5), half a unit past the corner at (100,
    // 150).
    EXPECT_EQ(h, QRectF(97.5, 147.5, 6, 6));
    const QImage shot = s->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shot.pixel(100, 150), qRgb(255, 255, 255));
    int accent = 0;
    // Counts accent pixels along one row through the handle. The range of 2 to 4 leaves room for
    // each border to cover one or two columns.
    for (int x = 96; x <= 104; ++x) accent += shot.pixel(x, 150) == qRgb(0x1E, 0xCA, 0xD3);
    EXPECT_GE(accent, 2);  // the handle's left and right borders
    EXPECT_LE(accent, 4);
}

// ---- eraser

TEST_F(ToolPages, AClickCommitsAnEntryAndErasesNothing) {
    auto* edit = editWithTool(1, toolFlat(200, 100));
    ASSERT_TRUE(edit);
    EditImageConversionController& c = *edit->controller();
    _EraserPageState* s = eraserState(edit);
    ASSERT_TRUE(s);
    // A click makes a tap and an up sample but no line between two places, so the new entry has
    // the same pixels as the one before.
    drag(s->surface(), {QPointF(50, 50)});
    ASSERT_TRUE(testutil::waitUntil([&] { return c.history.size() == 2; }));
    const QImage after = entryImage(c, 1);
    ASSERT_EQ(after.size(), QSize(200, 100));
    // Every seventh pixel in both directions is enough to notice a brush mark, and keeps the check
    // short.
    for (int y = 0; y < 100; y += 7)
        for (int x = 0; x < 200; x += 7) ASSERT_EQ(after.pixel(x, y), qRgb(200, 0, 0));
    ASSERT_EQ(s->points()->points().size(), 2);
    EXPECT_EQ(s->points()->points()[0].type, eraser::PointType::tap);
    EXPECT_EQ(s->points()->points()[1].type, eraser::PointType::up);
}

TEST_F(ToolPages, TheBrushSizeSlidersDrawTheEightWideRingThumb) {
    auto* edit = editWithTool(1, toolFlat(200, 100));
    ASSERT_TRUE(edit);
    for (CustomSlider* slider : {edit->eraserSlider(), edit->toleranceSlider()}) {
        ASSERT_TRUE(slider->shapedTheme()) << slider->objectName().toStdString();
        EXPECT_EQ(slider->shapedTheme()->thumbShape.preferredSize(), QSizeF(8, 8));
    }
    ASSERT_TRUE(edit->eraserSlider()->isVisible());
    // Measures the thumb as it is really drawn, in the accent colour, where the check above only
    // asks the theme. The tolerance of 1 allows for soft edges.
    const SeenThumb seen = seenThumb(*edit->eraserSlider(), QColor::fromRgba(0xFF1ECAD3));
    EXPECT_NEAR(seen.outer, 8, 1);
    EXPECT_NEAR(seen.inner, 5, 1);
}

TEST_F(ToolPages, StrokesKeepTheirWidthsAcrossASizeChangeAndErasedPixelsAreTransparentWhite) {
    auto* edit = editWithTool(1, toolFlat(200, 100));
    ASSERT_TRUE(edit);
    EditImageConversionController& c = *edit->controller();
    _EraserPageState* s = eraserState(edit);
    ASSERT_TRUE(s);
    c.sliderValueChanged(10, SliderType::size);
    drag(s->surface(), {QPointF(20, 30), QPointF(50, 30), QPointF(80, 30)});
    // The entry count alone is not enough: the size may change only when no edit is pending, so
    // the first stroke is certainly finished at width 10.
    ASSERT_TRUE(testutil::waitUntil([&] { return c.history.size() == 2 && c.pendingEdits() == 0; }));
    c.sliderValueChanged(40, SliderType::size);
    drag(s->surface(), {QPointF(120, 60), QPointF(150, 60), QPointF(180, 60)});
    ASSERT_TRUE(testutil::waitUntil([&] { return c.history.size() == 3 && c.pendingEdits() == 0; }));
    const QImage after = entryImage(c, 2);
    // Counts the fully transparent pixels in one column. Across a horizontal stroke that is the
    // brush width: about rows 25 to 35 at x = 50 and rows 40 to 80 at x = 150.
    auto clearedIn = [&](int x) {
        int n = 0;
        for (int y = 0; y < after.height(); ++y) n += qAlpha(after.pixel(x, y)) == 0;
        return n;
    };
    EXPECT_NEAR(clearedIn(50), 10, 2);
    EXPECT_NEAR(clearedIn(150), 40, 2);
    // Erased pixels have alpha 0 but white colour values, so a later step that ignores alpha sees
    // white and not black or the old red.
    EXPECT_EQ(after.pixel(50, 30), qRgba(255, 255, 255, 0));
    EXPECT_EQ(after.pixel(150, 60), qRgba(255, 255, 255, 0));
    EXPECT_EQ(after.pixel(50, 80), qRgb(200, 0, 0));
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            const int a = qAlpha(after.pixel(x, y));
            // No partly transparent pixels are allowed, so the edges of a stroke must be hard and
            // not smoothed.
            ASSERT_TRUE(a == 0 || a == 255) << x << "," << y;
        }
}

TEST_F(ToolPages, TheCircleFollowsTheHoverHidesWhileDraggingAndShowsAtTheRelease) {
    auto* edit = editWithTool(1, toolFlat(200, 100));
    ASSERT_TRUE(edit);
    _EraserPageState* s = eraserState(edit);
    ASSERT_TRUE(s);
    QWidget* surface = s->surface();
    moveTo(surface, QPointF(40, 40));
    EXPECT_TRUE(s->hovering);
    EXPECT_EQ(s->pointer, QPointF(40, 40));
    moveTo(surface, QPointF(60, 45));
    EXPECT_EQ(s->pointer, QPointF(60, 45));
    // Taken after the hover moves, so only the press and the drag fall under the comparison below.
    const int builds = s->buildCount();
    press(surface, QPointF(60, 45));
    moveTo(surface, QPointF(80, 50));
    EXPECT_FALSE(s->hovering);
    moveTo(surface, QPointF(90, 50));
    EXPECT_EQ(s->buildCount(), builds);  // samples repaint the surface only
    release(surface, QPointF(90, 50));
    EXPECT_TRUE(s->hovering);
    EXPECT_EQ(s->pointer, QPointF(90, 50));
    // The circle is drawn over the picture at the pointer.
    s->hovering = true;
    s->pointer = QPointF(150, 50);
    const QImage shot = surface->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The picture has no green, so any green here comes from the circle. The line may fall on row
    // 29 or 30 or on both, hence the sum. The next check shows that the circle is not filled.
    EXPECT_GT(qGreen(shot.pixel(150, 29)) + qGreen(shot.pixel(150, 30)), 150);  // radius 20 above the centre
    EXPECT_EQ(shot.pixel(150, 50), qRgb(200, 0, 0));
}

TEST_F(ToolPages, AZoomOrAnUndoDropsTheSamplesFromTheScreen) {
    auto* edit = editWithTool(1, toolFlat(200, 100));
    ASSERT_TRUE(edit);
    EditImageConversionController& c = *edit->controller();
    _EraserPageState* s = eraserState(edit);
    ASSERT_TRUE(s);
    drag(s->surface(), {QPointF(20, 50), QPointF(100, 50), QPointF(180, 50)});
    ASSERT_TRUE(testutil::waitUntil([&] { return c.history.size() == 2 && c.pendingEdits() == 0; }));
    testutil::drainEvents();
    EXPECT_FALSE(s->points()->points().isEmpty());  // a commit keeps them
    c.backList();
    testutil::drainEvents();
    EXPECT_TRUE(s->points()->points().isEmpty());
    // The older entry has to be decoded before the surface can show it, so the red pixel under the
    // former stroke is awaited.
    ASSERT_TRUE(testutil::waitUntil([&] {
        return s->surface()->grab().toImage().pixel(100, 50) == qRgb(200, 0, 0);
    }));
    // Goes forward again first, so the next stroke is added as the third entry.
    c.nextList();
    drag(s->surface(), {QPointF(20, 80), QPointF(100, 80)});
    ASSERT_TRUE(testutil::waitUntil([&] { return c.history.size() == 3 && c.pendingEdits() == 0; }));
    c.amplifyScale();
    testutil::drainEvents();
    EXPECT_TRUE(s->points()->points().isEmpty());
    // Another display size at the same zoom (an entry fitted anew) drops them too.
    auto* page = qobject_cast<EraserPage*>(edit->toolPage());
    ASSERT_TRUE(page);
    s->points()->addPoint({QPointF(20, 20), eraser::PointType::tap, 0});
    // Only the width differs from the page's current inputs, so nothing but the display size can
    // be the cause of the samples being dropped.
    page->setInputs(page->imageBytes, page->displayWidth - 10, page->displayHeight, page->historyIndex, page->zoom, false);
    EXPECT_TRUE(s->points()->points().isEmpty());
}

TEST_F(ToolPages, TwoQuickStrokesBecomeTwoEntriesInReleaseOrder) {
    auto* edit = editWithTool(1, toolFlat(200, 100));
    ASSERT_TRUE(edit);
    EditImageConversionController& c = *edit->controller();
    _EraserPageState* s = eraserState(edit);
    ASSERT_TRUE(s);
    QWidget* surface = s->surface();
    // drag() is not used because it drains the events. Here the second stroke begins while the
    // commit of the first may still be running.
    for (double y : {20.0, 70.0}) {
        moveTo(surface, QPointF(20, y));
        press(surface, QPointF(20, y));
        moveTo(surface, QPointF(100, y));
        release(surface, QPointF(100, y));
    }
    ASSERT_TRUE(testutil::waitUntil([&] { return c.history.size() == 3 && c.pendingEdits() == 0; }));
    const QImage first = entryImage(c, 1), second = entryImage(c, 2);
    EXPECT_EQ(qAlpha(first.pixel(60, 20)), 0);
    // The first entry must not contain the second stroke yet, while the second entry holds both.
    // So each commit works on the samples up to its own release.
    EXPECT_EQ(qAlpha(first.pixel(60, 70)), 255);
    EXPECT_EQ(qAlpha(second.pixel(60, 20)), 0);
    EXPECT_EQ(qAlpha(second.pixel(60, 70)), 0);
}

TEST_F(ToolPages, AReleaseBeforeTheDecodeCommitsNothingAndItsSamplesGoWithTheNext) {
    // Starts with tool 0, since editWithTool() drains the events after choosing the tool and the
    // decode could already be finished by then.
    auto* edit = editWithTool(0, toolFlat(200, 100));
    ASSERT_TRUE(edit);
    EditImageConversionController& c = *edit->controller();
    c.changeButton(1);  // the page starts decoding; no event has run yet
    auto* page = qobject_cast<EraserPage*>(edit->toolPage());
    ASSERT_TRUE(page);
    _EraserPageState* s = page->state();
    ASSERT_TRUE(s->image().isNull());
    // The samples are added directly, since a real pointer event would let the event loop run and
    // could bring in the decoded picture.
    s->points()->addPoint({QPointF(20, 50), eraser::PointType::tap, 0});
    s->points()->addPoint({QPointF(100, 50), eraser::PointType::move, 20});
    s->createCanvas();
    // Without a decoded picture there is nothing to draw on, so no commit is started, but the
    // samples are kept.
    EXPECT_EQ(s->pendingCommits(), 0);
    ASSERT_TRUE(testutil::waitUntil([&] { return !s->image().isNull(); }));
    // This click is far from the early samples, so the cleared pixel at (60, 50) below can only
    // come from them.
    drag(s->surface(), {QPointF(150, 90)});
    ASSERT_TRUE(testutil::waitUntil([&] { return c.history.size() == 2 && c.pendingEdits() == 0; }));
    testutil::drainEvents();
    // Checked again after a drain, so an entry added late by the early release would be noticed.
    EXPECT_EQ(c.history.size(), 2);
    EXPECT_EQ(qAlpha(entryImage(c, 1).pixel(60, 50)), 0);
}

TEST_F(ToolPages, ADragBegunOnAScrollBarErasesNothing) {
    auto* edit = editWithTool(1, toolFlat(800, 300), 1);
    ASSERT_TRUE(edit);
    EditImageConversionController& c = *edit->controller();
    _EraserPageState* s = eraserState(edit);
    ASSERT_TRUE(s);
    ImageScrollView* scroll = s->scrollView();
    ASSERT_TRUE(scroll);
    QScrollBar* bar = scroll->horizontalScrollBar();
    const QPointF onBar(20, bar->height() / 2.0);
    // The drag begins on the bar and then runs 200 units up over the picture. The bar keeps the
    // pointer until the release, so the eraser must not see any of it.
    drag(bar, {onBar, onBar + QPointF(40, -100), onBar + QPointF(80, -200)});
    QThreadPool::globalInstance()->waitForDone();
    testutil::drainEvents();
    EXPECT_TRUE(s->points()->points().isEmpty());
    EXPECT_EQ(c.history.size(), 1);
    // A press in the picture area draws as usual, in the picture's own coordinates.
    QWidget* content = s->pointerLayer();
    // Points on the surface are picture coordinates and include the scrolled part: with the bar at
    // 40 the point is x = 70, seen 30 units into the view. mapTo() turns it into the layer's own
    // coordinates for the event.
    const QPointF inPicture = s->surface()->mapTo(content, QPointF(scroll->horizontalScrollBar()->value() + 30, 40));
    drag(content, {inPicture, inPicture + QPointF(30, 0)});
    ASSERT_TRUE(testutil::waitUntil([&] { return c.history.size() == 2; }));
    ASSERT_FALSE(s->points()->points().isEmpty());
    // The stored sample is in picture coordinates again, so the scroll offset is neither lost nor
    // added twice.
    EXPECT_EQ(s->points()->points().first().position, QPointF(scroll->horizontalScrollBar()->value() + 30, 40));
}

}  // namespace
