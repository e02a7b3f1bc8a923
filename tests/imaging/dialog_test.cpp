// The image conversion dialog with its real widgets: replacing the picture, tiles and badge, the
// page machine, closing, and importing the picture unchanged.
#include <gtest/gtest.h>

#include <QFile>

#include "imaging_fixture.h"
#include "pages/image_conversion/depict_image_conversion/depict_image_conversion_view.h"
#include "pages/image_conversion/edit_image_conversion/edit_image_conversion_controller.h"
#include "pages/image_conversion/edit_image_conversion/edit_image_conversion_view.h"

using namespace imagingtest;

namespace {

// Adds what the replace test needs: files of an exact size and a picker that answers without a
// window. The tests share one pattern: open(bytes) starts a dialog, click(find(name)) drives it by
// object name, main() gives the state to check, and imported and closed count what the dialog
// reported.
class ImagingDialog : public ImagingDialogTest {
protected:
    QString fileOf(const QString& name, qint64 size) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The content starts as a real PNG and is padded with zero bytes to the exact size asked
        // for. A size below the PNG's own length cuts it short.
        QByteArray head = pngOf(twoHalves(8, 8));
        head.resize(size, '\0');
        // The file object is destroyed on return, which flushes and closes it before the dialog
        // reads the path.
        f.write(head);
        return path;
    }
    // Answers with a future that is already finished, where nullopt stands for a cancelled choice.
    // The path is captured by value because the picker is called after this function has returned.
    void pickerAnswers(std::optional<QString> path) {
        LayerCommonOperation::setFilePicker(
            [path](const QStringList&) { return QtFuture::makeReadyFuture(path); });
    }
};

TEST_F(ImagingDialog, ReplaceChecksTheSizeFirstThenTheCaseSensitiveSuffix) {
    const QByteArray original = pngOf(twoHalves());
    // 5 MiB is 5 x 1024 x 1024 = 5242880 bytes and is still accepted. The second file breaks both
    // rules, so its size message shows which check comes first. A null toast with replaced false
    // means nothing at all should happen.
    const struct {
        const char* name;
        std::optional<QString> file;
        qint64 size;
        const char* toast;
        bool replaced;
    } cases[] = {
        {"exactly 5 MiB", QStringLiteral("ok.png"), 5242880, nullptr, true},
        {"one byte more, wrong name too", QStringLiteral("big.txt"), 5242881, "THE_FILE_CANNOT_BE_LARGER_THAN_5_MB", false},
        {"upper-case suffix", QStringLiteral("b.PNG"), 100, "THE_FILE_FORMAT_IS_INCORRECT", false},
        {"cancelled", std::nullopt, 0, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(original);
        // Removes a message left by the previous case. Otherwise the wait for isShow() below could
        // succeed at once on the old one.
        EasyLoading::dismiss(false);
        pickerAnswers(c.file ? std::optional<QString>(fileOf(*c.file, c.size)) : std::nullopt);
        click(find(QStringLiteral("replaceButton")));
        if (c.replaced) {
            // The new picture is recognised by its byte count, which the padding makes exact.
            EXPECT_TRUE(testutil::waitUntil([&] { return main().imageBytes.size() == c.size; }));
        } else if (c.toast) {
            EXPECT_TRUE(testutil::waitUntil([] { return EasyLoading::isShow(); }));
            EXPECT_EQ(EasyLoading::currentText(), StringExt::localString(QString::fromLatin1(c.toast)));
        }
        // Lets queued work run before the check that the bytes are unchanged, so a late
        // replacement would still be noticed.
        testutil::drainEvents();
        EXPECT_EQ(main().imageBytes == original, !c.replaced);
        route->pop();
        // The next case opens its dialog only after this one has left the list of open routes.
        testutil::waitUntil([] { return ModalRoute::openRoutes().isEmpty(); });
    }
}

TEST_F(ImagingDialog, TileZeroTogglesTheImportButtonAndTheOptionsMarkTheRecommendedTile) {
    open(pngOf(twoHalves()));
    EXPECT_FALSE(find(QStringLiteral("importDrawingBoardButton")));
    click(find(QStringLiteral("conversionTile0")));
    EXPECT_TRUE(find(QStringLiteral("importDrawingBoardButton")));
    click(find(QStringLiteral("conversionTile0")));
    EXPECT_FALSE(find(QStringLiteral("importDrawingBoardButton")));
    route->pop();

    // -1 equals no tile index from 0 to 3, so those cases demand that no tile has a badge. The
    // last case passes the string "depict" where a ConversionType is expected.
    const struct {
        const char* name;
        QVariant type;
        int badged;
    } cases[] = {
        {"contours", QVariant::fromValue(ConversionType::contours), 3},
        {"depict", QVariant::fromValue(ConversionType::depict), 2},
        {"the edit page is no tile", QVariant::fromValue(ConversionType::edit), -1},
        {"not a tool", QVariant(QStringLiteral("depict")), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(pngOf(twoHalves()), {{QStringLiteral("type"), c.type}});
        for (int i = 0; i < 4; ++i) {
            QWidget* tile = find(QStringLiteral("conversionTile%1").arg(i));
            ASSERT_TRUE(tile);
            // Compares presence with expectation on all four tiles, so a badge on a wrong tile
            // fails as well as a missing one.
            EXPECT_EQ(tile->findChild<QWidget*>(QStringLiteral("recommendBadge")) != nullptr, i == c.badged) << i;
        }
        route->pop();
    }
}

TEST_F(ImagingDialog, BackThenAnotherToolStartsAgainFromThePicture) {
    const QByteArray original = pngOf(twoHalves());
    open(original);
    click(find(QStringLiteral("conversionTile2")));
    // Both tools open the same edit page: showPage says which page is visible, while editType
    // remembers the tool it was opened for.
    ASSERT_EQ(main().showPage, ConversionType::edit);
    EXPECT_EQ(main().editType, ConversionType::depict);
    EXPECT_EQ(view->titleLabel()->text(), StringExt::localString(QStringLiteral("IMAGE_EDITING")));
    auto* edit = qobject_cast<EditmageConversionView*>(view->page());
    ASSERT_TRUE(edit);
    // The page makes its first history entry after it appears, so the crop below has to wait for
    // it.
    ASSERT_TRUE(testutil::waitUntil([&] { return edit->controller()->history.size() == 1; }));
    edit->controller()->clipImageBytes(original, QPointF(0, 0), QPointF(20, 20), 40);  // an edit
    click(edit->backButton());
    ASSERT_EQ(main().showPage, ConversionType::originalDrawing);
    EXPECT_NE(*main().pageImageBytes, original);  // Back carries the edited picture
    click(find(QStringLiteral("conversionTile3")));
    auto* again = qobject_cast<EditmageConversionView*>(view->page());
    ASSERT_TRUE(again);
    // The second tool starts from the original and not from the edited picture that Back carried
    // to the first page.
    EXPECT_EQ(again->controller()->imageBytes, original);
    EXPECT_EQ(again->controller()->nextPageType, ConversionType::contours);
}

TEST_F(ImagingDialog, ClosingFromAnyPageImportsNothingAndReportsTheCloseOnce) {
    const QByteArray bytes = pngOf(twoHalves());
    // One entry for each page the dialog can show, the first staying where it opens. The page
    // functions are called directly, so no image job has to run to get there.
    const std::function<void(MainImageConversionController&)> pages[] = {
        [](MainImageConversionController&) {},
        [](MainImageConversionController& c) { c.goToEditPage(ConversionType::edit, ConversionType::eraser); },
        [&](MainImageConversionController& c) { c.goToDepictPage({qRgb(1, 2, 3)}, bytes, bytes); },
        [&](MainImageConversionController& c) { c.goToContours(bytes, bytes, bytes); },
    };
    int n = 0;
    for (const auto& toPage : pages) {
        SCOPED_TRACE(n++);
        // The loop reuses one fixture, so counters and recorded requests are cleared to make the
        // expectations below apply to this pass alone.
        imported = closed = 0;
        server.clearRequests();
        const int before = int(provider().getLayers().size());
        open(bytes);
        toPage(main());
        testutil::drainEvents();
        click(view->closeButton());
        EXPECT_TRUE(testutil::waitUntil([] { return ModalRoute::openRoutes().isEmpty(); }));
        // view becomes null when the widget is destroyed, so this waits for the deletion itself
        // and not just for the route to close.
        EXPECT_TRUE(testutil::waitUntil([&] { return view.isNull(); }));
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(imported, 0);
        EXPECT_EQ(int(provider().getLayers().size()), before);
        EXPECT_EQ(records(0), 0);
        // Both controllers must leave the registry with their dialog, or they would live on into
        // the next pass.
        EXPECT_FALSE(ControllerRegistry::instance().isRegistered<MainImageConversionController>());
        EXPECT_FALSE(ControllerRegistry::instance().isRegistered<EditImageConversionController>());
    }
}

TEST_F(ImagingDialog, OriginalPutsOneImageLayerOnTheBoardAndRecordsMethodZero) {
    const int before = imageLayers();
    open(pngOf(twoHalves()));
    click(find(QStringLiteral("conversionTile0")));
    click(find(QStringLiteral("importDrawingBoardButton")));
    ASSERT_TRUE(testutil::waitUntil([&] { return imageLayers() == before + 1; }));
    // before counts image layers, while this counts every layer on the board, so a folder added
    // around the image would break the equality.
    EXPECT_EQ(provider().getLayers().size(), size_t(before + 1)) << "one image layer, no folder";
    EXPECT_EQ(imported, 1);
    EXPECT_EQ(closed, 1);
    ASSERT_EQ(records(1), 1);
    // The body is compared as raw text, which fixes the order of the fields too. The comma at the
    // end keeps a longer number that starts with 0 from matching.
    EXPECT_NE(server.requestsTo(kRecordPath)[0].body.find(
                  R"({"behaviorCode":"FILE_IMPORT","behaviorType":1,"imageType":1,"processingMethod":0,)"),
              std::string::npos)
        << server.requestsTo(kRecordPath)[0].body;
}

TEST_F(ImagingDialog, AnUndecodablePictureImportsNothingAndTheDialogStays) {
    open(QByteArray("not a picture"));
    click(find(QStringLiteral("conversionTile0")));
    click(find(QStringLiteral("importDrawingBoardButton")));
    // Gives a wrongly started import the chance to finish before the counters are expected to be
    // zero.
    testutil::drainEvents();
    EXPECT_EQ(imported, 0);
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(route && !route->isPopped());
    EXPECT_EQ(records(0), 0);
}

}  // namespace
