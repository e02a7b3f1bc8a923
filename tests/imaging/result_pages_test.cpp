// The contours and depict pages inside the dialog: outline steps with undo and redo, the view
// switch, imports onto the board with their usage records, BACK, failing jobs.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "core/event/layer_operation_event.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "imaging_fixture.h"
#include "pages/image_conversion/contours_image_conversion/contours_image_conversion_controller.h"
#include "pages/image_conversion/contours_image_conversion/contours_image_conversion_view.h"
#include "pages/image_conversion/conversion_picture_box.h"
#include "pages/image_conversion/depict_image_conversion/depict_image_conversion_controller.h"
#include "pages/image_conversion/depict_image_conversion/depict_image_conversion_view.h"
#include "pages/image_conversion/edit_image_conversion/edit_image_conversion_controller.h"
#include "pages/image_conversion/edit_image_conversion/edit_image_conversion_view.h"
#include "pages/image_conversion/image_conversion_utils.h"

using namespace imagingtest;

namespace {

// A dark disc on white: a subject the contour operations find.
QImage resultsDisc(int w = 60, int h = 50) {
    // At the default 60 by 50 the centre is (30, 25) and the radii are 15 and 12.5, so white is
    // left on every side for the outline to grow into.
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 30, 160));
    p.drawEllipse(QPointF(w / 2.0, h / 2.0), w / 4.0, h / 4.0);
    return img;
}

// Returns null for no folder and also for two or more, so a test can poll it until exactly one
// folder is on the board.
std::shared_ptr<FolderLayer> resultsOnlyFolder(LayerProvider& provider) {
    std::shared_ptr<FolderLayer> found;
    int folders = 0;
    for (const LayerPtr& l : provider.getLayers())
        if (auto f = std::dynamic_pointer_cast<FolderLayer>(l)) {
            found = f;
            ++folders;
        }
    return folders == 1 ? found : nullptr;
}

class ContoursPage : public ImagingDialogTest {
protected:
    // Opens the dialog and goes straight to the contours page with a computed preview. A given
    // mask replaces the extracted one, which lets a test hand the page bytes that cannot be
    // decoded.
    ContoursImageConversionView* contoursFor(const QByteArray& picture, std::optional<QByteArray> mask = std::nullopt) {
        open(picture);
        auto [preview, extracted] = ImageConversionUtils::extractContour(picture);
        main().goToContours(picture, preview, mask.value_or(extracted));
        testutil::drainEvents();
        auto* page = qobject_cast<ContoursImageConversionView*>(view->page());
        EXPECT_TRUE(page);
        if (!page) return nullptr;
        // The opening outline becomes the first history entry some time after the page appears.
        // Waiting for it gives every test the same start: one step, at index 0.
        EXPECT_TRUE(testutil::waitUntil([&] { return page->controller()->historyList.size() == 1; }));
        // These hooks are set after the opening step, so loading and toasts reflect only what the
        // test itself sets off.
        page->controller()->showLoading = [this](bool on) { loading = on; };
        page->controller()->showError = [this](const QString& t) { toasts << t; };
        return page;
    }
    // Runs an offset step through its button and waits for the page to be idle again.
    void offsetStep(ContoursImageConversionView* page, const char* button) {
        // Both numbers are taken before the click because either may be the one that tells. From
        // the last of two steps the size goes from 2 to 3, while after going back a new step can
        // leave the size as it was and move only the index. The busy flag must be down as well, or
        // the next click could meet a page still at work.
        const auto before = page->controller()->historyList.size();
        const int index = page->controller()->historyIndex;
        click(page->findChild<QPushButton*>(QString::fromLatin1(button)));
        ASSERT_TRUE(testutil::waitUntil([&] {
            return !page->controller()->isAbsorbing && (page->controller()->historyIndex != index ||
                                                        page->controller()->historyList.size() != before);
        }));
        testutil::drainEvents();
    }
    bool loading = false;
    QStringList toasts;
};

TEST_F(ContoursPage, ArrowsAreDimmedUntilReadyAndDoNothingAtTheEnds) {
    const QByteArray picture = pngOf(resultsDisc());
    auto [preview, mask] = ImageConversionUtils::extractContour(picture);
    // Built directly and read before any event runs, this page still has an empty history, a state
    // that contoursFor() waits past.
    ContoursImageConversionView fresh(picture, preview, mask, nullptr);
    EXPECT_TRUE(fresh.backArrow()->property("dimmed").toBool());
    EXPECT_TRUE(fresh.forwardArrow()->property("dimmed").toBool());
    EXPECT_TRUE(fresh.controller()->historyList.isEmpty());

    auto* page = contoursFor(picture);
    ASSERT_TRUE(page);
    // With a single step both arrows are at an end. An unchanged build count shows that the clicks
    // did not even cause a rebuild, which the index alone would not reveal.
    const int builds = page->buildCount();
    click(page->backArrow());
    click(page->forwardArrow());
    EXPECT_EQ(page->buildCount(), builds);
    EXPECT_EQ(page->controller()->historyIndex, 0);
    offsetStep(page, "contoursExpandButton");
    // Now at index 1 of two steps, so only the way back is open.
    EXPECT_FALSE(page->backArrow()->property("dimmed").toBool());
    EXPECT_TRUE(page->forwardArrow()->property("dimmed").toBool());
    const int afterStep = page->buildCount();
    click(page->forwardArrow());  // already at the last step
    EXPECT_EQ(page->buildCount(), afterStep);
}

TEST_F(ContoursPage, AStepAfterGoingBackDropsTheStepsAheadAndShrinkThenExpandIsANewOutline) {
    auto* page = contoursFor(pngOf(resultsDisc()));
    ASSERT_TRUE(page);
    ContoursImageConversionController& c = *page->controller();
    offsetStep(page, "contoursShrinkButton");
    offsetStep(page, "contoursExpandButton");
    ASSERT_EQ(c.historyList.size(), 3);
    // Shrinking and then expanding does not restore the opening mask, so the third step has to be
    // kept as an outline of its own.
    EXPECT_NE(c.historyList[2].lastImageBytes, c.historyList[0].lastImageBytes);
    // Holds the mask after shrink then expand, for comparison with a plain expand from the opening
    // mask further down.
    const QByteArray grownTwice = c.historyList[2].lastImageBytes;
    click(page->backArrow());
    click(page->backArrow());
    EXPECT_EQ(c.historyIndex, 0);
    // Two steps back lead from index 2 to 0. Expanding there drops entries 1 and 2 and appends
    // one, so the size goes from 3 to 2 and the index ends at 1.
    offsetStep(page, "contoursExpandButton");
    EXPECT_EQ(c.historyList.size(), 2);
    EXPECT_EQ(c.historyIndex, 1);
    // The opening mask stays in the controller and in entry 0, whatever steps are taken or
    // dropped.
    EXPECT_EQ(c.historyList[0].lastImageBytes, c.lastImageBytes);
    EXPECT_NE(c.historyList[1].lastImageBytes, grownTwice);
    // The dropped steps cannot be reached again: index 1 is now the last, so the forward arrow
    // does nothing.
    click(page->forwardArrow());
    EXPECT_EQ(c.historyIndex, 1);
}

TEST_F(ContoursPage, TheViewSwitchKeepsItsValueAcrossStepsAndArrows) {
    auto* page = contoursFor(pngOf(resultsDisc()));
    ASSERT_TRUE(page);
    ContoursImageConversionController& c = *page->controller();
    // Each step carries two pictures. While showResult is true the box shows newImageBytes, and
    // after the switch it shows lastImageBytes, the mask of the same step.
    EXPECT_EQ(page->pictureBox()->bytes(), c.historyList[0].newImageBytes);
    EXPECT_EQ(page->viewSwitchLabel()->text(), StringExt::localString(QStringLiteral("VIEW_CONTOUR_MAP")));
    click(page->viewSwitch());
    EXPECT_FALSE(c.showResult);
    EXPECT_EQ(page->viewSwitchLabel()->text(), StringExt::localString(QStringLiteral("HIDE_CONTOUR_MAP")));
    EXPECT_EQ(page->pictureBox()->bytes(), c.historyList[0].lastImageBytes);
    // The step and the arrow change which entry is shown but leave showResult alone, so the box
    // goes from the mask of entry 0 to that of entry 1 and back.
    offsetStep(page, "contoursExpandButton");
    EXPECT_FALSE(c.showResult);
    EXPECT_EQ(page->pictureBox()->bytes(), c.historyList[1].lastImageBytes);
    click(page->backArrow());
    EXPECT_FALSE(c.showResult);
    EXPECT_EQ(page->pictureBox()->bytes(), c.historyList[0].lastImageBytes);
}

TEST_F(ContoursPage, ANarrowHeadRowShowsTheSwitchIconOnly) {
    auto* page = contoursFor(pngOf(resultsDisc()));
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->viewSwitchLabel()->isVisible());
    // The label needs a row at least 200 wide: 199 hides it and 200 brings it back, so the limit
    // itself counts as wide enough.
    page->headRow()->setFixedWidth(199);
    testutil::drainEvents();
    EXPECT_FALSE(page->viewSwitchLabel()->isVisible());
    page->headRow()->setFixedWidth(200);
    testutil::drainEvents();
    EXPECT_TRUE(page->viewSwitchLabel()->isVisible());
}

TEST_F(ContoursPage, ImportPutsOneFolderOfWhiteOutlinesOverThePictureFromTheShownStepsMask) {
    // The second case imports while the mask is on screen, which shows that the switch has no
    // influence on what is sent to the board.
    const struct {
        const char* name;
        bool expand;
        bool showMask;
    } cases[] = {{"right after opening", false, false}, {"the mask shown after a step", true, true}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        const QByteArray picture = pngOf(resultsDisc());
        auto* page = contoursFor(picture);
        ASSERT_TRUE(page);
        if (tc.expand) offsetStep(page, "contoursExpandButton");
        if (tc.showMask) click(page->viewSwitch());
        // Read before the click, because a successful import closes the dialog and the page goes
        // with it.
        const QByteArray usedMask = page->controller()->shownStep()->lastImageBytes;
        std::optional<QString> svg;
        QByteArray bitmap;
        // The wrapper notes the event and then passes it to the original handler, so the real
        // import still happens and the board can be checked afterwards. It refers to variables of
        // this pass, so it must not be called after the pass ends.
        auto dispatch = main().dispatchCommand;
        main().dispatchCommand = [&, dispatch](const UserInterfaceEvent& e) {
            if (auto* push = dynamic_cast<const PushSvgAndBitmapLayerEvent*>(&e)) {
                svg = push->svg;
                bitmap = push->bitmap;
            }
            dispatch(e);
        };
        // Both counters run on across the two cases, so each pass compares with its own starting
        // value. The second pass starts with one import and one record already counted.
        const int before = imported;
        const int recordsBefore = records(0);
        click(page->findChild<QPushButton*>(QStringLiteral("importButton")));
        ASSERT_TRUE(testutil::waitUntil([&] { return imported == before + 1; }));
        ASSERT_TRUE(svg.has_value());
        // The SVG must come from the mask of the shown step, and the bitmap below must be the
        // untouched source picture.
        EXPECT_EQ(*svg, ImageConversionUtils::importOriginal(usedMask));
        EXPECT_EQ(bitmap, picture);
        EXPECT_TRUE(testutil::waitUntil([] { return ModalRoute::openRoutes().isEmpty(); }));
        ASSERT_TRUE(testutil::waitUntil([&] { return resultsOnlyFolder(provider()) != nullptr; }));
        auto folder = resultsOnlyFolder(provider());
        // At least one outline and the picture. The picture is the last child and the outlines
        // come before it.
        ASSERT_GE(folder->children.size(), 2u) << svg->toStdString();
        EXPECT_TRUE(std::dynamic_pointer_cast<ImageLayer>(folder->children.back()));
        // Stops before the last child, which is the picture and not a shape.
        for (size_t i = 0; i + 1 < folder->children.size(); ++i) {
            auto shape = std::dynamic_pointer_cast<ShapeLayer>(folder->children[i]);
            ASSERT_TRUE(shape);
            ASSERT_TRUE(shape->pathStyle.fill);
            EXPECT_EQ(shape->pathStyle.fill->toUiColor().rgb(), qRgb(255, 255, 255));
        }
        // Equality matters here: a second record from the same import would make the count too
        // high.
        ASSERT_EQ(records(recordsBefore + 1), recordsBefore + 1);
        EXPECT_NE(server.requestsTo(kRecordPath).back().body.find(R"("processingMethod":3)"), std::string::npos);
        testutil::drainEvents();
        EXPECT_EQ(imported, before + 1);
        // The board is cleared for the next pass, since resultsOnlyFolder() returns null as soon
        // as there are two folders.
        for (const LayerPtr& l : provider().getLayers()) provider().remove(l);
    }
}

TEST_F(ContoursPage, BackReturnsToTheEditPageWithThePictureAndForgetsTheSteps) {
    const QByteArray picture = pngOf(resultsDisc());
    auto* page = contoursFor(picture);
    ASSERT_TRUE(page);
    offsetStep(page, "contoursExpandButton");
    click(page->findChild<QPushButton*>(QStringLiteral("backButton")));
    auto* edit = qobject_cast<EditmageConversionView*>(view->page());
    ASSERT_TRUE(edit);
    // The edit page gets the source picture, not the expanded mask, and still has contours chosen
    // as the next page.
    EXPECT_EQ(edit->controller()->imageBytes, picture);
    EXPECT_EQ(edit->controller()->nextPageType, ConversionType::contours);
    // The controller may outlive the page change for a moment, so its removal from the registry is
    // awaited rather than checked at once.
    EXPECT_TRUE(testutil::waitUntil([] { return !ControllerRegistry::instance().find<ContoursImageConversionController>(); }));
}

TEST_F(ContoursPage, AFailingStepClearsTheBusyStateAndTheOverlay) {
    // The picture is valid, so the page opens normally; only the mask is undecodable, so the
    // failure comes when a step tries to use it.
    auto* page = contoursFor(pngOf(resultsDisc()), QByteArray("not a picture"));
    ASSERT_TRUE(page);
    ContoursImageConversionController& c = *page->controller();
    // Clicked directly and not through offsetStep(), whose wait needs a change in the history that
    // a failing step does not make.
    click(page->findChild<QPushButton*>(QStringLiteral("contoursExpandButton")));
    ASSERT_TRUE(testutil::waitUntil([&] { return !toasts.isEmpty(); }));
    EXPECT_FALSE(c.isAbsorbing);
    EXPECT_FALSE(loading);
    EXPECT_FALSE(page->absorber()->isVisible());
    EXPECT_EQ(c.historyList.size(), 1);
    EXPECT_EQ(imported, 0);
}

// ---- depict

class DepictPage : public ImagingDialogTest {
protected:
    // Goes straight to the depict page with the given list, so colours and picture need not match.
    // Tests use this for an unused colour and for an empty list.
    DepictImageConversionView* depictFor(const QList<QRgb>& colors, const QByteArray& start, const QByteArray& depicted) {
        open(start);
        main().goToDepictPage(colors, start, depicted);
        testutil::drainEvents();
        auto* page = qobject_cast<DepictImageConversionView*>(view->page());
        EXPECT_TRUE(page);
        if (page) {
            page->controller()->showLoading = [this](bool on) { loading = on; };
            page->controller()->showError = [this](const QString& t) { toasts << t; };
        }
        return page;
    }
    bool loading = false;
    QStringList toasts;
};

TEST_F(DepictPage, ImportTracesTheDepictionWhateverTheSwitchShowsOneShapePerColourWithPixels) {
    const QByteArray start = pngOf(twoHalves());
    auto [depicted, colors] = ImageConversionUtils::doDepicting(start);
    ASSERT_EQ(colors.size(), 2);
    // Three colours go in but only two have pixels, so two shapes are expected: a colour without
    // pixels must not leave an empty shape.
    QList<QRgb> withUnused = colors;
    withUnused.append(0xFF00FF00);  // no pixel of it
    auto* page = depictFor(withUnused, start, depicted);
    ASSERT_TRUE(page);
    // Switches to the starting picture before the import. The two shapes found later show that the
    // depiction is traced regardless.
    click(page->sourceLink());
    EXPECT_FALSE(page->controller()->showResult);
    EXPECT_EQ(page->pictureBox()->bytes(), start);
    EXPECT_EQ(page->sourceLabel()->text(), StringExt::localString(QStringLiteral("HIDE_CONTOUR_MAP")));
    click(page->findChild<QPushButton*>(QStringLiteral("importButton")));
    // Waits for either outcome, so a failure ends the wait at once and the next line prints its
    // message.
    ASSERT_TRUE(testutil::waitUntil([&] { return imported == 1 || !toasts.isEmpty(); }));
    ASSERT_TRUE(toasts.isEmpty()) << toasts.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(testutil::waitUntil([] { return ModalRoute::openRoutes().isEmpty(); }));
    ASSERT_TRUE(testutil::waitUntil([&] { return resultsOnlyFolder(provider()) != nullptr; }));
    auto folder = resultsOnlyFolder(provider());
    ASSERT_EQ(folder->children.size(), 2u);
    QList<QRgb> fills;
    for (const LayerPtr& l : folder->children) {
        auto shape = std::dynamic_pointer_cast<ShapeLayer>(l);
        ASSERT_TRUE(shape);
        ASSERT_TRUE(shape->pathStyle.fill);
        fills << shape->pathStyle.fill->toUiColor().rgb();
    }
    // Compares the order too: shapes follow the colour list, with the unused one left out.
    EXPECT_EQ(fills, colors);
    ASSERT_EQ(records(1), 1);
    EXPECT_NE(server.requestsTo(kRecordPath)[0].body.find(R"("processingMethod":2)"), std::string::npos);
    EXPECT_FALSE(loading);
}

TEST_F(DepictPage, AnEmptyListAddsNothingYetClosesRecordsAndReports) {
    const QByteArray start = pngOf(twoHalves());
    // With no colours there is nothing to trace, yet the import counts as a success: the dialog
    // closes, one record goes out and both callbacks run once.
    auto* page = depictFor({}, start, start);
    ASSERT_TRUE(page);
    click(page->findChild<QPushButton*>(QStringLiteral("importButton")));
    ASSERT_TRUE(testutil::waitUntil([&] { return imported == 1; }));
    EXPECT_TRUE(testutil::waitUntil([] { return ModalRoute::openRoutes().isEmpty(); }));
    EXPECT_EQ(records(1), 1);
    testutil::drainEvents();
    EXPECT_TRUE(provider().getLayers().empty());
    EXPECT_EQ(closed, 1);
}

TEST_F(DepictPage, AFailingTraceImportsNothingSendsNoRecordAndStaysOpen) {
    const QByteArray start = pngOf(twoHalves());
    auto [depicted, colors] = ImageConversionUtils::doDepicting(start);
    auto* page = depictFor(colors, start, depicted);
    ASSERT_TRUE(page);
    // The tracing function is replaceable, so a decode failure can be forced although the page and
    // its pictures are valid.
    page->controller()->traceColors = [](const QByteArray&, const QList<QRgb>&) -> QStringList {
        throw ImageDecodeError();
    };
    click(page->findChild<QPushButton*>(QStringLiteral("importButton")));
    ASSERT_TRUE(testutil::waitUntil([&] { return !toasts.isEmpty(); }));
    EXPECT_FALSE(loading);
    EXPECT_EQ(imported, 0);
    EXPECT_EQ(ModalRoute::openRoutes().size(), 1);
    // The very same page object is still shown, so the user could try again without starting over.
    EXPECT_EQ(view->page(), page);
    EXPECT_EQ(records(0), 0);
    EXPECT_TRUE(provider().getLayers().empty());
}

TEST_F(DepictPage, BackReturnsToTheStartingPicture) {
    const QByteArray start = pngOf(twoHalves());
    auto [depicted, colors] = ImageConversionUtils::doDepicting(start);
    auto* page = depictFor(colors, start, depicted);
    ASSERT_TRUE(page);
    // The page opens on the depiction, while BACK must hand over the picture it was made from.
    EXPECT_EQ(page->pictureBox()->bytes(), depicted);
    click(page->findChild<QPushButton*>(QStringLiteral("backButton")));
    auto* edit = qobject_cast<EditmageConversionView*>(view->page());
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->controller()->imageBytes, start);
    EXPECT_EQ(edit->controller()->nextPageType, ConversionType::depict);
}

TEST(DepictSwatches, TenColoursFillOneRowOfCellsNineteenToTwenty) {
    // Ten cells fill a row, so the row count is the number of colours divided by ten and rounded
    // up: 10 gives 1, 11 gives 2, and 0 gives none.
    const struct {
        int colours, rows;
    } cases[] = {{0, 0}, {3, 1}, {10, 1}, {11, 2}, {20, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colours);
        QList<QRgb> list;
        // qRgb keeps the low eight bits, so the fourteenth colour, 260, becomes 4. The values stay
        // distinct up to 20 colours.
        for (int i = 0; i < c.colours; ++i) list << qRgb(i * 20, 0, 0);
        DepictSwatchGrid grid(list, 366);
        EXPECT_EQ(grid.rowCount(), c.rows);
        if (!c.colours) continue;
        const QRectF first = grid.swatchRect(0);
        // The ratio 0.95 is 19 to 20, width to height.
        EXPECT_NEAR(first.width() / first.height(), 0.95, 1e-9);
        // Cell rectangles follow from the width alone, so index 9 can be asked for even when the
        // list has only three colours.
        EXPECT_NEAR(grid.swatchRect(9).right(), 366, 1e-9);  // the tenth closes the row
        EXPECT_GE(grid.height(), int(c.rows * first.height()));
    }
}

}  // namespace
