// The result panel of the real dialog: preview and thumbnails, saving, and taking a picture into
// the image conversion dialog.
#include <QPushButton>
#include <QTest>

#include "ai/ai_fixture.h"
#include "core/application/application.h"
#include "core/application/user_interface_session.h"
#include "core/event/dirty_event.h"
#include "localization/string_ext.h"
#include "pages/ai/ai_drawing_view.h"
#include "pages/canvas_design/basic_tool_bar/basic_tool_bar_controller.h"
#include "pages/image_conversion/conversion_type.h"
#include "pages/image_conversion/main_image_conversion/main_image_conversion_controller.h"
#include "pages/image_conversion/main_image_conversion/main_image_conversion_view.h"
#include "platform/event_bus.h"
#include "widgets/easy_loading/easy_loading.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/network_image/network_image_view.h"

namespace {

using aifx::Json;

// Results are made in two ways: generateImages runs a short generation through the controller, and
// some tests put entries into results by hand to get addresses the server would not give. The
// tests then press the panel's buttons and follow the effect into the captured saves, the selected
// index or the conversion dialog. Importing is asynchronous, so its outcome is awaited through the
// controller registry, the log or the blocked flag. Route changes run on a hand-driven ticker,
// which has to be advanced before the open routes are counted.
class AiResultsTest : public aifx::AiTest {
protected:
    void SetUp() override {
        aifx::AiTest::SetUp();
        view = openDialog();
        ASSERT_NE(view, nullptr);
        c = view->controller();
    }
    template <class W = QWidget>
    W* part(const QString& name) {
        return view->findChild<W*>(name);
    }
    // Runs a whole generation of `count` pictures.
    void generateImages(int count) {
        // Fills the controller's inputs directly, without key events, because these tests are
        // about what happens after the generation.
        c->countController.setText(QString::number(count));
        c->promptController.setText(QStringLiteral("a fox"));
        script(Json{{"queriesUntilDone", 1}});
        c->textToImage();
        // Both timers must be running before the advance, or the single poll that finishes this
        // generation would not fire.
        ASSERT_TRUE(testutil::waitUntil([&] { return timers->running() == 2; }));
        timers->advance(AiDrawingController::kPollMs);
        ASSERT_TRUE(testutil::waitUntil([&] { return c->resultMode == AiResultMode::normal; }));
        testutil::drainEvents();
    }
    // A missing widget ends only this helper, so the calling test carries on without the press.
    void press(const QString& name) {
        auto* w = part(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(10, 10));
        testutil::drainEvents();
    }
    AiDrawingView* view = nullptr;
    AiDrawingController* c = nullptr;
};

TEST_F(AiResultsTest, WithoutResultsTheExamplesShowAndImportDoesNothing) {
    EXPECT_EQ(c->exampleImages.first(), QStringLiteral("assets/images/ai/ai-example-diagram3.png"));
    // All four places hold examples before the first generation, and they can be selected like
    // results.
    for (int i = 0; i < 4; ++i) EXPECT_NE(part(QStringLiteral("thumb%1").arg(i)), nullptr);
    EXPECT_EQ(part(QStringLiteral("saveAllLink")), nullptr);
    EXPECT_EQ(part(QStringLiteral("previewSave")), nullptr);
    // An example can't be imported: the press neither blocks the dialog nor shows the loading
    // sign.
    press(QStringLiteral("importButton"));
    EXPECT_FALSE(c->blocked);
    EXPECT_FALSE(EasyLoading::isShow());
    press(QStringLiteral("thumb2"));
    EXPECT_EQ(c->imageIndex, 2);
    // Called directly because the link that leads here is not shown without results. The call
    // itself still has to answer with a toast and save nothing.
    c->savaAllImage();
    EXPECT_EQ(toasts, QStringList{StringExt::localString(QStringLiteral("NO_DATA"))});
    EXPECT_TRUE(saves.isEmpty());
}

TEST_F(AiResultsTest, ThreeResultsShowTheFirstThreeThumbnailsAndOneEmptyPlace) {
    generateImages(3);
    ASSERT_EQ(c->results.size(), 3);
    auto* preview = part<NetworkImageView>(QStringLiteral("previewImage"));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->size(), QSize(478, 478));
    for (int i = 0; i < 3; ++i) EXPECT_NE(part(QStringLiteral("thumb%1").arg(i)), nullptr);
    EXPECT_NE(part(QStringLiteral("thumbEmpty3")), nullptr);
    // The empty place is there only to fill the row, so pressing it must leave the selection at 0.
    press(QStringLiteral("thumbEmpty3"));
    EXPECT_EQ(c->imageIndex, 0);
    // The preview is looked up by name each time, so the check follows whichever widget the panel
    // currently shows.
    ASSERT_TRUE(testutil::waitUntil([&] { return !part<NetworkImageView>(QStringLiteral("previewImage"))->isLoading(); }));
    EXPECT_FALSE(part<NetworkImageView>(QStringLiteral("previewImage"))->showsFallback());
    EXPECT_EQ(part<NetworkImageView>(QStringLiteral("previewImage"))->image().size(), QSize(512, 512));

    press(QStringLiteral("saveAllLink"));
    ASSERT_EQ(saves.size(), 1);
    // The second value tells the two ways of saving apart: 2 from the link for all pictures, 1
    // from the preview's button.
    EXPECT_EQ(saves[0].second, 2);
    ASSERT_EQ(saves[0].first.size(), 3);
    // The files must come in the order of the results, not just be the same set.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(saves[0].first[i].filePath, c->results[i].picPath);
    press(QStringLiteral("thumb1"));
    EXPECT_EQ(c->imageIndex, 1);
    QTest::mouseClick(part<QPushButton>(QStringLiteral("previewSave")), Qt::LeftButton);
    ASSERT_EQ(saves.size(), 2);
    EXPECT_EQ(saves[1].second, 1);
    ASSERT_EQ(saves[1].first.size(), 1);
    // The preview's button saves the selected picture, here the second one, and not the first.
    EXPECT_EQ(saves[1].first[0].filePath, c->results[1].picPath);
    EXPECT_EQ(saves[1].first[0].fileSize, c->results[1].fileSize);
}

TEST_F(AiResultsTest, ShowingAnotherResultRebuildsOnlyThePanel) {
    generateImages(2);
    // Keeps the form's address to compare after the press. The same address means the form was
    // left in place, with whatever the user had entered.
    QWidget* form = view->form();
    press(QStringLiteral("thumb1"));
    EXPECT_EQ(view->form(), form);
    EXPECT_EQ(c->imageIndex, 1);
}

// Pairs the scenario chosen in the AI dialog with the conversion tool that import must open.
// Scenarios 0 and 2 both lead to depict, and 1 leads to contours.
struct ImportCase {
    const char* name;
    int scenario;
    ConversionType expected;
};

class AiImportTest : public AiResultsTest, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(AiImportTest, ImportClosesTheAiDialogAndOpensTheConversionDialogOnTheScenariosTool) {
    // The session must have changed to AI drawing before the import, since the checks below show
    // that it outlasts the AI dialog.
    ASSERT_TRUE(testutil::waitUntil([&] { return app->currentSessionType<AiDrawingSession>(); }));
    c->updateLabelType(GetParam().scenario);
    generateImages(1);
    int dirty = 0;
    auto sub = eventBus().on<ToolBarItemDirtyEvent>([&](const auto&) { ++dirty; });
    press(QStringLiteral("importButton"));
    // The conversion controller appears in the registry only after the picture has been fetched
    // and the new dialog set up, so this wait covers the whole import.
    ASSERT_TRUE(testutil::waitUntil([&] { return ControllerRegistry::instance().find<MainImageConversionController>(); }));
    auto* conversion = ControllerRegistry::instance().find<MainImageConversionController>();
    EXPECT_EQ(conversion->options.value(QStringLiteral("type")).value<ConversionType>(), GetParam().expected);
    bool recommended = false;
    // At least one tab must both carry the mark and have the expected type; a mark on another tab
    // does not count.
    for (const auto& tab : conversion->tabs) recommended |= tab.isRecommand && tab.type == GetParam().expected;
    EXPECT_TRUE(recommended);
    // Lets the change of dialogs run to its end, so that the closed one is no longer among the
    // routes.
    clock.ticker->advance(400);
    EXPECT_FALSE(EasyLoading::isShow());
    const auto routes = ModalRoute::openRoutes();
    // One route without the AI view means the conversion dialog took its place and was not opened
    // on top of it.
    ASSERT_EQ(routes.size(), 1);
    EXPECT_EQ(routes[0]->findChild<AiDrawingView*>(), nullptr);
    // The picture's GET carries no token.
    const auto pictures = server->requests();
    bool seen = false;
    for (const auto& r : pictures) {
        // rfind with position 0 compares only the start of the path, so other requests, which may
        // carry a token, are skipped.
        if (r.path.rfind("/paint/picture/", 0) != 0) continue;
        seen = true;
        EXPECT_EQ(r.header(server->tokenName()), "");
        EXPECT_EQ(r.header("user-source"), "");
        EXPECT_EQ(r.header("authorization"), "");
    }
    // Without this, the header checks would pass even if no picture had been requested.
    EXPECT_TRUE(seen);
    // The session stays AI drawing while the conversion dialog is open and returns to the select
    // tool only when that dialog is closed.
    EXPECT_TRUE(app->currentSessionType<AiDrawingSession>());
    routes[0]->pop();
    clock.ticker->advance(400);
    testutil::drainEvents();
    EXPECT_TRUE(app->currentSessionType<SelectToolSession>());
    EXPECT_TRUE(testutil::waitUntil([&] { return dirty >= 1; }));
}

INSTANTIATE_TEST_SUITE_P(Scenarios, AiImportTest,
                         ::testing::Values(ImportCase{"StandardCut", 0, ConversionType::depict},
                                           ImportCase{"PrintThenCut", 1, ConversionType::contours},
                                           ImportCase{"Draw", 2, ConversionType::depict}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AiResultsTest, APictureAnswering404IsLoggedAndTheDialogStaysOpenAndUnblocked) {
    AIImageInfo missing;
    // Points to the test server itself, so the request gets a real answer with an error status,
    // not a failed connection.
    missing.picPath = QString::fromStdString(server->baseUrl() + "/paint/picture/zz.png");
    c->results = {missing};
    c->updateAbsortPoint(false);
    press(QStringLiteral("importButton"));
    ASSERT_TRUE(testutil::waitUntil([&] { return logHas(QStringLiteral("请求图片失败，状态码：404")); }));
    testutil::drainEvents();
    EXPECT_FALSE(c->blocked);
    EXPECT_EQ(ModalRoute::openRoutes().size(), 1);
    // No controller in the registry means the conversion dialog was not opened for the missing
    // picture.
    EXPECT_EQ(ControllerRegistry::instance().find<MainImageConversionController>(), nullptr);
}

TEST_F(AiResultsTest, AFileAddressIsNeverReadAndADeadServerUnblocks) {
    const QString secret = dir.filePath(QStringLiteral("secret.png"));
    // The file really exists and is a valid picture, so the import can't fail merely because there
    // is nothing to read.
    pictureFile(10, 10, "PNG", QStringLiteral("secret.png"));
    AIImageInfo local;
    local.picPath = QUrl::fromLocalFile(secret).toString();
    c->results = {local};
    c->updateAbsortPoint(false);
    press(QStringLiteral("importButton"));
    testutil::drainEvents();
    EXPECT_FALSE(c->blocked);
    EXPECT_EQ(ControllerRegistry::instance().find<MainImageConversionController>(), nullptr);
    // The log line shows that the address was turned down before any loading was tried.
    EXPECT_TRUE(logHas(QStringLiteral("importOriginal() refused address")));

    AIImageInfo dead;
    // Nothing is expected to listen on this local port, so the connection itself fails and no
    // status code comes back.
    dead.picPath = QStringLiteral("http://127.0.0.1:1/x.png");
    c->results = {dead};
    press(QStringLiteral("importButton"));
    // The failure arrives later, from the network, so the release of the dialog is awaited here
    // and not checked at once.
    ASSERT_TRUE(testutil::waitUntil([&] { return !c->blocked; }));
    EXPECT_EQ(ModalRoute::openRoutes().size(), 1);
    EXPECT_EQ(ControllerRegistry::instance().find<MainImageConversionController>(), nullptr);
}

TEST_F(AiResultsTest, TheLeftBarsAiRowOpensTheDialog) {
    // Closes the dialog that SetUp opened. Otherwise the AI view found at the end could be the old
    // one, and the test would prove nothing.
    for (ModalRoute* r : ModalRoute::openRoutes()) r->pop();
    clock.ticker->advance(400);
    testutil::drainEvents();
    BasicToolBarController bar;
    bar.setContext(&window);
    bar.openAiDialog();
    // Lets the opening finish before the routes are counted.
    clock.ticker->advance(400);
    const auto routes = ModalRoute::openRoutes();
    ASSERT_EQ(routes.size(), 1);
    EXPECT_NE(routes[0]->findChild<AiDrawingView*>(), nullptr);
}

}  // namespace
