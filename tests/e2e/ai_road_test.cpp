// The AI images road: the AI drawing dialog opened from the design page's left bar, a picture
// generated from a prompt while the cloud stand-in answers after a few result queries, one result
// saved to the cloud space, another taken through the image conversion dialog onto the board; and
// a generation that fails and one that times out, each leaving the page ready for the next.
// The page's poll and time-out timers move only when the road moves them.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "core/application/application.h"
#include "core/application/user_interface_session.h"
#include "core/painting_board/painting_board.h"
#include "localization/string_ext.h"
#include "pages/ai/ai_drawing_controller.h"
#include "pages/ai/ai_drawing_view.h"
#include "pages/canvas_design/basic_tool_bar/basic_tool_bar_widget.h"
#include "pages/canvas_design/design_shell/design_shell_widget.h"
#include "pages/image_conversion/conversion_type.h"
#include "pages/image_conversion/main_image_conversion/main_image_conversion_controller.h"
#include "pages/image_conversion/main_image_conversion/main_image_conversion_view.h"
#include "pages/save/save_production_widget.h"
#include "road_fixture.h"
#include "support/fake_ai_timers.h"
#include "support/test_util.h"
#include "widgets/easy_loading/easy_loading.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/network_image/network_image_view.h"

namespace {

class AiRoad : public RoadTest {
protected:
    static inline const QString kPrompt = QStringLiteral("a red fox in a paper forest");
    static constexpr int kQueriesUntilDone = 3;

    void SetUp() override {
        RoadTest::SetUp();
        // Styles are kept for the process; this run's server is a new one.
        AIInfoManager::instance().resetStyles();
        AiDrawingController::setTimerSource(timers);
        script({{"queriesUntilDone", kQueriesUntilDone}});
    }
    void TearDown() override {
        RoadTest::TearDown();
        AiDrawingController::setTimerSource(nullptr);
        AIInfoManager::instance().resetStyles();
    }

    // The AI service's behaviour from now on (see devcloud_ai.cpp).
    void script(const devcloud::Json& s) {
        server->withStore("ai", [&](devcloud::Json& store) { store["script"] = s; });
    }
    std::vector<devcloud::Request> aiRequests(const std::string& tail) const {
        std::vector<devcloud::Request> out;
        const std::string prefix = std::string(devcloud::kSoftware).append("/paint").append(tail);
        for (const auto& r : server->requests())
            if (r.path.rfind(prefix, 0) == 0) out.push_back(r);
        return out;
    }
    size_t resultQueries() const { return aiRequests("/request/").size(); }
    AiDrawingController* ai() const { return view ? view->controller() : nullptr; }
    template <class T>
    T* inForm(const char* name) const {
        return view->form() ? view->form()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    template <class T>
    T* inPanel(const char* name) const {
        return view->imagePanel() ? view->imagePanel()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    // The generate button's face at its left end: the accent colour when ready, pale while waiting.
    QRgb generateFace() const {
        const QImage face = view->generateButton()->grab().toImage();
        return face.pixel(24, face.height() / 2) | 0xFF000000u;
    }

    // The steps.
    void openAiDrawing();
    void describe();
    void pressGenerate();
    // Moves the poll timer on one period at a time, `polls` times, each query reaching devcloud.
    void poll(int polls);
    void generateAndSeeResults();
    void expectReady(const char* shotName);
    void saveShownToCloud();
    void takeSecondToTheBoard();
    void failedGeneration();
    void timedOutGeneration();

    std::shared_ptr<FakeAiTimers> timers = std::make_shared<FakeAiTimers>();
    QPointer<AiDrawingView> view;
    QList<AIImageInfo> results;
    qint64 pollClock = 0;  // ms the running generation's timers have moved on
};

void AiRoad::openAiDrawing() {
    BasicToolBarWidget* bar = designPage()->leftToolBar();
    click(bar->item(LeftToolBarAction::ai));
    ASSERT_TRUE(testutil::waitUntil([&] { return (view = openPage<AiDrawingView>()) != nullptr; }));
    EXPECT_EQ(view->titleLabel()->text(), roadText("AI_GRAPHIC_ASSISTANT"));
    // Open and ready: the AI session, the styles from devcloud with their pictures, the examples.
    ASSERT_TRUE(testutil::waitUntil([&] { return app()->currentSessionType<AiDrawingSession>(); }));
    ASSERT_TRUE(testutil::waitUntil([&] { return ai()->styleList.size() == 6 && inForm<QWidget>("styleTile5"); }));
    ASSERT_TRUE(testutil::waitUntil([&] {
        for (NetworkImageView* icon : view->form()->findChildren<NetworkImageView*>())
            if (icon->isLoading() || icon->showsFallback()) return false;
        return true;
    }));
    EXPECT_EQ(inPanel<QWidget>("saveAllLink"), nullptr);
    EXPECT_EQ(generateFace(), 0xFF1ECAD3u);
    shot(QStringLiteral("ai-dialog"));
}

void AiRoad::describe() {
    // The prompt, the scenario item "Labels" and the second style.
    auto* prompt = inForm<QPlainTextEdit>("promptField");
    ASSERT_NE(prompt, nullptr);
    click(prompt->viewport());
    QTest::keyClicks(prompt, kPrompt);
    ASSERT_EQ(ai()->promptController.text(), kPrompt);
    EXPECT_EQ(inForm<QLabel>("promptFieldCounter")->text(), QStringLiteral("%1/200").arg(kPrompt.size()));
    click(inForm<QPushButton>("scenarioChip1"));
    ASSERT_TRUE(testutil::waitUntil([&] { return ai()->scenarioItemIndex == 1; }));
    click(inForm<QWidget>("styleTile1"));
    ASSERT_TRUE(testutil::waitUntil([&] { return ai()->styleIndex == 1; }));
    EXPECT_EQ(inForm<QPlainTextEdit>("promptField")->toPlainText(), kPrompt);
    testutil::drainEvents();  // the rebuilt form laid out
    shot(QStringLiteral("ai-described"));
}

void AiRoad::pressGenerate() {
    const size_t starts = aiRequests("/text-to-image").size();
    click(view->generateButton());
    ASSERT_TRUE(testutil::waitUntil([&] { return aiRequests("/text-to-image").size() == starts + 1; }));
    // Waiting: the pale button, the content blocked, the poll and time-out timers running.
    ASSERT_TRUE(testutil::waitUntil([&] { return timers->running() == 2; }));
    EXPECT_EQ(ai()->resultMode, AiResultMode::wait);
    ASSERT_TRUE(testutil::waitUntil([&] { return view->blocker()->isVisible(); }));
    EXPECT_EQ(generateFace(), 0xFFBAF6F1u);
    pollClock = 0;
}

void AiRoad::poll(int polls) {
    for (int i = 0; i < polls; ++i) {
        const size_t before = resultQueries();
        timers->advance(AiDrawingController::kPollMs);
        pollClock += AiDrawingController::kPollMs;
        ASSERT_TRUE(testutil::waitUntil([&] { return resultQueries() == before + 1; }));
    }
}

void AiRoad::generateAndSeeResults() {
    const size_t queriesBefore = resultQueries();
    ASSERT_NO_FATAL_FAILURE(pressGenerate());
    const devcloud::Json sent = aiRequests("/text-to-image").back().json();
    EXPECT_EQ(sent.value("prompt", ""), kPrompt.toStdString());
    EXPECT_EQ(sent.value("scenePrompt", ""), "Solid background,one color,simple line");
    EXPECT_EQ(sent.value("styleId", ""), "style-line");
    EXPECT_EQ(sent.value("nums", ""), "2");
    shot(QStringLiteral("ai-waiting"));
    // Still running after all but the last query; the last one brings the pictures.
    ASSERT_NO_FATAL_FAILURE(poll(kQueriesUntilDone - 1));
    testutil::drainEvents();
    EXPECT_EQ(ai()->resultMode, AiResultMode::wait);
    ASSERT_NO_FATAL_FAILURE(poll(1));
    ASSERT_TRUE(testutil::waitUntil([&] { return ai()->resultMode == AiResultMode::normal; }));
    EXPECT_EQ(resultQueries(), queriesBefore + kQueriesUntilDone);
    EXPECT_EQ(timers->running(), 0);
    results = ai()->results;
    ASSERT_EQ(results.size(), 2);
    // The preview and the two thumbnails show the pictures, two empty places after them.
    ASSERT_TRUE(testutil::waitUntil([&] {
        auto* preview = inPanel<NetworkImageView>("previewImage");
        return preview && !preview->isLoading() && !preview->showsFallback() && preview->image().width() == 512;
    }));
    ASSERT_NE(inPanel<QWidget>("thumb1"), nullptr);
    EXPECT_NE(inPanel<QWidget>("thumbEmpty2"), nullptr);
    EXPECT_NE(inPanel<QWidget>("thumbEmpty3"), nullptr);
    EXPECT_NE(inPanel<QPushButton>("saveAllLink"), nullptr);
    ASSERT_NO_FATAL_FAILURE(expectReady("ai-results"));
}

// The page takes input again: no cover, the button in its colour.
void AiRoad::expectReady(const char* shotName) {
    ASSERT_TRUE(testutil::waitUntil([&] { return !view->blocker()->isVisible(); }));
    EXPECT_EQ(ai()->resultMode, AiResultMode::normal);
    EXPECT_FALSE(ai()->blocked);
    EXPECT_EQ(timers->running(), 0);
    EXPECT_EQ(generateFace(), 0xFF1ECAD3u);
    EXPECT_EQ(inForm<QPlainTextEdit>("promptField")->toPlainText(), kPrompt);
    shot(QString::fromLatin1(shotName));
}

void AiRoad::saveShownToCloud() {
    // The save glyph on the preview: the cloud space's dialog for the AI folders.
    click(inPanel<QPushButton>("previewSave"));
    SaveProductionWidget* save = nullptr;
    ASSERT_TRUE(testutil::waitUntil([&] { return (save = openPage<SaveProductionWidget>()) != nullptr; }));
    QPointer<SaveProductionWidget> guard(save);
    QPushButton* generated = nullptr;
    ASSERT_TRUE(testutil::waitUntil([&] {
        generated = nullptr;
        for (QPushButton* row : save->folderRows())
            if (row->text() == QStringLiteral("Generated") && row->isVisible()) generated = row;
        return generated != nullptr;
    }));
    const QString folderId = generated->property("folderId").toString();
    click(generated);
    ASSERT_TRUE(testutil::waitUntil([&] { return save->controller()->spaceId == folderId; }));
    QLineEdit* name = save->fileNameField();
    click(name);
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, QStringLiteral("Red fox"));
    shot(QStringLiteral("save-dialog"));
    const size_t before = server->spaceFiles(devcloud::Server::kDemoEmail, folderId.toStdString()).size();
    click(save->saveButton());
    ASSERT_TRUE(testutil::waitUntil([&] { return guard.isNull(); }));
    // devcloud keeps the picture shown under the typed name; the AI page stays open.
    const std::vector<devcloud::Json> files = server->spaceFiles(devcloud::Server::kDemoEmail, folderId.toStdString());
    ASSERT_EQ(files.size(), before + 1);
    const devcloud::Json& saved = files.front();
    EXPECT_EQ(saved.value("fileNameSave", ""), "Red fox");
    EXPECT_EQ(saved.value("fileType", -1), 1);
    EXPECT_EQ(saved.value("filePath", ""), results[0].picPath.value_or(QString()).toStdString());
    EXPECT_EQ(saved.value("fileSize", qint64(-1)), results[0].fileSize.value_or(0));
    EXPECT_TRUE(view && view->isVisible());
    EXPECT_TRUE(app()->currentSessionType<AiDrawingSession>());
    shot(QStringLiteral("saved-to-cloud"));
}

void AiRoad::takeSecondToTheBoard() {
    click(inPanel<QWidget>("thumb1"));
    ASSERT_TRUE(testutil::waitUntil([&] { return ai()->imageIndex == 1; }));
    ASSERT_TRUE(testutil::waitUntil([&] {
        auto* preview = inPanel<NetworkImageView>("previewImage");
        return preview && !preview->isLoading() && !preview->showsFallback();
    }));
    shot(QStringLiteral("second-shown"));
    const std::string picture = QUrl(results[1].picPath.value_or(QString())).path().toStdString();
    const size_t downloads = server->requestsTo(picture).size();
    click(inPanel<QPushButton>("importButton"));
    // The AI dialog gives way to the conversion dialog with the second picture, depict marked.
    MainImageConversionView* conversion = nullptr;
    ASSERT_TRUE(testutil::waitUntil([&] { return (conversion = openPage<MainImageConversionView>()) != nullptr; }));
    ASSERT_TRUE(testutil::waitUntil([&] { return view.isNull() || !view->isVisible(); }));
    MainImageConversionController* c = conversion->controller();
    const std::vector<devcloud::Request> fetched = server->requestsTo(picture);
    ASSERT_EQ(fetched.size(), downloads + 1);
    EXPECT_EQ(fetched.back().header(server->tokenName()), "");  // a plain download, no sign-in token
    const QImage got = QImage::fromData(c->imageBytes);
    EXPECT_EQ(got.size(), QSize(512, 512));
    int marked = 0;
    for (const ConversionTab& tab : c->tabs)
        if (tab.isRecommand) {
            ++marked;
            EXPECT_EQ(tab.type, ConversionType::depict);
        }
    EXPECT_EQ(marked, 1);
    shot(QStringLiteral("conversion-dialog"));
    // The picture as it is: its tile, then IMPORT_DRAWING_BOARD.
    const LayerList before = designLayers();
    click(conversion->page()->findChild<QWidget*>(QStringLiteral("conversionTile0")));
    QAbstractButton* import = nullptr;
    ASSERT_TRUE(testutil::waitUntil([&] {
        import = conversion->page() ? conversion->page()->findChild<QAbstractButton*>(QStringLiteral("importDrawingBoardButton"))
                                    : nullptr;
        return import && import->isVisible();
    }));
    shot(QStringLiteral("conversion-original"));
    QPointer<MainImageConversionView> guard(conversion);
    click(import);
    ASSERT_TRUE(testutil::waitUntil([&] { return designLayers().size() == before.size() + 1; }));
    ASSERT_TRUE(testutil::waitUntil([&] { return guard.isNull(); }));
    const LayerPtr placed = addedSince(before);
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(onCanvas(placed).isValid());
    // Back on the design page with the select tool.
    ASSERT_TRUE(testutil::waitUntil([&] { return app()->isSelectSession(); }));
    EXPECT_EQ(openPage<AiDrawingView>(), nullptr);
    shot(QStringLiteral("picture-on-board"));
}

void AiRoad::failedGeneration() {
    script({{"queriesUntilDone", 2}, {"outcome", "failed"}, {"message", "The drawing service is busy"}});
    ASSERT_NO_FATAL_FAILURE(pressGenerate());
    ASSERT_NO_FATAL_FAILURE(poll(2));
    ASSERT_TRUE(testutil::waitUntil([&] { return EasyLoading::currentText() == QStringLiteral("The drawing service is busy"); }));
    EXPECT_TRUE(ai()->results.isEmpty());
    EXPECT_EQ(inPanel<QPushButton>("saveAllLink"), nullptr);  // the examples still show
    ASSERT_NO_FATAL_FAILURE(expectReady("generation-failed"));
}

void AiRoad::timedOutGeneration() {
    script({{"outcome", "never"}});
    const size_t queriesBefore = resultQueries();
    ASSERT_NO_FATAL_FAILURE(pressGenerate());
    ASSERT_NO_FATAL_FAILURE(poll(2));
    testutil::drainEvents();
    EXPECT_TRUE(view->blocker()->isVisible());
    shot(QStringLiteral("still-waiting"));
    // The rest of the 70 seconds at once: the last polls, then the time-out.
    timers->advance(AiDrawingController::kTimeoutMs - pollClock);
    ASSERT_TRUE(testutil::waitUntil([&] { return EasyLoading::currentText() == roadText("REQUEST_EXCEPTION"); }));
    EXPECT_TRUE(ai()->results.isEmpty());
    // A query every 5 seconds until then; those still out when it ended change nothing.
    ASSERT_TRUE(testutil::waitUntil([&] { return resultQueries() == queriesBefore + AiDrawingController::kTimeoutMs / AiDrawingController::kPollMs; })) << resultQueries();
    testutil::drainEvents();
    ASSERT_NO_FATAL_FAILURE(expectReady("generation-timed-out"));
}

TEST_F(AiRoad, generatesSavesOneToTheCloudAndTakesAnotherOntoTheBoard) {
    ASSERT_NO_FATAL_FAILURE(startApp());
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(openAiDrawing());
    ASSERT_NO_FATAL_FAILURE(describe());
    ASSERT_NO_FATAL_FAILURE(generateAndSeeResults());
    ASSERT_NO_FATAL_FAILURE(saveShownToCloud());
    ASSERT_NO_FATAL_FAILURE(takeSecondToTheBoard());
}

TEST_F(AiRoad, aFailedAndATimedOutGenerationLeaveThePageReadyForTheNext) {
    ASSERT_NO_FATAL_FAILURE(startApp());
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(openAiDrawing());
    ASSERT_NO_FATAL_FAILURE(describe());
    ASSERT_NO_FATAL_FAILURE(failedGeneration());
    ASSERT_NO_FATAL_FAILURE(timedOutGeneration());
    // The service well again: the next generation brings its pictures.
    script({{"queriesUntilDone", kQueriesUntilDone}});
    ASSERT_NO_FATAL_FAILURE(generateAndSeeResults());
}

}  // namespace
