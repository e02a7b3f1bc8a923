// The feedback dialog: the two lists, the e-mail rule, the description limit and the submission.
#include "account_fixture.h"

#include <QAbstractButton>

#include <QLineEdit>

#include "pages/user/feedback/feedback_controller.h"
#include "pages/user/feedback/feedback_view.h"
#include "support/manual_ticker.h"
#include "widgets/button/round_fill_button.h"
#include "widgets/easy_loading/easy_loading.h"

namespace account {
namespace {

class FeedbackTest : public AccountTest {
protected:
    void TearDown() override {
        // The toast is static state, so it is dismissed before the base teardown deletes the
        // window.
        EasyLoading::dismiss(false);
        AccountTest::TearDown();
    }
    // Opens the dialog and waits for both lists; `rebuilds` counts the view's rebuilds after that.
    FeedbackView* openFeedback() {
        auto* view = new FeedbackView();
        rebuilds = 0;
        // Registered after the view is built, so rebuilds during construction are not counted.
        view->controller()->registerRefresh(FeedbackController::kFeedbackView, view, [this] { ++rebuilds; });
        ModalRouteOptions o = kitDialogOptions();
        o.barrierDismissible = false;
        route = showKitDialog(window, view, o);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_TRUE(testutil::waitUntil([&] { return rebuilds > 0; }));
        return view;
    }
    // The callback also comes when the form is refused and nothing is sent, so this serves both
    // outcomes. A timeout ends only this helper, not the calling test.
    void submit(FeedbackController* c) {
        bool done = false;
        c->onSavePressed([&] { done = true; });
        ASSERT_TRUE(testutil::waitUntil([&] { return done; }));
    }
    void fill(FeedbackController* c, const QString& email, const QString& text) {
        c->emailController.setText(email);
        c->contentController.setText(text);
    }
    int rebuilds = 0;
    // Becomes null once the route object is deleted, so isPopped() is asked right after the
    // closing step, before events run again.
    QPointer<ModalRoute> route;
};

TEST(FeedbackEmailRule, AcceptsOneDomainLabelAndATopLevelPart) {
    const std::pair<const char*, bool> cases[] = {
        {"ann_lee-1@my-mail_x.com", true}, {"a@b.c", true},          {"ANN@MAIL.DE", true},
        {"ann.lee@mail.com", false},       {"ann@mail.co.uk", false}, {"ann@mail", false},
        {"ann @mail.com", false},          {"ann@mail.com ", false},  {"", false},
        {"ann+x@mail.com", false},         {"änn@mail.com", false},   {"ann@mail.com\n", false}};
    for (const auto& [text, ok] : cases)
        EXPECT_EQ(FeedbackController::isValidEmail(QString::fromUtf8(text)), ok) << text;
}

TEST_F(FeedbackTest, BothListsLoadWithOneRebuildAndTheSessionSwitches) {
    FeedbackView* view = openFeedback();
    FeedbackController* c = view->controller();
    // Two lists are requested, but the view is rebuilt once for both.
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(c->deviceList.size(), 4);
    EXPECT_EQ(c->functionList.size(), 4);
    // With a loaded list its first entry is selected, not a placeholder.
    EXPECT_EQ(c->currentDevice.id, QStringLiteral("d1"));
    EXPECT_EQ(view->deviceMenu()->count(), 4);
    EXPECT_TRUE(testutil::waitUntil([&] { return app->currentSessionType<FeedBackSession>(); }));
    clickOn(view->closeButton());
    EXPECT_TRUE(route->isPopped());
    EXPECT_TRUE(app->isSelectSession());
}

TEST_F(FeedbackTest, AWrongEmailIsMarkedUntilTheUserTypes) {
    FeedbackView* view = openFeedback();
    FeedbackController* c = view->controller();
    // The dot in the local part breaks the e-mail rule; the description is valid, so only the
    // address can be refused.
    fill(c, QStringLiteral("ann.lee@mail.com"), QStringLiteral("hello"));
    submit(c);
    EXPECT_EQ(c->errorStatus, FeedbackErrorStatus::emailError);
    EXPECT_TRUE(view->emailError()->isVisible());
    EXPECT_TRUE(view->emailField()->property("inError").toBool());
    EXPECT_EQ(sent(kSubmitPath), 0u);
    view->emailField()->setFocus();
    // The extra letter does not make the address valid, yet the mark goes: an edit clears it, and
    // the rule is applied again on the next submission.
    QTest::keyClicks(view->emailField(), QStringLiteral("x"));
    EXPECT_EQ(c->errorStatus, FeedbackErrorStatus::normal);
    EXPECT_FALSE(view->emailError()->isVisible());
}

TEST_F(FeedbackTest, AnEmptyDescriptionIsMarkedAndOneBlankIsEnough) {
    FeedbackView* view = openFeedback();
    FeedbackController* c = view->controller();
    // A valid address, so that the check reaches the description.
    fill(c, QStringLiteral("ann@mail.com"), QString());
    submit(c);
    EXPECT_EQ(c->errorStatus, FeedbackErrorStatus::feedbackContentError);
    EXPECT_TRUE(view->contentError()->isVisible());
    EXPECT_EQ(sent(kSubmitPath), 0u);
    view->contentField()->setPlainText(QStringLiteral(" "));
    EXPECT_EQ(c->errorStatus, FeedbackErrorStatus::normal);
    // The blank is not trimmed away, so this submission goes out; the count of 1 also shows that
    // the first one never did.
    submit(c);
    EXPECT_EQ(sent(kSubmitPath), 1u);
}

TEST_F(FeedbackTest, TheDescriptionStopsAtAThousandCharactersAndCountsThem) {
    FeedbackView* view = openFeedback();
    // One character over the limit: text set as a whole is cut to 1000, and the controller
    // receives the cut text.
    view->contentField()->setPlainText(QString(1001, QLatin1Char('a')));
    EXPECT_EQ(view->contentField()->toPlainText().size(), 1000);
    EXPECT_EQ(view->controller()->contentController.text().size(), 1000);
    view->contentField()->moveCursor(QTextCursor::End);
    // A different letter than the filler, so that a typed character replacing an old one would be
    // noticed although the length stayed 1000.
    QTest::keyClicks(view->contentField(), QStringLiteral("b"));
    EXPECT_EQ(view->contentField()->toPlainText().size(), 1000);
    EXPECT_FALSE(view->contentField()->toPlainText().contains(QLatin1Char('b')));
    const QString counter = view->counterText();
    EXPECT_EQ(counter, QStringLiteral("1000/1000"));
    // Inside the input's lower right corner.
    const QRect c = view->contentField()->counter()->geometry();
    EXPECT_GT(c.left(), view->contentField()->width() / 2);
    EXPECT_GT(c.top(), view->contentField()->height() / 2);
    EXPECT_LE(c.right(), view->contentField()->width());
}

TEST_F(FeedbackTest, UnansweredListsKeepThePlaceholdersWhoseIdsAreEmpty) {
    // Queued before the dialog opens, since opening it requests the lists. An empty array here and
    // a missing "data" below must both leave just the placeholder.
    server->addFault({"GET", kDevicesPath, 200, R"({"code":"200","message":"success","data":[]})"});
    server->addFault({"GET", kFunctionsPath, 200, R"({"code":"200","message":"success"})"});
    FeedbackView* view = openFeedback();
    FeedbackController* c = view->controller();
    ASSERT_EQ(c->deviceList.size(), 1);
    EXPECT_EQ(c->currentDevice.name, tr("PLEASE_SELECT"));
    EXPECT_EQ(view->deviceMenu()->currentText(), tr("PLEASE_SELECT"));
    fill(c, QStringLiteral("ann@mail.com"), QStringLiteral("It cuts well"));
    submit(c);
    auto requests = server->requestsTo(kSubmitPath);
    ASSERT_EQ(requests.size(), 1u);
    const devcloud::Json body = requests[0].json();
    // Compared as a whole list, so the order of the keys counts as well as their names.
    EXPECT_EQ(keysOf(body), (std::vector<std::string>{"mailbox", "feedbackContent", "deviceId", "functionId"}));
    EXPECT_EQ(body["mailbox"], "ann@mail.com");
    EXPECT_EQ(body["feedbackContent"], "It cuts well");
    // Placeholder ids are sent as empty strings; the keys are not left out.
    EXPECT_EQ(body["deviceId"], "");
    EXPECT_EQ(body["functionId"], "");
}

TEST_F(FeedbackTest, ASharedNamePicksTheFirstEntry) {
    FeedbackView* view = openFeedback();
    FeedbackController* c = view->controller();
    // Moves the selection away from d1, so the check after the pick can only pass if the pick
    // changed it.
    c->updateSelectDevice(QStringLiteral("Other"));
    EXPECT_EQ(c->currentDevice.id, QStringLiteral("d4"));
    // Through the dropdown: the third entry shares the first one's name.
    emit view->deviceMenu()->picked(2);
    EXPECT_EQ(c->currentDevice.id, QStringLiteral("d1"));
    c->updateSelectFunction(QStringLiteral("Design"));
    EXPECT_EQ(c->currentFunction.id, QStringLiteral("f1"));
    fill(c, QStringLiteral("ann@mail.com"), QStringLiteral("x"));
    submit(c);
    const devcloud::Json body = server->requestsTo(kSubmitPath).at(0).json();
    EXPECT_EQ(body["deviceId"], "d1");
    EXPECT_EQ(body["functionId"], "f1");
}

TEST_F(FeedbackTest, ARefusedListToastsItsMessageAndKeepsThePlaceholder) {
    // Only the device request is refused; the function list still loads its four entries, so one
    // failure does not discard the other answer.
    server->addFault({"GET", kDevicesPath, 200, R"({"code":"1002","message":"No machines today"})"});
    FeedbackView* view = openFeedback();
    EXPECT_EQ(EasyLoading::currentText(), QStringLiteral("No machines today"));
    EXPECT_EQ(view->controller()->deviceList.size(), 1);
    EXPECT_EQ(view->controller()->currentDevice.id, QString());
    EXPECT_EQ(view->controller()->functionList.size(), 4);
}

TEST_F(FeedbackTest, ARefusedSubmissionKeepsTheDialogAndItsContent) {
    // A refusal that carries a "msg" shows it, and one without falls back to the translated text.
    const std::pair<const char*, QString> cases[] = {{R"({"code":"1003","msg":"Too many"})", QStringLiteral("Too many")},
                                                     {R"({"code":"1003"})", tr("SUBMISSION_FAILED")}};
    FeedbackView* view = openFeedback();
    FeedbackController* c = view->controller();
    fill(c, QStringLiteral("ann@mail.com"), QStringLiteral("keep me"));
    // Both rounds use the same dialog, so the second also proves that a refusal leaves it able to
    // submit again.
    for (const auto& [body, toast] : cases) {
        server->addFault({"POST", kSubmitPath, 200, body});
        submit(c);
        EXPECT_EQ(EasyLoading::currentText(), toast);
        EXPECT_FALSE(c->isSubmitting);
        EXPECT_FALSE(route->isPopped());
        EXPECT_EQ(c->contentController.text(), QStringLiteral("keep me"));
    }
}

TEST_F(FeedbackTest, ASuccessToastsClosesThreeSecondsLaterAndIgnoresASecondPress) {
    // Set up before the dialog opens, so that the closing delay runs on this clock and passes only
    // through advance().
    ManualTickerScope clock;
    FeedbackView* view = openFeedback();
    FeedbackController* c = view->controller();
    fill(c, QStringLiteral("ann@mail.com"), QStringLiteral("Thanks"));
    submit(c);
    EXPECT_EQ(EasyLoading::currentText(), tr("SUCCESSFULLY_SUBMITTED"));
    // The dialog is still open during the delay; this press must call back without sending a
    // second request.
    submit(c);
    testutil::drainEvents();
    EXPECT_EQ(sent(kSubmitPath), 1u);
    // The delay is 3000: at 2999 the dialog is still open, and one more step closes it.
    clock.ticker->advance(2999);
    EXPECT_FALSE(route->isPopped());
    clock.ticker->advance(1);
    EXPECT_TRUE(route->isPopped());
    EXPECT_TRUE(app->isSelectSession());
}

}  // namespace
}  // namespace account
