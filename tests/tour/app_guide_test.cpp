// The tour against the local cloud: whether it is needed, its texts, its starts, the step cards with
// their videos (fake players) and the intro dialog.
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <QVBoxLayout>

#include "guide_fixture.h"
#include "localization/string_ext.h"
#include "pages/guide/guide_tips_widget.h"
#include "pages/guide/guide_video_view.h"
#include "pages/guide/show_case_widget.h"
#include "pages/main_window/main_window_controller.h"
#include "platform/video_view.h"
#include "widgets/button/tour_buttons.h"
#include "widgets/dialog_content/dialog_common_content_widget.h"
#include "widgets/modal_route/modal_route.h"

namespace {
// The waits of this file match logged requests by this path; it is the same path the fixture's
// answerGuideWith and loadTexts use, so the three must change together.
const QString kGuidePath = QStringLiteral("/software_v2/help-center/beginner/guide");

std::string guideBody(int count, const std::string& content = "text") {
    nlohmann::ordered_json data = nlohmann::ordered_json::array();
    for (int i = 0; i < count; ++i)
        data.push_back({{"title", "T" + std::to_string(i)}, {"content", content},
                        {"helpFile", "http://clips.test/" + std::to_string(i) + ".mp4"}, {"sort", i + 1}});
    return nlohmann::ordered_json{{"code", "200"}, {"msg", "ok"}, {"data", data}}.dump();
}

// A window with the engine around a page that registers the seven targets as the hosts do.
class TourWorld {
public:
    // Builds the page and registers its targets first, then the engine around the page, then the
    // cards on the engine's state. The window is shown at a fixed size at the end, so the target
    // positions (target 3 starts at x = 100 + 60 * 3 = 280) all lie inside it.
    explicit TourWorld(const VideoPlayerFactory& players) {
        page = new QWidget;
        for (int i = 0; i < 7; ++i) {
            targets[i] = new QWidget(page);
            targets[i]->setGeometry(100 + 60 * i, 100, 40, 30);
            GuideCard c;
            c.index = i;
            // The flags follow the position: index 0 has nothing to go back to and index 6 nothing
            // left to skip. The step test expects the matching buttons to be absent, not merely
            // hidden.
            c.hasBack = i != 0;
            c.showSkip = i != 6;
            if (i > 0) c.cardHeight = 400;
            Showcase::put(AppGuide::keys()[i], targets[i], c);
        }
        engine = new ShowCaseWidget(page, &window);
        AppGuide::Seams seams;
        seams.players = players;
        // Counts instead of opening anything, so a test can tell an ending that leads to the
        // device test from one that only closes the tour. The lambda holds this, so the world must
        // outlive the engine's cards.
        seams.openDeviceTesting = [this](QWidget*) { ++deviceTestsOpened; };
        AppGuide::installCards(engine->state(), seams);
        auto* l = new QVBoxLayout(&window);
        l->setContentsMargins(0, 0, 0, 0);
        // The layout makes the engine a child of window, which is a value member, so the engine is
        // deleted with the window and needs no delete here.
        l->addWidget(engine);
        window.resize(1400, 900);
        window.show();
    }
    // The registry is reached through static calls and outlives this object. The body runs before
    // the members are destroyed, so each key is overwritten with null while the widgets still
    // exist, and the next test finds no pointer to a deleted target.
    ~TourWorld() {
        for (const QString& k : AppGuide::keys()) Showcase::put(k, nullptr, {});
    }
    // Looks the card up afresh on each call, because a step change replaces it; a pointer kept
    // from an earlier step must not be used after next(). The result is null when the overlay's
    // card is of another type or there is none.
    GuideTipsWidget* card() { return qobject_cast<GuideTipsWidget*>(engine->overlay()->card()); }
    ShowCaseWidgetState& walk() { return engine->state(); }

    QWidget window;
    QWidget* page = nullptr;
    QWidget* targets[7] = {};
    ShowCaseWidget* engine = nullptr;
    int deviceTestsOpened = 0;
};
}  // namespace

// The callback's value means "already shown", so false is the answer that calls for the tour. In
// the first case the profile says first sign-in and the preference says shown: the first call
// answers false and clears the flag in the cached profile, and the second falls back to the
// preference and answers true.
TEST_F(GuideCloudTest, WhetherTheTourIsNeeded) {
    struct Case {
        const char* name;
        bool signedIn;
        std::optional<bool> preference;
        QList<bool> answers;  // of consecutive calls
    };
    const Case cases[] = {
        {"a first sign-in starts it even when shown, once", true, true, {false, true}},
        {"no profile and no preference", false, std::nullopt, {false, false}},
        {"no profile, already shown", false, true, {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one server, one preferences store and one cached profile. Dropping the
        // cache makes the first call fetch the profile again, and clearing the faults keeps an
        // earlier case's refusal from staying in force.
        UserInfoManager::instance().reset();
        server->profile(devcloud::Server::kDemoEmail)["isFirstLogin"] = 1;
        server->clearFaults();
        // No profile: the server does not give one.
        if (!c.signedIn) server->addFault({"GET", "/software_v2/user/userinfo", 200, R"({"code":"500","msg":"no"})", 0, -1});
        // Unset is a state of its own here, so the key is removed rather than set to false;
        // otherwise the true written by the first case would still stand in the second.
        if (c.preference) prefs().setBool(QString::fromLatin1(AppGuide::kNoviceGuidePref), *c.preference);
        else prefs().remove(QString::fromLatin1(AppGuide::kNoviceGuidePref));
        QList<bool> answers;
        // Nothing is reset between the calls, since the second answer depends on what the first
        // one changed. The optional separates "not answered yet" from an answer of false. The
        // temporary AppGuide is gone at the end of its statement, so the answer may arrive after
        // it.
        for (int i = 0; i < c.answers.size(); ++i) {
            std::optional<bool> answer;
            AppGuide().isNeedNoviceGuide([&](bool shown) { answer = shown; });
            ASSERT_TRUE(testutil::waitUntil([&] { return answer.has_value(); }));
            answers << *answer;
        }
        EXPECT_EQ(answers, c.answers);
        if (c.signedIn) { EXPECT_EQ(UserInfoManager::instance().userInfo->isFirstLogin, 0) << "cleared in the cached profile"; }
    }
}

// Runs on devcloud's own data, with no prepared answer, and so checks that the local server and
// the tour agree on the count, the line break escape and the clip addresses.
TEST_F(GuideCloudTest, DevcloudSendsSevenStepsAndAFirstSignInOnlyOnce) {
    ASSERT_TRUE(loadTexts());
    const QList<GuideEntity>& list = AppGuide::guideHintList();
    ASSERT_EQ(list.size(), 7);
    EXPECT_TRUE(list[0].content.contains(u'\n')) << "the server's backslash-n became a line break";
    EXPECT_FALSE(list[0].content.contains(QStringLiteral("\\n")));
    EXPECT_EQ(list[3].helpFile, QString::fromStdString(server->baseUrl() + devcloud::Server::guideClipPath(3)));

    std::optional<bool> first, second;
    AppGuide().isNeedNoviceGuide([&](bool s) { first = s; });
    ASSERT_TRUE(testutil::waitUntil([&] { return first.has_value(); }));
    EXPECT_FALSE(*first);
    UserInfoManager::instance().reset();  // fetch again: the server answers 0 now
    // With the preference on true, a profile that still said first sign-in would answer false, as
    // in the first case of the test above. A true answer therefore shows that the server's flag
    // was used up by the first call.
    prefs().setBool(QString::fromLatin1(AppGuide::kNoviceGuidePref), true);
    AppGuide().isNeedNoviceGuide([&](bool s) { second = s; });
    ASSERT_TRUE(testutil::waitUntil([&] { return second.has_value(); }));
    EXPECT_TRUE(*second);
}

// Entries are stored one by one as they are parsed, so a bad element leaves those before it: with
// the fourth sort as text, elements 0 to 2 stay and the count is 3. The done callback does not run
// then. A refused or failed request is different: it leaves the two old entries in place and still
// runs done.
TEST_F(GuideCloudTest, TextsAreParsedStrictlyAndKeptOnFailures) {
    struct Case {
        const char* name;
        std::string body;
        int status;
        int entries;  // after the load, starting from two loaded entries
        bool done;
    };
    nlohmann::ordered_json bad = nlohmann::ordered_json::parse(guideBody(5));
    bad["data"][3]["sort"] = "4";
    nlohmann::ordered_json badTitle = nlohmann::ordered_json::parse(guideBody(5));
    badTitle["data"][1]["title"] = 7;
    const Case cases[] = {
        {"eight entries are all stored", guideBody(8), 200, 8, true},
        {"a code other than 200 keeps the list", R"({"code":"500","msg":"no","data":[]})", 200, 2, true},
        {"code 200 as a number counts", R"({"code":200,"data":[]})", 200, 0, true},
        {"a failed request keeps the list", "", 500, 2, true},
        {"a wrong type in the fourth element keeps three", bad.dump(), 200, 3, false},
        {"a title that is not text", badTitle.dump(), 200, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from two known entries, so a result of 2 means the list was kept, and
        // 0, 1, 3 or 8 means it was replaced.
        answerGuideWith(guideBody(2));
        ASSERT_TRUE(loadTexts());
        ASSERT_EQ(AppGuide::guideHintList().size(), 2);
        answerGuideWith(c.body, c.status);
        // In the cases that expect false, loadTexts uses up its two second wait before it answers,
        // so each of them adds about that much to the run.
        EXPECT_EQ(loadTexts(), c.done);
        EXPECT_EQ(AppGuide::guideHintList().size(), c.entries);
    }
    // Checked after the loop because the log keeps growing over the cases; the line comes from the
    // case whose sort is the text "4".
    EXPECT_TRUE(logText().contains(QStringLiteral("guide entry member \"sort\" is not an integer")));
}

// In the C++ literal the content is a, backslash, n, b. The dump escapes the backslash once more
// and the JSON parser undoes that, so the tour receives the two characters and has to turn them
// into a real line break itself.
TEST_F(GuideCloudTest, ContentLineBreaksAndPlainText) {
    answerGuideWith(nlohmann::ordered_json{
        {"code", "200"},
        {"data", {{{"title", "<b>bold</b>"}, {"content", "a\\nb"}, {"helpFile", "http://x.test/v.mp4"}, {"sort", 1}}}}}
                        .dump());
    ASSERT_TRUE(loadTexts());
    EXPECT_EQ(AppGuide::guideHintList()[0].content, QStringLiteral("a\nb"));
    GuideTipsWidget card({}, players.factory());
    EXPECT_EQ(card.contentLabel()->text(), QStringLiteral("a\nb"));
    // A QLabel guesses the format by default and would render the tags as bold text. Plain text
    // shows a title from the server exactly as it was sent.
    EXPECT_EQ(card.titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(card.titleLabel()->text(), QStringLiteral("<b>bold</b>"));
}

// The preference and the walk are judged separately: an empty list sets the preference without
// starting, while a wrong type in the fourth entry does neither, although three entries before it
// were readable.
TEST_F(GuideCloudTest, StartsFromTheMenu) {
    TourWorld world(players.factory());
    struct Case {
        const char* name;
        std::string body;
        bool starts;
        bool setsPreference;
    };
    nlohmann::ordered_json bad = nlohmann::ordered_json::parse(guideBody(5));
    bad["data"][3]["helpFile"] = nullptr;
    const Case cases[] = {
        {"an empty list starts nothing but sets the preference", R"({"code":"200","data":[]})", false, true},
        {"a wrong type starts nothing and sets nothing", bad.dump(), false, false},
        {"seven entries start at step 0", guideBody(7), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the shared state back before each start. A walk still running, texts still in the
        // static list or a preference left by the case before would each let a case pass or fail
        // for the wrong reason.
        world.walk().dismiss();
        AppGuide::guideHintList().clear();
        prefs().remove(QString::fromLatin1(AppGuide::kNoviceGuidePref));
        answerGuideWith(c.body);
        server->clearRequests();
        AppGuide::startFromMenu(world.targets[0]);
        ASSERT_TRUE(testutil::waitUntil([&] { return !server->requestsTo(kGuidePath.toStdString()).empty(); }));
        // The result is ignored on purpose: the wrong type case reaches neither state and waits
        // the full three seconds, which gives an unwanted start time to show. The other cases stop
        // at whichever sign comes first, and draining the events lets the second one follow.
        testutil::waitUntil([&] { return world.walk().isRunning() || prefs().containsKey(QString::fromLatin1(AppGuide::kNoviceGuidePref)); }, 3000);
        testutil::drainEvents();
        EXPECT_EQ(world.walk().isRunning(), c.starts);
        EXPECT_EQ(prefs().getBool(QString::fromLatin1(AppGuide::kNoviceGuidePref)).value_or(false), c.setsPreference);
    }
    EXPECT_TRUE(logText().contains(QStringLiteral("guideHintList 数据为空")));

    // A start during a walk restarts it at step 0.
    world.walk().next();
    // Two steps forward make the restart visible; from step 0 the wait below would be met at once.
    world.walk().next();
    ASSERT_EQ(world.walk().currentStep(), 2);
    answerGuideWith(guideBody(7));
    server->clearRequests();
    AppGuide::startFromMenu(world.targets[0]);
    ASSERT_TRUE(testutil::waitUntil([&] { return world.walk().currentStep() == 0; }));
}

TEST_F(GuideCloudTest, TheHelpMenuStartsTheTourAndPlaysTheFilm) {
    answerGuideWith(guideBody(7));
    TourWorld world(players.factory());
    // The film opens as a modal route over this window, so it must be set before the menu item is
    // chosen. It is set back to null at the end because the window belongs to this test's world.
    ModalRoute::setMainWindow(&world.window);
    MainWindowController controller;
    controller.videoPlayers = players.factory();
    controller.onItemSelected(int(CommonToolAction::helpGuideDoc), world.targets[1]);
    ASSERT_TRUE(testutil::waitUntil([&] { return world.walk().isRunning(); }));
    EXPECT_EQ(world.walk().currentStep(), 0);
    world.walk().dismiss();

    // The walk has already made players through the same factory and the records keep them, so the
    // film's player is counted relative to this number.
    const int before = int(players.records.size());
    controller.onItemSelected(int(CommonToolAction::helpGuideVideo), world.targets[1]);
    ASSERT_EQ(ModalRoute::openRoutes().size(), 1);
    ModalRoute* route = ModalRoute::openRoutes().first();
    EXPECT_FALSE(route->options().barrierDismissible);
    ASSERT_EQ(int(players.records.size()), before + 1);
    // The fixture points both the API root and the content root at the local server, so the
    // address begins with its base URL.
    EXPECT_EQ(players.records.last()->opened,
              QString::fromStdString(server->baseUrl()) + QStringLiteral("/prod-us/software/desktop/video/introduction.mp4"));
    for (ModalRoute* r : ModalRoute::openRoutes()) r->pop();
    testutil::waitUntil([] { return ModalRoute::openRoutes().isEmpty(); });
    ModalRoute::setMainWindow(nullptr);
}

TEST_F(GuideCloudTest, StepCardsPlayTheirOwnVideos) {
    answerGuideWith(guideBody(7));
    ASSERT_TRUE(loadTexts());
    TourWorld world(players.factory());
    world.walk().startShowCase(AppGuide::keys());
    testutil::drainEvents();
    // One pass per step, moving on by clicking the card's own button, so the records line up with
    // the steps: record i belongs to step i. The records outlive their players, which lets the
    // loop look back at the player of the step just left.
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        GuideTipsWidget* card = world.card();
        ASSERT_TRUE(card);
        ASSERT_EQ(int(players.records.size()), i + 1) << "one player per step";
        const auto& rec = players.records[i];
        EXPECT_EQ(rec->opened, QStringLiteral("http://clips.test/%1.mp4").arg(i));
        EXPECT_TRUE(rec->loop);
        EXPECT_EQ(card->video()->counterText(i), QStringLiteral("%1/7").arg(i + 1));
        EXPECT_EQ(card->titleLabel()->text(), QStringLiteral("T%1").arg(i));
        EXPECT_EQ(card->backButton() != nullptr, i != 0) << "step 0 has no back";
        EXPECT_EQ(card->skipButton() != nullptr, i != 6) << "step 6 has no skip";
        if (i > 0) {
            // Disposal is expected as soon as the next card is up, but the object itself may be
            // deleted later by the event loop, so only the second check waits.
            EXPECT_EQ(players.records[i - 1]->disposed, 1) << "the left step's player is disposed";
            EXPECT_TRUE(testutil::waitUntil([&] { return players.records[i - 1]->destroyed; }));
        }
        // The last card is left alone here, because its next button ends the tour and opens the
        // device test, which is checked after the loop.
        if (i < 6) QTest::mouseClick(card->nextButton(), Qt::LeftButton);
    }
    GuideTipsWidget* last = world.card();
    // On the last step the two buttons keep their places but change their meaning: back reads
    // START_CREATING and next reads EQUIPMENT_TESTING.
    EXPECT_EQ(last->backButton()->text(), StringExt::localString(QStringLiteral("START_CREATING")));
    EXPECT_EQ(last->nextButton()->text(), StringExt::localString(QStringLiteral("EQUIPMENT_TESTING")));
    QTest::mouseClick(last->nextButton(), Qt::LeftButton);
    EXPECT_FALSE(world.walk().isRunning());
    EXPECT_EQ(world.deviceTestsOpened, 1);
    EXPECT_EQ(players.records[6]->disposed, 1);

    // START_CREATING only ends the tour.
    world.walk().startShowCase(AppGuide::keys());
    // The new walk begins at step 0, so six moves reach step 6. The counter below must stay at 1,
    // the opening from the first walk.
    for (int i = 0; i < 6; ++i) world.walk().next();
    QTest::mouseClick(world.card()->backButton(), Qt::LeftButton);
    EXPECT_FALSE(world.walk().isRunning());
    EXPECT_EQ(world.deviceTestsOpened, 1);
}

TEST_F(GuideCloudTest, TheCoverStaysUntilTheFirstFrame) {
    answerGuideWith(guideBody(7));
    ASSERT_TRUE(loadTexts());
    TourWorld world(players.factory());
    world.walk().startShowCase(AppGuide::keys());
    GuideVideoWidget* video = world.card()->video();
    EXPECT_FALSE(video->cover()->isHidden());
    FakeVideoPlayer* player = players.players.last();
    testutil::drainEvents();
    EXPECT_FALSE(video->cover()->isHidden()) << "no picture yet";
    // A plain green differs from the cover, so a single pixel of the grabbed widget tells which of
    // the two is on top.
    player->colour = QColor(0, 200, 0);
    // The checks that follow do not wait, so the cover has to go within this call, not on a later
    // turn of the event loop.
    player->deliverFrame();
    EXPECT_TRUE(video->firstFrameShown.value());
    EXPECT_TRUE(video->cover()->isHidden());
    const QImage shot = video->grab().toImage();
    EXPECT_EQ(shot.pixelColor(200, 60), QColor(0, 200, 0)) << "the picture, not the cover";

    // A picture that arrives after the card is gone reaches nobody.
    world.walk().next();
    FakeVideoPlayer* second = players.players.last();
    // The call is only queued, so next() runs first and the picture is delivered after step 1's
    // card has been left. The player is also the context object, so Qt drops the call if the
    // player has been deleted by then.
    QMetaObject::invokeMethod(second, [second] { second->deliverFrame(); }, Qt::QueuedConnection);
    world.walk().next();
    EXPECT_TRUE(testutil::waitUntil([&] { return players.records[1]->destroyed; }));
    EXPECT_EQ(players.records[1]->disposed, 1);
}

// A player is made even for a step that has nothing to play: its record exists, but the opened
// address stays empty and the cover remains.
TEST_F(GuideCloudTest, FewerEntriesOrAForeignAddressLeaveTheStepQuiet) {
    nlohmann::ordered_json two = nlohmann::ordered_json::parse(guideBody(2));
    two["data"][1]["helpFile"] = "file:///etc/passwd";
    answerGuideWith(two.dump());
    ASSERT_TRUE(loadTexts());
    TourWorld world(players.factory());
    world.walk().startShowCase(AppGuide::keys());
    world.walk().next();
    EXPECT_EQ(players.records[1]->opened, QString()) << "only http and https are opened";
    EXPECT_FALSE(world.card()->video()->cover()->isHidden());
    EXPECT_TRUE(logText().contains(QStringLiteral("file:///etc/passwd")));

    world.walk().next();
    // With two entries, steps 2 and 3 have no texts. The walk still goes on over all seven
    // targets, and step 3 shows an empty card whose counter reads 4/7, as the total does not
    // follow the length of the list.
    world.walk().next();  // step 3: no entry
    GuideTipsWidget* card = world.card();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->titleLabel()->text(), QString());
    EXPECT_EQ(card->contentLabel()->text(), QString());
    EXPECT_EQ(players.records[3]->opened, QString());
    EXPECT_EQ(GuideVideoWidget::counterText(3), QStringLiteral("4/7"));
}

TEST_F(GuideCloudTest, TheIntroDialogMakesANewPlayerPerOpeningAndDisposesItOnClose) {
    QMainWindow window;
    auto* over = new QWidget;
    window.setCentralWidget(over);
    window.resize(1600, 1000);
    window.show();
    ModalRoute::setMainWindow(&window);
    MainWindowController controller;
    controller.videoPlayers = players.factory();
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        controller.onItemSelected(int(CommonToolAction::helpGuideVideo), over);
        ASSERT_EQ(ModalRoute::openRoutes().size(), 1);
        ModalRoute* route = ModalRoute::openRoutes().first();
        auto* frame = qobject_cast<DialogCommonContentWidget*>(route->page());
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->box()->size(), QSize(1050, 708));
        EXPECT_EQ(frame->titleLabel()->text(), StringExt::localString(QStringLiteral("QUICK_STARTER_VIDEO")));
        auto* view = frame->findChild<GuideVideoView*>();
        ASSERT_TRUE(view);
        EXPECT_TRUE(view->videoWidget()->controlsBar()) << "with controls";
        ASSERT_EQ(int(players.records.size()), opening + 1);
        EXPECT_FALSE(players.records[opening]->loop);
        EXPECT_TRUE(players.records[opening]->opened.endsWith(QStringLiteral("/prod-us/software/desktop/video/introduction.mp4")));
        // Makes the route as large as the window, 1600 by 1000 around a box of 1050 by 708, so
        // that a click at (4, 4) lands on the route outside the box.
        route->resize(window.size());
        QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(4, 4));
        EXPECT_FALSE(route->isPopped()) << "an outside click keeps it open";
        EXPECT_EQ(players.records[opening]->disposed, 0);
        QTest::mouseClick(frame->closeButton(), Qt::LeftButton);
        EXPECT_TRUE(route->isPopped());
        // Checked straight after the click with no events run between, so the player must be
        // disposed by the close itself. The route leaves the list of open routes only later, and
        // the wait below keeps the next opening's count at 1.
        EXPECT_EQ(players.records[opening]->disposed, 1) << "playback stops at once";
        ASSERT_TRUE(testutil::waitUntil([] { return ModalRoute::openRoutes().isEmpty(); }));
    }
    ModalRoute::setMainWindow(nullptr);
}
