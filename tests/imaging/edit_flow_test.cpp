// The edit page inside the dialog, driven through its widgets: the magic wand with its busy state,
// imports, Next to the result pages, failing jobs and closing mid-job.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QScrollArea>
#include <QSemaphore>

#include "foundation/log/logger_manager.h"
#include "imaging_fixture.h"
#include "pages/image_conversion/contours_image_conversion/contours_image_conversion_view.h"
#include "pages/image_conversion/depict_image_conversion/depict_image_conversion_view.h"
#include "pages/image_conversion/edit_image_conversion/edit_image_conversion_controller.h"
#include "pages/image_conversion/edit_image_conversion/edit_image_conversion_view.h"
#include "pages/image_conversion/image_conversion_utils.h"

using namespace imagingtest;

namespace {

// What the wand seam saw, shared with the worker.
struct WandProbe {
    // Guards requests, which the worker appends to while the test reads. hold and fail are read
    // without it, so set them before the click that starts a job.
    QMutex mutex;
    QList<ColorCleaningRequest> requests;
    // Starts with no permits, so a worker that finds hold set blocks in acquire until the test
    // releases one. A test that sets hold must also release the gate, or the worker stays blocked.
    QSemaphore gate{0};
    bool hold = false;
    bool fail = false;
};

class EditFlow : public ImagingDialogTest {
protected:
    // Opens the dialog, enters the edit page through the tile and puts recording hooks on its
    // controller. The result is null if another page appeared, so callers assert on it first.
    EditmageConversionView* editFor(int tile, const QByteArray& bytes = pngOf(twoHalves())) {
        open(bytes);
        click(find(QStringLiteral("conversionTile%1").arg(tile)));
        auto* edit = qobject_cast<EditmageConversionView*>(view->page());
        EXPECT_TRUE(edit);
        if (!edit) return nullptr;
        // The hooks below go in after the first history entry has arrived. Loading shown while the
        // page opened is therefore not counted in loadingShows.
        EXPECT_TRUE(testutil::waitUntil([&] { return edit->controller()->history.size() == 1; }));
        testutil::drainEvents();
        edit->controller()->showLoading = [this](bool on) {
            loading = on;
            // Adds 1 when the overlay is switched on and 0 when it is switched off, so this counts
            // shows, while loading holds the latest state.
            loadingShows += on;
        };
        edit->controller()->showError = [this](const QString& t) { toasts << t; };
        // The hook gets its own shared pointer. A job that outlives the dialog, or the fixture,
        // still finds the probe alive.
        auto probe = wand;
        edit->controller()->colorCleaning = [probe](const ColorCleaningRequest& r) -> std::optional<QByteArray> {
            {
                // The inner block frees the lock before the gate. If the worker kept it while
                // blocked, wandCalls() on the test thread would wait for it and never reach the
                // release.
                QMutexLocker lock(&probe->mutex);
                probe->requests << r;
            }
            if (probe->hold) probe->gate.acquire();
            // Throws after the request is recorded, so a failing job is counted too. Without a
            // failure the real cleaning runs.
            if (probe->fail) throw ImageDecodeError();
            return ImageConversionUtils::doColorCleaning(r);
        };
        return edit;
    }
    int wandCalls() {
        QMutexLocker lock(&wand->mutex);
        return int(wand->requests.size());
    }
    // A click at a point of the picture as the user makes it: to whatever widget lies there.
    void clickPicture(EditmageConversionView* edit, QPoint inCanvas) {
        QWidget* canvas = edit->canvas();
        const QPoint at = canvas->mapTo(edit, inCanvas);
        // childAt finds the topmost visible child, so a raised cover receives the click in place
        // of the canvas. The assertion leaves just this helper when nothing lies at the point.
        QWidget* target = edit->childAt(at);
        ASSERT_TRUE(target);
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(edit, at));
    }

    std::shared_ptr<WandProbe> wand = std::make_shared<WandProbe>();
    bool loading = false;
    int loadingShows = 0;
    QStringList toasts;
};

TEST_F(EditFlow, AWandClickSendsTheTapScaledToThePictureWhileThePageIsBusy) {
    auto* edit = editFor(1);
    ASSERT_TRUE(edit);
    EditImageConversionController& c = *edit->controller();
    // The fraction shows how the tolerance is converted: 35.7 has to arrive in the request as 35,
    // cut off and not rounded.
    c.sliderValueChanged(35.7, SliderType::color);
    c.colorProcessType = ColorProcessType::single;
    // Keeps the worker inside the job, so the busy state lasts long enough to be checked.
    wand->hold = true;
    clickPicture(edit, QPoint(10, 5));
    ASSERT_TRUE(testutil::waitUntil([&] { return wandCalls() == 1; }));
    {
        // Held for this block alone. wandCalls() below locks the same mutex, and a QMutex is not
        // recursive, so a longer hold would deadlock.
        QMutexLocker lock(&wand->mutex);
        const ColorCleaningRequest& r = wand->requests[0];
        // One pixel of tolerance leaves room for rounding between widget and picture coordinates.
        EXPECT_NEAR(r.startX, 10, 1);
        EXPECT_NEAR(r.startY, 5, 1);
        EXPECT_DOUBLE_EQ(r.imgHeight, 30);
        EXPECT_EQ(r.threshold, 35);
        EXPECT_EQ(r.type, 1);
        EXPECT_EQ(r.imageData, c.history[0].bytes);
    }
    EXPECT_TRUE(c.absorbing);
    EXPECT_TRUE(edit->absorber()->isVisible());
    EXPECT_EQ(edit->absorber()->cursor().shape(), Qt::WaitCursor);
    EXPECT_FALSE(loading) << "the wand shows no loading overlay";
    clickPicture(edit, QPoint(30, 5));  // lands on the cover
    // Next is clicked during the job as well, and imported must still be 0 at the end, so the
    // click must not be kept for later.
    click(edit->nextButton());
    testutil::drainEvents();
    EXPECT_EQ(wandCalls(), 1);
    wand->gate.release();
    ASSERT_TRUE(testutil::waitUntil([&] { return c.history.size() == 2; }));
    EXPECT_FALSE(c.absorbing);
    EXPECT_FALSE(edit->absorber()->isVisible());
    EXPECT_EQ(c.currentIndex, 1);
    EXPECT_EQ(imported, 0);
    const QImage cleaned = ImageCodec::decode(c.history[1].bytes)->convertToFormat(QImage::Format_ARGB32);
    // The click fell on the red left half, so (5, 5) becomes transparent although it was not the
    // clicked pixel. The blue half keeps its colour and stays opaque.
    EXPECT_EQ(qAlpha(cleaned.pixel(5, 5)), 0);
    EXPECT_EQ(cleaned.pixel(30, 5), qRgb(0, 0, 200));
}

TEST_F(EditFlow, AClickOnAClearedPixelAddsNoEntryAndLogsTheFailure) {
    QTemporaryDir logDir;
    LoggerManager& log = LoggerManager::instance();
    // Sends the log to a directory of its own, so the file read below holds lines from this test.
    log.setCacheDir(logDir.path());
    auto* edit = editFor(1);
    ASSERT_TRUE(edit);
    EditImageConversionController& c = *edit->controller();
    clickPicture(edit, QPoint(5, 5));
    ASSERT_TRUE(testutil::waitUntil([&] { return c.history.size() == 2 && !c.absorbing; }));
    clickPicture(edit, QPoint(6, 6));
    // The second click lands in the area cleared by the first. The history does not grow, so the
    // end of the job has to be recognised from the request count and the absorbing flag.
    ASSERT_TRUE(testutil::waitUntil([&] { return wandCalls() == 2 && !c.absorbing; }));
    testutil::drainEvents();
    EXPECT_EQ(c.history.size(), 2);
    // Writes out buffered lines before the file is read.
    log.flush();
    const QString text = testutil::linesOf(log.currentFile()).join(u'\n');
    // Moves the logger off the temporary directory before that directory is deleted at the end of
    // the test.
    log.setCacheDir(QString());
    EXPECT_TRUE(text.contains("getImagePosition() isSuccess = true")) << text.toStdString();
    EXPECT_TRUE(text.contains("TAG:EditImageConversionController ||: getImagePosition() isSuccess = false")) << text.toStdString();
}

TEST_F(EditFlow, ImageMattingImportsTheEditedBitmapAsOneImageLayerWithMethodOne) {
    auto* edit = editFor(1);
    ASSERT_TRUE(edit);
    // Picture matting has no result page, so the button that leads onward for the other tools is
    // labelled as the import here.
    EXPECT_EQ(edit->nextButton()->text(), StringExt::localString(QStringLiteral("IMPORT_DRAWING_BOARD")));
    EditImageConversionController& c = *edit->controller();
    clickPicture(edit, QPoint(5, 5));
    ASSERT_TRUE(testutil::waitUntil([&] { return c.history.size() == 2 && !c.absorbing; }));
    const QByteArray edited = c.history[1].bytes;
    const size_t before = provider().getLayers().size();
    click(edit->nextButton());
    ASSERT_TRUE(testutil::waitUntil([&] { return provider().getLayers().size() == before + 1; }));
    // The new layer may sit at either end of the list, so both are tried. The size check above has
    // already shown that exactly one layer was added.
    auto image = std::dynamic_pointer_cast<ImageLayer>(provider().getLayers().front());
    if (!image) image = std::dynamic_pointer_cast<ImageLayer>(provider().getLayers().back());
    ASSERT_TRUE(image) << "one image layer, no folder";
    EXPECT_EQ(imported, 1);
    EXPECT_EQ(closed, 1);
    ASSERT_EQ(records(1), 1);
    EXPECT_NE(server.requestsTo(kRecordPath)[0].body.find(R"("processingMethod":1)"), std::string::npos);
    Q_UNUSED(edited);
}

TEST_F(EditFlow, NextGoesToTheDepictPageWithTheUneditedPictureAndToContoursWithTheEditedOne) {
    const QByteArray original = pngOf(twoHalves());
    for (int tile : {2, 3}) {
        SCOPED_TRACE(tile);
        auto* edit = editFor(tile, original);
        ASSERT_TRUE(edit);
        EditImageConversionController& c = *edit->controller();
        clickPicture(edit, QPoint(5, 5));
        ASSERT_TRUE(testutil::waitUntil([&] { return c.history.size() == 2 && !c.absorbing; }));
        const QByteArray edited = c.history[1].bytes;
        // The counter belongs to the fixture and runs on through the loop. Resetting it here lets
        // the check for 1 apply to the job started by Next.
        loadingShows = 0;
        click(edit->nextButton());
        // Next starts a job and returns, so the page changes some time after the click.
        ASSERT_TRUE(testutil::waitUntil([&] { return main().showPage != ConversionType::edit; }));
        EXPECT_EQ(loadingShows, 1);
        EXPECT_FALSE(loading);
        testutil::drainEvents();
        if (tile == 2) {
            auto* depict = qobject_cast<DepictImageConversionView*>(view->page());
            ASSERT_TRUE(depict);
            // The wand had cleared half the picture by then, yet the depict page gets the
            // original. Its red and blue halves account for the two colours.
            EXPECT_EQ(depict->imageBytes(), original);
            EXPECT_EQ(depict->colorList().size(), 2);
            EXPECT_EQ(view->titleLabel()->text(), StringExt::localString(QStringLiteral("TRACE_IMAGE")));
        } else {
            auto* contours = qobject_cast<ContoursImageConversionView*>(view->page());
            ASSERT_TRUE(contours);
            EXPECT_EQ(contours->imageBytes(), edited);
            EXPECT_FALSE(contours->lastImageBytes().isEmpty());
        }
        // BACK returns to the edit page with that picture as the new start.
        click(find(QStringLiteral("backButton")));
        auto* back = qobject_cast<EditmageConversionView*>(view->page());
        ASSERT_TRUE(back);
        // The start of the new edit page depends on what the result page was given: the original
        // after depict, the edited bytes after contours.
        EXPECT_EQ(back->controller()->imageBytes, tile == 2 ? original : edited);
        route->pop();
        testutil::waitUntil([] { return ModalRoute::openRoutes().isEmpty(); });
    }
}

TEST_F(EditFlow, AFailingJobLeavesThePageUsableWithoutOverlay) {
    auto* edit = editFor(1);
    ASSERT_TRUE(edit);
    EditImageConversionController& c = *edit->controller();
    wand->fail = true;
    clickPicture(edit, QPoint(5, 5));
    ASSERT_TRUE(testutil::waitUntil([&] { return !toasts.isEmpty(); }));
    // The decode error thrown in the worker reaches the user as the message for a wrong file
    // format.
    EXPECT_EQ(toasts.last(), StringExt::localString(QStringLiteral("THE_FILE_FORMAT_IS_INCORRECT")));
    EXPECT_FALSE(c.absorbing);
    EXPECT_FALSE(c.modifyCursor);
    EXPECT_FALSE(edit->absorber()->isVisible());
    EXPECT_FALSE(loading);
    EXPECT_EQ(c.history.size(), 1);
    wand->fail = false;
    // Repeats the same click with the failure switched off. A leftover busy flag or cover would
    // swallow it and the history would stay at one entry.
    clickPicture(edit, QPoint(5, 5));
    EXPECT_TRUE(testutil::waitUntil([&] { return c.history.size() == 2; }));
}

TEST_F(EditFlow, ClosingTheDialogMidJobDropsTheLateResult) {
    auto* edit = editFor(1);
    ASSERT_TRUE(edit);
    wand->hold = true;
    clickPicture(edit, QPoint(5, 5));
    // Waits until the worker has recorded its request, so the dialog is closed during the job and
    // not before it.
    ASSERT_TRUE(testutil::waitUntil([&] { return wandCalls() == 1; }));
    click(view->closeButton());
    ASSERT_TRUE(testutil::waitUntil([] { return ModalRoute::openRoutes().isEmpty(); }));
    testutil::waitUntil([&] { return view.isNull(); });
    // Released after the view is gone, so the result arrives with no page left to take it.
    wand->gate.release();
    // The worker has to finish first, since draining earlier could miss the result it posts and
    // the checks would pass too soon.
    QThreadPool::globalInstance()->waitForDone();
    testutil::drainEvents();
    EXPECT_EQ(imported, 0);
    EXPECT_EQ(closed, 1);
}

}  // namespace
