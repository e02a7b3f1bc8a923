// The print step of print then cut: the document with its marks, the page mapping, the PRINTED
// button, the preview with a replaced print system, and the PDF page.
#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QProcess>
#include <QTemporaryDir>

#include "output_panels_fixture.h"
#include "support/build_paths.h"
#include "foundation/utils/language_utils.h"
#include "localization/locale_manager.h"
#include "support/test_util.h"
#include "widgets/button/round_border_button.h"
#include "widgets/button/round_fill_button.h"

namespace {

// Answers every print as told and counts the PDFs it asked for.
class FakePrintSystem : public OutputPrintSystem {
public:
    // Decides both halves of the answer: whether makePdf runs and which result done receives. Set
    // it before the click that prints.
    bool printed = false;
    // Goes up on every request, including a refused one for which no PDF is made.
    int calls = 0;
    void print(QWidget*, const QString&, std::function<QByteArray()> makePdf,
               std::function<void(bool, std::optional<QString>)> done) override {
        // The answer comes before print returns, so a test can check flags and routes straight
        // after its mouse click, with no waiting.
        ++calls;
        if (printed) makePdf();
        done(printed, std::nullopt);
    }
};

// The colour at a page point of the document drawn at one pixel a point.
QRgb printPixel(const QString& doc, QPointF at) {
    // The image is the 595.3 by 841.9 page rounded up to whole pixels, while the drawing keeps the
    // exact page size. One page point is thus one pixel, and a page position can be used as a
    // pixel position after rounding.
    QSvgRenderer r(doc.toUtf8());
    QImage img(596, 842, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    r.render(&p, QRectF(0, 0, 595.3, 841.9));
    p.end();
    return img.pixel(at.toPoint());
}

// findExecutable searches the PATH and returns an empty string when the tool is not there.
bool printToolAvailable(const char* tool) { return !QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(); }

}  // namespace

// Puts a fake printer under the output panels and offers printThenCut to reach the print step. The
// print system and the PDF producer are static, so whatever a test replaces has to be put back in
// TearDown.
class PrintStepTest : public OutputPanelsTest {
protected:
    void SetUp() override {
        OutputPanelsTest::SetUp();
        fake = std::make_shared<FakePrintSystem>();
        _CuttingPrintWidgetState::setPrintSystem(fake);
    }
    void TearDown() override {
        // Both hooks outlive the fixture. A producer left behind by aFailedPdfIsMadeOnceMore would
        // hold a reference to that test's dead local counter, so the real producePdf goes back in
        // after every test.
        _CuttingPrintWidgetState::setPrintSystem(nullptr);
        _CuttingPrintWidgetState::pdfProducer() = &_CuttingPrintWidgetState::producePdf;
        OutputPanelsTest::TearDown();
    }
    // Print then cut chosen on a board whose design holds `layers` (work-area units).
    void printThenCut(const LayerList& layers) {
        // The order matters: the board gets its layers and the device list its machine before the
        // view is built, and the print mode is chosen once the view has read the design.
        boardWith(layers);
        DeviceInfoModel d;
        d.deviceId = QStringLiteral("usb-1");
        d.deviceSn = QStringLiteral("SN0012345678");
        // Placed first in the list. Its serial number is what
        // aCancelledPrintKeepsThePreviewAndSendsOneRecord looks for in the record.
        DeviceManager::instance().devices.prepend(d);
        view = std::make_unique<OutputConfigView>();
        view->resize(1400, 900);
        view->show();
        page = view->controller();
        // The colour groups appear some time after the view is shown, so the mode change waits for
        // them.
        EXPECT_TRUE(testutil::waitUntil([&] { return !page->colorGroups.isEmpty(); }));
        testutil::drainEvents();
        hub().updateCutMode(mode(QStringLiteral("PRINTABLE")));
        view->rebuild();
    }
    // The bounds are dereferenced unchecked, so call this once a board with a cut pad layer
    // exists, which means after printThenCut. The result is in board coordinates, not page points.
    QRectF materialArea() const { return *board->cutPadWorkLayer->materialAreaBounds(); }
    std::shared_ptr<FakePrintSystem> fake;
};

TEST_F(PrintStepTest, theDocumentWrapsTheArtworkWithTheMarksAndIsStable) {
    // A placeholder instead of real artwork shows exactly where the drawing goes: after the style
    // block and before the marks. Whitespace is compared too, tabs included.
    const QString doc = _CuttingPrintWidgetState::wrapDocument(QStringLiteral("<ART/>"));
    EXPECT_TRUE(doc.startsWith(QStringLiteral("      <svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" "
                                              "xmlns:xlink=\"http://www.w3.org/1999/xlink\" x=\"0px\" y=\"0px\"\n"
                                              "        viewBox=\"0 0 595.3 841.9\"")));
    EXPECT_TRUE(doc.contains(QStringLiteral("</style>\n        <ART/>\n        <path fill=\"none\"")));
    EXPECT_TRUE(doc.endsWith(QStringLiteral("<rect x=\"561\" y=\"31.2\" width=\"2\" height=\"113.4\"/>\n        </g>\n      </svg>\n    ")));
    EXPECT_EQ(doc.count(QStringLiteral("<rect ")), 8);
    EXPECT_TRUE(doc.contains(QStringLiteral("\n\t\t        <rect x=\"561\" y=\"598.1\"")));

    printThenCut({opfx::shape(0, 0, 20, opfx::kRed)});
    const std::optional<QString> first = _CuttingPrintWidgetState::buildDocument();
    ASSERT_TRUE(first);
    EXPECT_EQ(_CuttingPrintWidgetState::buildDocument(), first) << "the same at every print";
    // Compares just the opening 300 characters with a wrapper around empty artwork, because the
    // documents part ways where the artwork begins.
    EXPECT_TRUE(first->startsWith(_CuttingPrintWidgetState::wrapDocument(QString()).left(300)));
}

TEST_F(PrintStepTest, theDocumentOfAOneShapeDesignIsTheGoldenText) {
    // A red square 100 units right of and below the sheet's corner (169.4 pt on the page); the golden
    // file is the whole document.
    QFile golden(build_paths::sourceDir() + QStringLiteral("/tests/output/golden/print_one_square.svg"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QString expected = QString::fromUtf8(golden.readAll());
    printThenCut({opfx::shape(0, 0, 20, opfx::kRed)});
    const QRectF r = materialArea();
    const LayerPtr square = board->outputFolder->children.at(0);
    const QRectF b = *square->boundingBox();
    // Translating by target minus current position puts the bounding box at the wanted place
    // wherever boardWith left the square. A box at 30 with its target at 100 moves by 70.
    square->transform(Matrix4::translation(r.left() + 100 - b.left(), r.top() + 100 - b.top()));
    // Three builds in a row catch anything that one build would leave behind in the design or the
    // text of the next.
    for (int print = 0; print < 3; ++print) {
        const std::optional<QString> doc = _CuttingPrintWidgetState::buildDocument();
        ASSERT_TRUE(doc);
        EXPECT_EQ(*doc, expected) << "print " << print;
    }
    // What the preview shows is that document.
    QTest::mouseClick(view->printPanel()->startButton(), Qt::LeftButton);
    ASSERT_TRUE(view->printPanel()->previewRoute());
    // Preview and buildDocument must give the same text, or the user would approve something other
    // than what is printed.
    EXPECT_EQ(view->printPanel()->previewDocument(), expected);
}

TEST_F(PrintStepTest, theSheetsCornerIsThePagesAndItsWidthThePageWidth) {
    printThenCut({opfx::shape(0, 0, 10, opfx::kRed), opfx::shape(20, 0, 10, opfx::kBlue)});
    const QRectF r = materialArea();
    // Stops here if the design was grouped or filtered differently, since the next lines index
    // both children.
    ASSERT_EQ(board->outputFolder->children.size(), 2u);
    // One square at the sheet's top-left, one at its right edge, 40 units down.
    const LayerPtr left = board->outputFolder->children[0], right = board->outputFolder->children[1];
    const QRectF lb = *left->boundingBox(), rb = *right->boundingBox();
    left->transform(Matrix4::translation(r.left() - lb.left(), r.top() - lb.top()));
    right->transform(Matrix4::translation(r.right() - rb.right(), r.top() + 40 - rb.top()));
    const std::optional<QString> doc = _CuttingPrintWidgetState::buildDocument();
    ASSERT_TRUE(doc);
    // Page points per board unit. On a sheet 350 units wide s would be 1.70, so the 10 unit red
    // square would end near 17 and the blue one would start 68 points down.
    const double s = 595.3 / r.width();
    // The probes sit a point or more inside a square, as pixels on the very edge may be blended
    // with the white ground.
    EXPECT_EQ(printPixel(*doc, {1, 1}), opfx::kRed) << "the sheet's corner prints at 0,0";
    EXPECT_EQ(printPixel(*doc, {594, 40 * s + 2}), opfx::kBlue) << "the sheet's right edge prints at 595.3";
    // Three points past the red square's scaled right side the page is still white, so the artwork
    // is not drawn larger than s allows.
    EXPECT_EQ(printPixel(*doc, {10 * s + 3, 2}), 0xFFFFFFFFu);
}

TEST_F(PrintStepTest, thePreviewShowsOnlyTheSheet) {
    // A square reaching 40 units past the sheet's right edge.
    printThenCut({opfx::shape(0, 0, 80, opfx::kRed)});
    const QRectF r = materialArea();
    const LayerPtr square = board->outputFolder->children.at(0);
    const QRectF b = *square->boundingBox();
    // The 80 unit square now straddles the sheet's right edge, 40 units on each side, with its top
    // 300 units below the sheet's top.
    square->transform(Matrix4::translation(r.right() + 40 - b.right(), r.top() + 300 - b.top()));
    QTest::mouseClick(view->printPanel()->startButton(), Qt::LeftButton);
    ASSERT_TRUE(view->printPanel()->previewRoute());
    auto* picture = view->printPanel()->previewRoute()->findChild<QWidget*>(QStringLiteral("printPicture"));
    ASSERT_TRUE(picture);
    // The grab and the sums below need the final size, so wait until the picture has been laid
    // out.
    ASSERT_TRUE(testutil::waitUntil([&] { return picture->isVisible() && picture->width() > 100; }));
    const QImage shown = picture->grab().toImage();
    // Repeats the picture's own layout: a 10 pixel border, then the page scaled to fit and
    // centred. An area of 500 by 700 gives a sheet of about 495 by 700. If the widget's border
    // changes, this must change with it.
    const QRectF area = QRectF(picture->rect()).adjusted(10, 10, -10, -10);
    const QSizeF fit = QSizeF(595.3, 841.9).scaled(area.size(), Qt::KeepAspectRatio);
    const QRectF sheet(area.center() - QPointF(fit.width() / 2, fit.height() / 2), fit);
    const double k = sheet.width() / r.width();
    // The pixel row through the middle of the square: 300 units down plus half its height, times k
    // pixels a unit. For an 80 unit square that is 340 units.
    const int y = int(sheet.top() + (300 + b.height() / 2) * k);
    // Three pixels to either side of the edge keep both probes clear of blended pixels.
    EXPECT_EQ(shown.pixel(int(sheet.right()) - 3, y), opfx::kRed) << "inside the sheet";
    EXPECT_NE(shown.pixel(int(sheet.right()) + 3, y), opfx::kRed) << "past its edge";
}

TEST_F(PrintStepTest, printedWithoutPrintingOpensTheNextStepsAndSendsNoRecord) {
    openPanels();
    // Drops what opening the panels left behind, so the exact list compared below comes from
    // updatePrintComplete alone.
    hub().updateCallCacheMap.clear();
    fired.clear();
    recordCallbacks();
    // Lowered by hand so that the true checked next can only come from the call.
    hub().printComplete = false;
    hub().updatePrintComplete();
    EXPECT_TRUE(hub().printComplete);
    EXPECT_EQ(fired, (QStringList{"cutPad", "cutPrint", "cutAllParameter"}));

    hub().updateCallCacheMap.clear();
    hub().updateCutMode(mode(QStringLiteral("PRINTABLE")));
    view->rebuild();
    ASSERT_TRUE(view->printPanel());
    // The flag was true a moment ago, yet after the print mode is chosen the pad step must be
    // closed again until PRINTED is clicked.
    EXPECT_FALSE(view->padPanel());
    ASSERT_TRUE(view->printPanel()->printedButton());
    QTest::mouseClick(view->printPanel()->printedButton(), Qt::LeftButton);
    testutil::drainEvents();
    EXPECT_TRUE(hub().printComplete);
    ASSERT_TRUE(view->padPanel());
    // The print step takes a number of its own, so the pad follows as three and the parameters as
    // four.
    EXPECT_EQ(headNumber(view->padPanel()), QString::fromUtf8("③"));
    EXPECT_EQ(headNumber(view->parameterPanel()), QString::fromUtf8("④"));
    EXPECT_TRUE(view->printPanel()->printAgainLink());
    // Gives a record still in the queue the chance to arrive; otherwise the empty list would prove
    // little.
    testutil::drainEvents();
    EXPECT_TRUE(records().empty());
}

TEST_F(PrintStepTest, thePrintedButtonShowsItsWholeOutlineAndLabelInEveryLanguage) {
    printThenCut({opfx::shape(0, 0, 20, opfx::kRed)});
    // Has to live through the whole loop, which changes the language of the shared LocaleManager
    // and would leave later tests in the last one.
    testutil::EnglishAfterwards restore;
    for (const auto& [code, locale] : LanguageUtils::languageCodeToLocaleMap()) {
        SCOPED_TRACE(locale.tag().toStdString());
        LocaleManager::instance().updateLocale(locale, {}, false);
        view->rebuild();
        testutil::drainEvents();
        // Fetched anew in each round, because rebuild may have replaced the button of the language
        // before.
        auto* b = qobject_cast<RoundBorderButton*>(view->printPanel()->printedButton());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), StringExt::localString(QStringLiteral("PRINTED")));
        EXPECT_EQ(b->height(), 32);
        EXPECT_GE(b->width(), 80);
        // The outline lies inside the button, both round ends drawn, the label within it.
        const QRectF box = b->boxRect();
        EXPECT_TRUE(QRectF(b->rect()).contains(box)) << box.x() << " " << box.width() << " in " << b->width();
        const QImage look = b->grab().toImage();
        // At mid height the round ends reach furthest out, so the outline is looked for on this
        // row.
        const int mid = int(box.center().y());
        // Blue must beat red by more than 60. White or grey has equal channels, a difference of 0,
        // and so does not count as outline.
        const auto outline = [&](int x) { return qBlue(look.pixel(x, mid)) > qRed(look.pixel(x, mid)) + 60; };
        // Two neighbouring columns are tried at each end, since the box may start or stop at a
        // fraction of a pixel.
        EXPECT_TRUE(outline(int(box.left())) || outline(int(box.left()) + 1)) << "left end";
        EXPECT_TRUE(outline(int(box.right()) - 1) || outline(int(box.right()) - 2)) << "right end";
        // The text must leave at least 16 pixels of the box's width free, which is where a long
        // translation would fail.
        EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->text()) + 16, box.width()) << b->text().toStdString();
    }
}

TEST_F(PrintStepTest, thePreviewsCancelAndPrintAreBothDrawnAt180By32) {
    printThenCut({opfx::shape(0, 0, 20, opfx::kRed)});
    QTest::mouseClick(view->printPanel()->startButton(), Qt::LeftButton);
    // A guarded pointer, as closing may delete the route. After the click, either a null pointer
    // or a popped route counts as closed.
    QPointer<ModalRoute> preview = view->printPanel()->previewRoute();
    ASSERT_TRUE(preview);
    testutil::drainEvents();
    for (QWidget* w : {view->printPanel()->previewCancelButton(), view->printPanel()->previewPrintButton()}) {
        auto* b = qobject_cast<RoundFillButton*>(w);
        ASSERT_TRUE(b) << "a filled button";
        SCOPED_TRACE(b->text().toStdString());
        EXPECT_TRUE(b->isVisible());
        EXPECT_EQ(b->size(), QSize(180, 32));
        // The pill fills the button: near both ends and at the top and bottom of its middle.
        const QImage look = b->grab().toImage();
        // On a 180 by 32 button the side points lie 8 pixels from columns 0 and 179, and the
        // middle points one pixel from rows 0 and 31. A pill drawn smaller than its widget would
        // miss at least one of them.
        for (const QPoint at : {QPoint(8, 16), QPoint(171, 16), QPoint(90, 1), QPoint(90, 30)})
            EXPECT_EQ(look.pixelColor(at).rgb(), b->fillColor().rgb()) << at.x() << "," << at.y();
    }
    QTest::mouseClick(view->printPanel()->previewCancelButton(), Qt::LeftButton);
    EXPECT_TRUE(!preview || preview->isPopped());
    EXPECT_EQ(fake->calls, 0);
}

TEST_F(PrintStepTest, aCancelledPrintKeepsThePreviewAndSendsOneRecord) {
    printThenCut({opfx::shape(0, 0, 20, opfx::kRed)});
    ASSERT_TRUE(view->printPanel() && view->printPanel()->startButton());
    QTest::mouseClick(view->printPanel()->startButton(), Qt::LeftButton);
    ASSERT_TRUE(view->printPanel()->previewRoute());
    // A refusal must leave the flag down and the preview open, so that the user can try again, but
    // it is still reported as one PRINTING record.
    fake->printed = false;
    QTest::mouseClick(view->printPanel()->previewPrintButton(), Qt::LeftButton);
    EXPECT_EQ(fake->calls, 1);
    EXPECT_FALSE(hub().printComplete);
    EXPECT_FALSE(view->printPanel()->previewRoute()->isPopped());
    ASSERT_TRUE(waitRecords(1));
    // waitRecords returns once one record is there; draining afterwards lets a second one show up
    // before the count is checked.
    testutil::drainEvents();
    const auto recs = records();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0]["behaviorCode"], "PRINTING");
    EXPECT_EQ(recs[0]["behaviorType"], 1);
    EXPECT_EQ(recs[0]["deviceSn"], "SN0012345678");
}

TEST_F(PrintStepTest, aConfirmedPrintSetsTheFlagAndClosesThePreview) {
    printThenCut({opfx::shape(0, 0, 20, opfx::kRed)});
    QTest::mouseClick(view->printPanel()->startButton(), Qt::LeftButton);
    QPointer<ModalRoute> preview = view->printPanel()->previewRoute();
    ASSERT_TRUE(preview);
    // With this set the fake also asks for the PDF, so the click goes through PDF making before
    // the preview closes.
    fake->printed = true;
    QTest::mouseClick(view->printPanel()->previewPrintButton(), Qt::LeftButton);
    EXPECT_TRUE(hub().printComplete);
    EXPECT_TRUE(!preview || preview->isPopped());
    ASSERT_TRUE(waitRecords(1));
}

TEST_F(PrintStepTest, aFailedPdfIsMadeOnceMore) {
    int attempts = 0;
    _CuttingPrintWidgetState::pdfProducer() = [&](const QString&) -> QByteArray {
        // Fails on the first attempt only: attempts goes to 1 and throws, then to 2 and returns
        // the bytes. The caller gets the second result and never sees the exception.
        if (++attempts == 1) throw std::runtime_error("disk full");
        return QByteArrayLiteral("%PDF");
    };
    EXPECT_EQ(_CuttingPrintWidgetState::makePdfWithRetry(QStringLiteral("<svg/>")), "%PDF");
    EXPECT_EQ(attempts, 2);
    // The first failure must not vanish: the log line carries the exception's own text.
    EXPECT_FALSE(logLines().filter(QStringLiteral("打印文件转换出错: disk full")).isEmpty());
}

TEST_F(PrintStepTest, thePdfIsOneA4PageWithoutMarginsShowingMarksAndImages) {
    if (!printToolAvailable("pdfinfo") || !printToolAvailable("pdftoppm")) GTEST_SKIP() << "poppler-utils missing";
    QImage red(20, 20, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    // The PNG is encoded in memory and embedded as base64, so the document needs no file beside
    // it.
    red.save(&b, "PNG");
    const QString art = QStringLiteral("<image x=\"200\" y=\"300\" width=\"100\" height=\"100\" xlink:href=\"data:image/png;base64,%1\"/>")
                            .arg(QString::fromLatin1(png.toBase64()));
    // Calls the real producer directly, not through the replaceable pdfProducer hook.
    const QByteArray pdf = _CuttingPrintWidgetState::producePdf(_CuttingPrintWidgetState::wrapDocument(art));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("page.pdf"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    // Closing flushes the bytes to disk before the external tools open the file by name.
    f.close();
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    ASSERT_TRUE(info.waitForFinished(60000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    // The line break after the 1 keeps a count such as 10 from matching.
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << out.toStdString();
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(out);
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
    // A4 in points: 210 mm / 25.4 * 72 = 595.2756, and 297 mm / 25.4 * 72 = 841.8898.
    EXPECT_NEAR(m.captured(1).toDouble(), 595.2756, 0.5);
    EXPECT_NEAR(m.captured(2).toDouble(), 841.8898, 0.5);
    QProcess raster;
    // At 72 dots an inch one pixel is one point, so page positions serve as pixel positions below.
    // With -singlefile the tool adds no page number, and the output is named page.png.
    raster.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                              QStringLiteral("-singlefile"), file, dir.filePath(QStringLiteral("page"))});
    ASSERT_TRUE(raster.waitForFinished(60000));
    const QImage img(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(img.isNull());
    EXPECT_LT(qGray(img.pixel(32, 80)), 80) << "the top-left mark's vertical bar";
    EXPECT_LT(qGray(img.pixel(80, 32)), 80) << "the top-left mark's horizontal bar";
    // The centre of the embedded image, which spans 200 to 300 across and 300 to 400 down. White
    // paper would also pass the red check, so the green one is what proves the image is there.
    const QRgb image = img.pixel(250, 350);
    EXPECT_GT(qRed(image), 200);
    EXPECT_LT(qGreen(image), 60) << "the image shows";
    EXPECT_GT(qGray(img.pixel(5, 5)), 240) << "no margin fill";
}
