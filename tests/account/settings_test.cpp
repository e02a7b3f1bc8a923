// The settings dialog: reading the stored choice, the save and what it applies whatever the answer.
#include "account_fixture.h"

#include <QFile>

#include "localization/i18n_event.h"
#include "localization/locale_manager.h"
#include "localization/properties.h"
#include "pages/main_window/main_window_controller.h"
#include "pages/main_window/main_window_widget.h"
#include "pages/setting/set/set_controller.h"
#include "pages/setting/set/set_view.h"
#include "platform/event_bus.h"
#include "widgets/button/round_fill_button.h"
#include "support/manual_ticker.h"
#include "widgets/easy_loading/easy_loading.h"
#include "widgets/popover/popover_button.h"

namespace account {
namespace {

// Tests open the dialog with openSet(), which keeps its route so that they can ask later whether
// the dialog has closed. The dialog takes its starting unit and language from the preferences, so
// a test that needs a certain stored choice writes it before calling openSet().
class SettingsTest : public AccountTest {
protected:
    // The locale manager and the toast are shared by the whole process. A language or message left
    // by one test would otherwise reach the next one, where texts are compared with tr() and
    // currentText().
    void TearDown() override {
        // Back to English without announcing it.
        LocaleManager::instance().updateLocale(LanguageUtils::getLanguage(QStringLiteral("en")), {}, false);
        EasyLoading::dismiss(false);
        AccountTest::TearDown();
    }
    // The view is created without a parent and handed to the route, so tests do not delete it.
    // With barrierDismissible off a press outside cannot close the dialog, so isPopped() tells
    // what the dialog itself did.
    SetView* openSet() {
        auto* view = new SetView();
        ModalRouteOptions o = kitDialogOptions();
        o.barrierDismissible = false;
        route = showKitDialog(window, view, o);
        return view;
    }
    // Saves through the controller instead of the button and returns once the completion callback
    // has run, which for an accepted save is before the dialog closes. A failed ASSERT here leaves
    // only this helper, so the test itself goes on.
    void save(SetView* view) {
        bool done = false;
        view->controller()->saveSet([&] { done = true; });
        ASSERT_TRUE(testutil::waitUntil([&] { return done; }));
    }
    // A missing key gives an empty optional, which compares unequal to any expected text.
    std::optional<QString> stored(const char* key) { return prefs().getString(QString::fromLatin1(key)); }
    QPointer<ModalRoute> route;
};

TEST_F(SettingsTest, SavingWithoutAChangeClosesAndSendsNothing) {
    SetView* view = openSet();
    clickOn(view->doneButton());
    EXPECT_TRUE(route->isPopped());
    // Runs what is still queued before counting, so a request sent a little late would be seen
    // too.
    testutil::drainEvents();
    EXPECT_EQ(sent(kConfigPath), 0u);
}

// One answer of the configuration endpoint. Status 0 together with an empty body adds no fault at
// all, so the server handles the request normally.
struct UnitAnswerCase {
    const char* name;
    int status;        // 0: the endpoint's own answer
    const char* body;  // "" with status 0
};

class SettingsUnitAnswerTest : public SettingsTest, public ::testing::WithParamInterface<UnitAnswerCase> {};

TEST_P(SettingsUnitAnswerTest, InchToMillimetreSendsTheChoiceAndAppliesItWhateverTheAnswer) {
    const UnitAnswerCase& c = GetParam();
    // Inch is stored so that picking millimetre is a real change. French is stored to show that
    // the untouched language is sent along with the unit.
    prefs().setString(QStringLiteral("local_selected_sizeUnit_key"), QStringLiteral("in"));
    prefs().setString(QStringLiteral("local_selected_language_key"), QStringLiteral("fr"));
    // Both fields are tested because either can be the one that is set: "server_error" has status
    // 500 and no body, while "accepted" has neither and must stay without a fault.
    if (c.status || *c.body) server->addFault({"POST", kConfigPath, c.status, c.body});
    SetView* view = openSet();
    // Through the picker, as a user picks.
    clickOn(view->unitPicker());
    ASSERT_TRUE(testutil::waitUntil([&] { return view->unitPicker()->isOpen(); }));
    // The picker's panel is the page of the popover's own route, so the rows are looked up there
    // and not under the dialog.
    QWidget* panel = view->unitPicker()->lastPopover().route()->page();
    QList<QWidget*> rows = panel->findChildren<QWidget*>(QStringLiteral("setChoice"));
    ASSERT_EQ(rows.size(), 2);
    // Both rows carry the same object name and are told apart by position; index 1 is millimetre,
    // as the text check after it confirms.
    clickOn(rows[1]);
    EXPECT_EQ(view->unitText()->text(), SizeUnitExt::unitName(SizeUnit::mm));
    save(view);
    auto requests = server->requestsTo(kConfigPath);
    ASSERT_EQ(requests.size(), 1u);
    const devcloud::Json body = requests[0].json();
    // The whole key list is compared, so a field added to the request fails here as well as a
    // missing one.
    EXPECT_EQ(keysOf(body), (std::vector<std::string>{"language", "unit"}));
    EXPECT_EQ(body["language"], "fr");
    EXPECT_EQ(body["unit"], "mm");
    // Holds for the refused and the failed answer too: the choice is stored and handed to the
    // board centre without depending on what the cloud says.
    EXPECT_EQ(stored("local_selected_sizeUnit_key"), QStringLiteral("mm"));
    EXPECT_EQ(app->boardCenter().sizeUnit, SizeUnit::mm);
    EXPECT_EQ(view->controller()->currentUnit, SizeUnit::inch);  // a further press sends again
    // The cloud keeps an accepted choice for the next profile fetch.
    if (c.status == 0) { EXPECT_EQ(profile()["unit"], "mm"); }
}

// "refused" is an HTTP 200 whose body carries another code, "server_error" fails at the HTTP
// level. The names become part of the test names, where GoogleTest allows only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Answers, SettingsUnitAnswerTest,
                         ::testing::Values(UnitAnswerCase{"accepted", 0, ""},
                                           UnitAnswerCase{"refused", 200, R"({"code":"500","msg":"busy"})"},
                                           UnitAnswerCase{"server_error", 500, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stored centimetre must be shown as it is. Were it replaced by another unit on opening, the
// done button could take that for a change and send a request.
TEST_F(SettingsTest, AStoredCentimetreShowsItsNameAndCountsAsUnchanged) {
    prefs().setString(QStringLiteral("local_selected_sizeUnit_key"), QStringLiteral("cm"));
    SetView* view = openSet();
    EXPECT_EQ(view->unitText()->text(), QStringLiteral("cm"));
    clickOn(view->doneButton());
    EXPECT_TRUE(route->isPopped());
    EXPECT_EQ(sent(kConfigPath), 0u);
}

TEST_F(SettingsTest, StoredLanguagesShowTheirOwnNameOrTheirCode) {
    // Japanese shows its bare code, German and Korean their own names, and the unknown code "xx"
    // falls back to English.
    const std::pair<const char*, const char*> cases[] = {{"ja", "ja"}, {"de", "Deutsch"}, {"ko", "한국어"}, {"xx", "English"}};
    for (const auto& [code, shown] : cases) {
        prefs().setString(QStringLiteral("local_selected_language_key"), QString::fromLatin1(code));
        // A new view for each code, because the stored language is read when the view is made. No
        // route is needed to look at its text.
        SetView view;
        EXPECT_EQ(view.languageText()->text(), QString::fromUtf8(shown)) << code;
    }
    // With the key gone altogether, the controller must start from English and not from the last
    // code of the loop.
    prefs().remove(QStringLiteral("local_selected_language_key"));
    SetView view;
    EXPECT_EQ(view.controller()->currentLocale, LanguageUtils::getLanguage(QStringLiteral("en")));
}

TEST_F(SettingsTest, TheLanguagePickerOffersElevenLanguagesFiveRowsHigh) {
    SetView* view = openSet();
    clickOn(view->languagePicker());
    ASSERT_TRUE(testutil::waitUntil([&] { return view->languagePicker()->isOpen(); }));
    QWidget* panel = view->languagePicker()->lastPopover().route()->page();
    EXPECT_EQ(panel->findChildren<QWidget*>(QStringLiteral("setChoice")).size(), 11);
    // The cast gives null if the popover's page is not a PopoverItem, so it is checked before its
    // constraints are read.
    auto* item = qobject_cast<PopoverItem*>(panel);
    ASSERT_TRUE(item);
    // The limit comes to 5 * 38 + 20 = 210, while eleven rows of 38 would take 418, so the panel
    // cannot grow to show the whole list.
    EXPECT_DOUBLE_EQ(item->constraints().maxHeight, 5 * 38 + 20);
}

TEST_F(SettingsTest, TwoQuickPressesSendOneRequest) {
    server->addFault({"POST", kConfigPath, 0, "", 300});
    SetView* view = openSet();
    // A change is needed first, since pressing done on an unchanged dialog closes it without a
    // request.
    view->controller()->changedUnit(SizeUnit::mm);
    clickOn(view->doneButton());
    clickOn(view->doneButton());
    EXPECT_TRUE(view->controller()->isSaving);
    // Accepted: the dialog closes a second later; one request was sent.
    ASSERT_TRUE(testutil::waitUntil([&] { return route->isPopped(); }));
    // Counted after the dialog has closed, so a request caused by the second press would have had
    // time to arrive.
    EXPECT_EQ(sent(kConfigPath), 1u);
}

TEST_F(SettingsTest, ARefusalToastsItsMessageOrSaveFailedAndKeepsTheDialog) {
    // The first reply brings its own message. The second has none, so the translated SAVE_FAILED
    // is expected in its place.
    const std::pair<const char*, QString> cases[] = {{R"({"code":"1001","msg":"Not now"})", QStringLiteral("Not now")},
                                                     {R"({"code":"1001"})", tr("SAVE_FAILED")}};
    for (const auto& [body, toast] : cases) {
        // Written again in each round: a refused save still stores millimetre, and the second
        // round would then find nothing changed and send nothing.
        prefs().setString(QStringLiteral("local_selected_sizeUnit_key"), QStringLiteral("in"));
        server->addFault({"POST", kConfigPath, 200, body});
        SetView* view = openSet();
        view->controller()->changedUnit(SizeUnit::mm);
        save(view);
        EXPECT_EQ(EasyLoading::currentText(), toast);
        EXPECT_FALSE(route->isPopped());
        EXPECT_FALSE(view->controller()->isSaving);
        // Closes the dialog by hand, as a refusal leaves it open, and clears the toast so that the
        // next round cannot pass on the old text.
        route->pop();
        EasyLoading::dismiss(false);
    }
}

TEST_F(SettingsTest, GermanIsAnnouncedOnceAndTheMainWindowSpeaksIt) {
    prefs().setString(QStringLiteral("local_selected_language_key"), QStringLiteral("en"));
    auto* main = new MainWindowController();
    // The opener is given the dialog's body and has to dispose of it. Deleting it at once keeps
    // the main window's own dialogs from opening during the test.
    main->dialogOpener = [](QWidget*, QWidget* body) { delete body; };
    main->onInit();
    auto* mainView = new MainWindowWidget(main, window);
    int announced = 0;
    EventSubscription sub = EventBus::instance().on<LocaleChangeEvent>(
        [&](const std::shared_ptr<const LocaleChangeEvent>& e) {
            ++announced;
            EXPECT_EQ(e->locale.languageCode, QStringLiteral("de"));
        });
    // The window's own profile fetch lands first (an answer from before the save would bring the
    // old language back).
    ASSERT_TRUE(testutil::waitUntil([] {
        // The condition does work as well as checking: on each poll without a profile it asks for
        // one again, provided the manager allows a fetch.
        auto& m = UserInfoManager::instance();
        if (!m.userInfo && m.canFetchUserInfo) m.getUserInfo();
        return m.userInfo.has_value();
    }));
    SetView* view = openSet();
    view->controller()->changedLanguage(LanguageUtils::getLanguage(QStringLiteral("de")));
    save(view);
    EXPECT_EQ(stored("local_selected_language_key"), QStringLiteral("de"));
    // The expected text is taken from the German table itself, so the test does not depend on the
    // wording of the translation.
    const QString german = LocaleManager::instance().translation(LanguageUtils::getLanguage(QStringLiteral("de")))
                               ->get(QStringLiteral("SET_UP")).value_or(QString());
    EXPECT_EQ(tr("SET_UP"), german);
    ASSERT_TRUE(testutil::waitUntil([&] { return announced >= 1; }));
    // The stand-in serves the file the app carries: the download ends (its copy kept) without
    // replacing the texts, so without a second announcement.
    ASSERT_TRUE(testutil::waitUntil([] {
        return QFile::exists(LocaleManager::savedCopyPath(LanguageUtils::getLanguage(QStringLiteral("de"))));
    }));
    QCoreApplication::processEvents();
    // The wait above is satisfied by the first announcement. The exact count is checked only here,
    // after the download has ended and its events have run, so that a second announcement would
    // show.
    EXPECT_EQ(announced, 1);
    auto* fileTitle = mainView->fileMenu()->findChild<QLabel*>();
    ASSERT_TRUE(fileTitle);
    EXPECT_EQ(fileTitle->text(), tr("FILE"));
    // The order matters: the subscription goes first because its handler writes to a local
    // counter, then the widget, which was given the controller, and the controller last. Left to
    // its parent window, the widget would outlive the controller.
    sub.cancel();
    delete mainView;
    main->onClose();
    delete main;
}

TEST_F(SettingsTest, ClosesOneSecondAfterAnAcceptedSave) {
    // The dialog's delay runs on this hand-driven clock, so it moves only by the advances below:
    // 999 leaves the dialog open and one more, 1000 in all, closes it.
    ManualTickerScope clock;
    SetView* view = openSet();
    view->controller()->changedUnit(SizeUnit::mm);
    save(view);
    // An accepted save keeps isSaving set through the pause before closing, whereas a refusal
    // clears it so that the user can try again.
    EXPECT_TRUE(view->controller()->isSaving);
    clock.ticker->advance(999);
    EXPECT_FALSE(route->isPopped());
    clock.ticker->advance(1);
    EXPECT_TRUE(route->isPopped());
}

}  // namespace
}  // namespace account
