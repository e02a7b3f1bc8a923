// The image road: a photo and a scanned line drawing picked through the left tool bar's upload, the
// photo cleaned in the conversion dialog (magic wand, crop, eraser) and outlined, the drawing
// traced by colour; both land on the design board as folders, and undo takes them off again.
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <cmath>

#include "core/application/application.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/image_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/operation/layer_common_operation.h"
#include "core/painting_board/painting_board.h"
#include "localization/string_ext.h"
#include "pages/canvas_design/basic_tool_bar/basic_tool_bar_widget.h"
#include "pages/canvas_design/design_shell/design_shell_widget.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_widget.h"
#include "widgets/button/pel_custom_tool_button.h"
#include "pages/image_conversion/contours_image_conversion/contours_image_conversion_controller.h"
#include "pages/image_conversion/conversion_picture_box.h"
#include "pages/image_conversion/contours_image_conversion/contours_image_conversion_view.h"
#include "pages/image_conversion/depict_image_conversion/depict_image_conversion_view.h"
#include "pages/image_conversion/edit_image_conversion/clip_view.h"
#include "pages/image_conversion/edit_image_conversion/edit_image_conversion_controller.h"
#include "pages/image_conversion/edit_image_conversion/edit_image_conversion_view.h"
#include "pages/image_conversion/edit_image_conversion/eraser_view.h"
#include "pages/image_conversion/main_image_conversion/main_image_conversion_controller.h"
#include "pages/image_conversion/main_image_conversion/main_image_conversion_view.h"
#include "platform/image_codec.h"
#include "road_fixture.h"
#include "support/test_util.h"
#include "widgets/modal_route/modal_route.h"

namespace {

// The photo: 480 x 400, an apple on a pale wall, a wooden table below y 336, a dark speck around
// (48, 44). The drawing: a house and a sun in black ink on off-white paper.
const QString kImageRoadPhoto = QStringLiteral("image/photo.png");
const QString kImageRoadDrawing = QStringLiteral("image/drawing.png");
// Both imports post a record here. The steps count the requests to this path before the click and
// wait for the count to grow, so the last body they read belongs to their own import.
const std::string kImageRoadRecordPath = "/software_v2/record/device/recording";

// Bytes that can't be decoded give a null image, whose size of 0 x 0 then fails the callers' size
// checks. The fixed ARGB32 format lets the alpha checks read any source format the same way.
QImage imageRoadPixels(const QByteArray& bytes) {
    std::optional<QImage> img = ImageCodec::decode(bytes);
    return img ? img->convertToFormat(QImage::Format_ARGB32) : QImage();
}

// Drives one dialog twice over one board. The steps hand state on through the members and must run
// in order: cleanPhoto leaves the open edit page in `edit`, outlinePhoto takes it from there and
// notes the board as it was, traceDrawing adds the second folder, and undoImports compares the
// board with what the two imports left.
class ImageRoad : public RoadTest {
protected:
    void TearDown() override {
        // The picker set by uploadPicture captures this fixture and is held outside it, so it is
        // dropped before the fixture goes away.
        LayerCommonOperation::setFilePicker(nullptr);
        RoadTest::TearDown();
    }

    // Looked up afresh on each call, and null while no dialog is open, so the waits can poll it
    // during opening and closing.
    MainImageConversionView* conversionDialog() const { return openPage<MainImageConversionView>(); }
    template <class Page>
    Page* conversionPage() const {
        MainImageConversionView* d = conversionDialog();
        // Null too while the dialog shows a page of another type. A wait on this therefore ends
        // when the dialog has really moved to the wanted page.
        return d ? qobject_cast<Page*>(d->page()) : nullptr;
    }
    QWidget* inDialog(const QString& name) const {
        MainImageConversionView* d = conversionDialog();
        return d ? d->findChild<QWidget*>(name) : nullptr;
    }

    // Pointer events as the dialog's window gets them; points in `on`'s coordinates.
    static QWindow* windowOf(QWidget* on) { return on->window()->windowHandle(); }
    // `p` is rounded to whole pixels here, so positions worked out with a fractional scale can
    // land up to half a display pixel off.
    static QPoint inWindow(QWidget* on, QPointF p) { return on->mapTo(on->window(), p.toPoint()); }
    // `path` must hold at least one point: the press goes to the first, a move to each later one,
    // and the release to the last. Sending to the window instead of the widget leaves it to Qt to
    // find the widget under the pointer, as with a real mouse.
    static void dragIn(QWidget* on, const QList<QPointF>& path) {
        activate(on);
        QTest::mouseMove(windowOf(on), inWindow(on, path.first()));
        QTest::mousePress(windowOf(on), Qt::LeftButton, {}, inWindow(on, path.first()));
        for (qsizetype i = 1; i < path.size(); ++i) QTest::mouseMove(windowOf(on), inWindow(on, path[i]));
        QTest::mouseRelease(windowOf(on), Qt::LeftButton, {}, inWindow(on, path.last()));
        testutil::drainEvents();
    }

    // The upload row of the left tool bar; the platform's file dialog answers `fixture`.
    void uploadPicture(const QString& fixture, const QString& shotName) {
        const QString path = testutil::fixturePath(fixture);
        QFile file(path);
        // A fatal assertion leaves this method only, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = file.readAll();
        // Answers with a future that is already finished, so no system dialog opens. `path` is
        // captured by value because the picker stays set after this method returns.
        LayerCommonOperation::setFilePicker([this, path](const QStringList& extensions) {
            pickerExtensions = extensions;
            return QtFuture::makeReadyFuture(std::optional<QString>(path));
        });
        // The second upload in a test would otherwise pass the extension check on the list left by
        // the first.
        pickerExtensions.clear();
        click(designPage()->leftToolBar()->item(LeftToolBarAction::upload));
        MainImageConversionView* dialog = nullptr;
        ASSERT_TRUE(testutil::waitUntil([&] { return (dialog = conversionDialog()) != nullptr; }));
        for (const char* ext : {"svg", "png", "jpg", "jpeg", "webp"})
            EXPECT_TRUE(pickerExtensions.contains(QString::fromLatin1(ext))) << ext;
        // The dialog must receive the file's bytes unchanged; later steps compare pictures byte
        // for byte.
        EXPECT_EQ(dialog->controller()->imageBytes, bytes);
        EXPECT_EQ(dialog->titleLabel()->text(), roadText("UPLOAD_IMAGES"));
        EXPECT_TRUE(designPage()->leftToolBar()->item(LeftToolBarAction::upload)->isLit());
        auto* box = qobject_cast<ConversionPictureBox*>(inDialog(QStringLiteral("mainPictureBox")));
        ASSERT_NE(box, nullptr);
        // The picture's size is read only once decoding is reported done.
        ASSERT_TRUE(testutil::waitUntil([&] { return box->isDecoded(); }));
        EXPECT_EQ(box->picture().size(), imageRoadPixels(bytes).size());
        shot(shotName);
    }

    // A tool tile of the main page: the edit page with the picture as its first entry.
    EditmageConversionView* chooseTool(int tile, const QString& shotName) {
        // The tile number decides which page follows the edit page: cleanPhoto takes 3 and gets
        // contours, traceDrawing takes 2 and gets depict.
        QWidget* t = inDialog(QStringLiteral("conversionTile%1").arg(tile));
        // A fatal assertion can't be used in a method that returns a value, so a failure is
        // recorded here and null returned; callers assert on the result.
        EXPECT_NE(t, nullptr);
        if (!t) return nullptr;
        click(t);
        EditmageConversionView* edit = nullptr;
        // The canvas must have a width as well as the page a first entry, since the next step may
        // click at a position on it straight away.
        EXPECT_TRUE(testutil::waitUntil([&] {
            edit = conversionPage<EditmageConversionView>();
            return edit && edit->controller()->history.size() == 1 && edit->canvas()->width() > 0;
        }));
        if (!edit) return nullptr;
        EXPECT_EQ(conversionDialog()->titleLabel()->text(), roadText("IMAGE_EDITING"));
        shot(shotName);
        return edit;
    }

    // Presses `button` of the dialog's last page and waits for the import to land on the board
    // and the dialog to leave the screen: the new top-level layer.
    LayerPtr importFrom(QWidget* button, const LayerList& before) {
        // The dialog may be deleted while it closes, so it is watched through a QPointer, and
        // either deletion or hiding counts as closed.
        QPointer<MainImageConversionView> dialog(conversionDialog());
        click(button);
        // `before` has to be taken before the click, with nothing else adding layers in between:
        // exactly one more top-level layer ends the wait, and addedSince finds it against the same
        // list.
        EXPECT_TRUE(testutil::waitUntil([&] { return designLayers().size() == before.size() + 1; }, 60000));
        EXPECT_TRUE(testutil::waitUntil([&] { return dialog.isNull() || !dialog->isVisible(); }));
        EXPECT_EQ(conversionDialog(), nullptr);
        testutil::drainEvents();
        return addedSince(before);
    }

    // Waits for an edit to have landed: `count` entries, the page idle.
    bool editLanded(EditmageConversionView* edit, int count) {
        // `count` includes the untouched picture at index 0, so the first edit is awaited with 2
        // and must leave currentIndex at 1. An entry alone isn't enough: the page must also have
        // stopped absorbing and have no edits queued, or the next tool could start too early.
        EditImageConversionController* c = edit->controller();
        return testutil::waitUntil([&] {
            return c->history.size() == count && c->currentIndex == count - 1 && !c->absorbing && c->pendingEdits() == 0;
        });
    }

    void cleanPhoto();
    void outlinePhoto();
    void traceDrawing();
    void undoImports();

    QStringList pickerExtensions;
    // Valid from cleanPhoto until outlinePhoto leaves the edit page, then null.
    EditmageConversionView* edit = nullptr;
    // The board before the first import, the baseline for both undo steps.
    LayerList beforeImports;
    LayerPtr photoFolder, drawingFolder;
};

void ImageRoad::cleanPhoto() {
    ASSERT_NO_FATAL_FAILURE(uploadPicture(kImageRoadPhoto, QStringLiteral("photo-picked")));
    edit = chooseTool(3, QStringLiteral("photo-edit-page"));
    ASSERT_NE(edit, nullptr);
    EditImageConversionController* c = edit->controller();
    EXPECT_EQ(c->nextPageType, ConversionType::contours);
    EXPECT_EQ(edit->nextButton()->text(), roadText("NEXT"));
    // 480 x 400 is fitted to the view's width.
    const double fit = 376.0 / 480;
    // 376 / 480 is about 0.7833, hence the 78% below. The assertion is fatal because the click and
    // drag positions that follow are computed from this scale.
    ASSERT_NEAR(c->currentScale, fit, 1e-9);
    EXPECT_EQ(edit->zoomLabel()->text(), QStringLiteral("78%"));

    // Magic wand on the wall: the whole wall goes, the apple, the speck and the table stay.
    const QPointF wall = QPointF(300, 30) * fit;
    // Picture pixel (300, 30) becomes about (235, 23.5) on the canvas. No centring offset is added
    // here, unlike for the crop frame.
    click(edit->canvas(), wall.toPoint());
    ASSERT_TRUE(editLanded(edit, 2));
    QImage img = imageRoadPixels(c->history[1].bytes);
    ASSERT_EQ(img.size(), QSize(480, 400));
    for (QPoint wallPixel : {QPoint(300, 30), QPoint(5, 5), QPoint(470, 320), QPoint(120, 300)})
        EXPECT_EQ(qAlpha(img.pixel(wallPixel)), 0) << wallPixel.x() << "," << wallPixel.y();
    // The points lie on parts the wand must not reach, including (240, 380), below the table's
    // edge at y 336.
    for (QPoint kept : {QPoint(240, 200), QPoint(48, 44), QPoint(240, 380), QPoint(236, 70)})
        EXPECT_EQ(qAlpha(img.pixel(kept)), 255) << kept.x() << "," << kept.y();
    shot(QStringLiteral("photo-wand"));

    // Box selection: a frame from the wall's top left corner down to just above the table.
    click(edit->toolButton(2));
    ClipPage* clip = nullptr;
    ASSERT_TRUE(testutil::waitUntil([&] {
        clip = qobject_cast<ClipPage*>(edit->toolPage());
        return clip && clip->isVisible() && clip->state()->pictureReady();
    }));
    ClipPageState* s = clip->state();
    // The scaled picture is about 313.3 high, so its top edge sits at 226 - 156.7, about 69.3.
    const double top = 226 - 400 * fit / 2;  // the picture is centred in the 376 x 452 view
    // In picture pixels the frame runs from (4, 4) to (476, 330), which is 472 x 326 and ends 6
    // rows above the table. On the view that is about (3.1, 72.5) to (372.9, 327.8).
    const QPointF from(4 * fit, top + 4 * fit), to(476 * fit, top + 330 * fit);
    dragIn(s, {from, (from + to) / 2, to});
    ASSERT_EQ(s->workType, WorkType::end);
    shot(QStringLiteral("photo-crop-frame"));
    click(s->checkButton());
    ASSERT_TRUE(editLanded(edit, 3));
    img = imageRoadPixels(c->history[2].bytes);
    // One display pixel covers about 1.28 picture pixels, so rounding the pointer positions can
    // shift an edge slightly; hence the tolerance of 2.
    EXPECT_NEAR(img.width(), 472, 2);
    EXPECT_NEAR(img.height(), 326, 2);
    // The table is cut away: the bottom row is cleared wall only.
    int opaqueBottom = 0;
    for (int x = 0; x < img.width(); ++x) opaqueBottom += qAlpha(img.pixel(x, img.height() - 1)) != 0;
    EXPECT_EQ(opaqueBottom, 0);
    // The crop moved the origin by (4, 4), so the speck around (48, 44) is now around (44, 40).
    EXPECT_EQ(qAlpha(img.pixel(44, 40)), 255) << "the speck is still there";
    // The crop page shows the cut picture fitted to the view, and the zoom label says so.
    ASSERT_TRUE(testutil::waitUntil([&] {
        const std::optional<QSizeF> r = s->renderedSize();
        return clip->imageBytes == c->history[2].bytes && r && std::abs(r->width() - c->history[2].displayWidth) < 0.5;
    }));
    EXPECT_NEAR(c->history[2].displayWidth, 376, 0.5);
    EXPECT_EQ(edit->zoomLabel()->text(), c->scaleLabel());
    EXPECT_NEAR(c->currentScale, c->history[2].scale, 1e-9);
    shot(QStringLiteral("photo-cropped"));

    // Eraser: one stroke over the speck.
    click(edit->toolButton(1));
    EraserPage* eraser = nullptr;
    ASSERT_TRUE(testutil::waitUntil([&] {
        eraser = qobject_cast<EraserPage*>(edit->toolPage());
        return eraser && eraser->isVisible() && !eraser->state()->image().isNull();
    }));
    // A copy, not a reference: the stroke adds an entry to the history, and the checks after it
    // still need the values from before.
    const EditImageInfo cropped = c->history[2];
    QWidget* surface = eraser->state()->surface();
    ASSERT_EQ(surface->size(), QSize(int(std::lround(cropped.displayWidth)), int(std::lround(cropped.displayHeight))));
    // Surface positions are display positions of the cropped picture.
    const double shown = cropped.displayWidth / img.width();
    QWidget* layer = eraser->state()->pointerLayer();
    auto onLayer = [&](QPointF pixel) { return layer->mapFrom(surface, pixel * shown); };
    // The stroke runs along y 40 from x 20 to x 62, starting and ending clear of the speck's
    // centre at x 44.
    dragIn(layer, {onLayer({20, 40}), onLayer({34, 40}), onLayer({48, 40}), onLayer({62, 40})});
    ASSERT_TRUE(editLanded(edit, 4));
    img = imageRoadPixels(c->history[3].bytes);
    EXPECT_EQ(img.size(), QSize(imageRoadPixels(cropped.bytes).size()));
    // Two of the points lie 6 rows above and below the stroke's line, so its width is checked as
    // well as its path.
    for (QPoint speck : {QPoint(44, 40), QPoint(38, 34), QPoint(50, 46)})
        EXPECT_EQ(qAlpha(img.pixel(speck)), 0) << speck.x() << "," << speck.y();
    EXPECT_EQ(qAlpha(img.pixel(230, 190)), 255) << "the apple is untouched";
    // The erased picture shows at the size the stroke was drawn on.
    EXPECT_NEAR(c->history[3].displayWidth, cropped.displayWidth, 0.5);
    EXPECT_NEAR(c->history[3].displayHeight, cropped.displayHeight, 0.5);
    testutil::drainEvents();
    shot(QStringLiteral("photo-erased"));
}

void ImageRoad::outlinePhoto() {
    EditImageConversionController* c = edit->controller();
    // Taken before the click, because the edit page and its controller give way to the contour
    // page.
    const QByteArray edited = c->history[c->currentIndex].bytes;
    beforeImports = designLayers();
    click(edit->nextButton());
    ContoursImageConversionView* contours = nullptr;
    ASSERT_TRUE(testutil::waitUntil([&] {
        contours = conversionPage<ContoursImageConversionView>();
        return contours && contours->controller()->historyList.size() == 1;
    }, 60000));
    // The contour page has replaced the edit page, so the old pointer must not be used again.
    edit = nullptr;
    EXPECT_EQ(conversionDialog()->titleLabel()->text(), roadText("EXTRACT_CONTOUR"));
    EXPECT_EQ(contours->imageBytes(), edited) << "the contour is taken from the edited picture";
    shot(QStringLiteral("photo-contour"));
    ContoursImageConversionController* cc = contours->controller();
    click(contours->findChild<QWidget*>(QStringLiteral("contoursExpandButton")));
    // Expanding adds a second entry instead of replacing the first; the import waits until that
    // entry is current and the page idle.
    ASSERT_TRUE(testutil::waitUntil([&] { return cc->historyList.size() == 2 && cc->historyIndex == 1 && !cc->isAbsorbing; }, 60000));
    shot(QStringLiteral("photo-contour-expanded"));

    const size_t records = server->requestsTo(kImageRoadRecordPath).size();
    photoFolder = importFrom(contours->findChild<QWidget*>(QStringLiteral("importButton")), beforeImports);
    ASSERT_NE(photoFolder, nullptr);
    ASSERT_NE(dynamic_cast<FolderLayer*>(photoFolder.get()), nullptr) << typeid(*photoFolder).name();
    // The outline and the picture, in one folder.
    int shapes = 0, images = 0;
    for (const LayerPtr& child : photoFolder->children) {
        shapes += dynamic_cast<ShapeLayer*>(child.get()) != nullptr;
        images += dynamic_cast<ImageLayer*>(child.get()) != nullptr;
    }
    EXPECT_GE(shapes, 1);
    EXPECT_EQ(images, 1);
    // The record can reach the server after the layer is on the board, so it gets a wait of its
    // own.
    ASSERT_TRUE(testutil::waitUntil([&] { return server->requestsTo(kImageRoadRecordPath).size() > records; }));
    const std::string body = server->requestsTo(kImageRoadRecordPath).back().body;
    EXPECT_NE(body.find(R"("behaviorCode":"FILE_IMPORT")"), std::string::npos) << body;
    EXPECT_NE(body.find(R"("processingMethod":3)"), std::string::npos) << body;
    // The dialog has closed: the bar is back to selecting.
    ASSERT_TRUE(testutil::waitUntil([&] { return app()->isSelectSession(); }));
    EXPECT_FALSE(designPage()->leftToolBar()->item(LeftToolBarAction::upload)->isLit());
    testutil::drainEvents();
    shot(QStringLiteral("photo-on-board"));
}

void ImageRoad::traceDrawing() {
    ASSERT_NO_FATAL_FAILURE(uploadPicture(kImageRoadDrawing, QStringLiteral("drawing-picked")));
    EditmageConversionView* page = chooseTool(2, QStringLiteral("drawing-edit-page"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->controller()->nextPageType, ConversionType::depict);
    // Nothing is edited on this page, so the trace must start from exactly these bytes.
    const QByteArray original = page->controller()->imageBytes;
    click(page->nextButton());
    DepictImageConversionView* depict = nullptr;
    ASSERT_TRUE(testutil::waitUntil([&] { return (depict = conversionPage<DepictImageConversionView>()) != nullptr; }, 60000));
    EXPECT_EQ(conversionDialog()->titleLabel()->text(), roadText("TRACE_IMAGE"));
    EXPECT_EQ(depict->imageBytes(), original);
    // Ink and paper: a dark colour and a light one among the swatches.
    const QList<QRgb> colours = depict->colorList();
    ASSERT_FALSE(colours.isEmpty());
    EXPECT_LE(colours.size(), 10);
    bool dark = false, light = false;
    for (QRgb colour : colours) {
        // qGray runs from 0 for black to 255 for white. The gap between 90 and 200 keeps a middle
        // tone from counting as ink or paper.
        dark = dark || qGray(colour) < 90;
        light = light || qGray(colour) > 200;
    }
    EXPECT_TRUE(dark && light);
    EXPECT_EQ(depict->swatches()->rowCount(), 1);
    shot(QStringLiteral("drawing-depicted"));
    // The link shows the starting picture and back.
    click(depict->sourceLink());
    ASSERT_TRUE(testutil::waitUntil([&] { return depict->sourceLabel()->text() == roadText("HIDE_CONTOUR_MAP"); }));
    shot(QStringLiteral("drawing-original-shown"));
    click(depict->sourceLink());
    ASSERT_TRUE(testutil::waitUntil([&] { return depict->sourceLabel()->text() == roadText("VIEW_ORIGINAL"); }));

    // This list already holds the photo's folder, so it can't stand in for beforeImports.
    const LayerList before = designLayers();
    const size_t records = server->requestsTo(kImageRoadRecordPath).size();
    drawingFolder = importFrom(depict->findChild<QWidget*>(QStringLiteral("importButton")), before);
    ASSERT_NE(drawingFolder, nullptr);
    ASSERT_NE(dynamic_cast<FolderLayer*>(drawingFolder.get()), nullptr) << typeid(*drawingFolder).name();
    // One traced outline per colour, each filled with its colour.
    EXPECT_EQ(drawingFolder->children.size(), size_t(colours.size()));
    QList<QRgb> filled;
    for (const LayerPtr& child : drawingFolder->children) {
        EXPECT_NE(dynamic_cast<ShapeLayer*>(child.get()), nullptr) << typeid(*child).name();
        // Alpha is forced to opaque here and in the comparison below, so only red, green and blue
        // have to match. A child without a fill adds nothing, and its colour is then reported as
        // absent.
        if (child->fillColor) filled << (child->fillColor->rgb() | 0xFF000000);
    }
    for (QRgb colour : colours) EXPECT_TRUE(filled.contains(colour | 0xFF000000)) << std::hex << colour;
    ASSERT_TRUE(testutil::waitUntil([&] { return server->requestsTo(kImageRoadRecordPath).size() > records; }));
    const std::string body = server->requestsTo(kImageRoadRecordPath).back().body;
    EXPECT_NE(body.find(R"("processingMethod":2)"), std::string::npos) << body;
    ASSERT_TRUE(testutil::waitUntil([&] { return app()->isSelectSession(); }));
    testutil::drainEvents();
    shot(QStringLiteral("drawing-on-board"));
}

void ImageRoad::undoImports() {
    LayerToolBarWidget* top = designPage()->topToolBar();
    click(top->toolButton(LayerToolBarAction::undo));
    // Undo takes the latest import first. One click must remove the drawing's whole folder,
    // outlines included, and leave one layer more than the baseline.
    ASSERT_TRUE(testutil::waitUntil([&] { return designLayers().size() == beforeImports.size() + 1; }));
    LayerList now = designLayers();
    // Counted by the layer pointers kept from the imports, which shows which folder went; the size
    // alone would not.
    EXPECT_EQ(std::count(now.begin(), now.end(), drawingFolder), 0);
    EXPECT_EQ(std::count(now.begin(), now.end(), photoFolder), 1);
    shot(QStringLiteral("drawing-undone"));
    click(top->toolButton(LayerToolBarAction::undo));
    ASSERT_TRUE(testutil::waitUntil([&] { return designLayers().size() == beforeImports.size(); }));
    // `now` is a snapshot, so the board is read again after the second undo.
    now = designLayers();
    EXPECT_EQ(std::count(now.begin(), now.end(), photoFolder), 0);
    testutil::drainEvents();
    shot(QStringLiteral("photo-undone"));
}

// Each step builds on the page or board the one before it left, so the first fatal failure ends
// the test.
TEST_F(ImageRoad, photoAndDrawingBecomeFoldersOnTheBoardAndUndoRemovesThem) {
    ASSERT_NO_FATAL_FAILURE(startApp());
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(cleanPhoto());
    ASSERT_NO_FATAL_FAILURE(outlinePhoto());
    ASSERT_NO_FATAL_FAILURE(traceDrawing());
    ASSERT_NO_FATAL_FAILURE(undoImports());
}

}  // namespace
