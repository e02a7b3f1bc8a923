// The user menu against devcloud: the button, the popup, its rows and signing out.
#include "account_fixture.h"

#include <QDateTime>
#include <QPainter>

#include "pages/launch/update_check_widget.h"
#include "pages/setting/about/about_view.h"
#include "pages/setting/set/set_view.h"
#include "pages/setting/terms/terms_view.h"
#include "pages/setting/version_details/version_details_view.h"
#include "pages/user/feedback/feedback_view.h"
#include "pages/user/user_info_controller.h"
#include "pages/user/user_info_edit/user_info_edit_view.h"
#include "pages/user/user_info_view.h"
#include "pages/user/user_popup_menu_item.h"
#include "theme/icon_font.h"
#include "widgets/popover/popover.h"

namespace account {
namespace {

// Drives the real button and popup with mouse clicks. Profile values must be set before
// showButton(), since the button's controller fetches the profile when it is created. The helpers
// that return a pointer use EXPECT, because ASSERT works only in functions returning void.
class UserMenuTest : public AccountTest {
protected:
    // The button in the window, with its controller's first profile fetch done.
    UserInfoView* showButton() {
        // The window is the button's parent and deletes it, unless a test does so earlier.
        auto* button = new UserInfoView(window);
        button->move(1100, 5);
        button->show();
        button->adjustSize();
        EXPECT_TRUE(testutil::waitUntil([&] { return button->controller()->userInfo != nullptr; }));
        return button;
    }
    // Answers null if the popup does not appear in time, so callers check the result before using
    // it.
    UserPopupMenuItemState* openPopup(UserInfoView* button) {
        clickOn(button);
        EXPECT_TRUE(testutil::waitUntil([&] { return button->popup() != nullptr && button->popup()->isVisible(); }));
        return button->popup() ? button->popup()->state() : nullptr;
    }
    // Searches the open routes instead of asking the button, so the popup is also found when
    // another dialog lies over it.
    static bool popupOpen() {
        for (ModalRoute* r : ModalRoute::openRoutes())
            if (r->page() && r->page()->findChild<UserPopupMenuItem*>()) return true;
        return false;
    }
    // The arrow is a glyph of the icon font, so its state is read as the first character of the
    // label. The label must not be empty.
    static char16_t arrowOf(UserInfoView* button) { return button->arrow()->text().at(0).unicode(); }
};

TEST_F(UserMenuTest, ShowsFirstAndLastNameJoinedWithoutBlank) {
    setProfile("name", "Ann");
    setProfile("surname", "Lee");
    UserInfoView* button = showButton();
    EXPECT_EQ(button->controller()->fullName, QStringLiteral("AnnLee"));
    UserPopupMenuItemState* state = openPopup(button);
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->header()->showsPlaceholder());
    EXPECT_EQ(state->nameLabel()->toolTip(), QStringLiteral("AnnLee"));
    EXPECT_EQ(state->emailLabel()->toolTip(), kDemo);
    // An ASSERT, because the loop below indexes six rows.
    ASSERT_EQ(state->rows().size(), 6);
    const char* keys[] = {"NEW_FEATURES", "ABOUT_NORVEL_PENWICK", "TERMS", "FEEDBACK", "SET_UP", "SIGN_OUT"};
    for (int i = 0; i < 6; ++i) {
        // Identifiers count from 1 and rows from 0: NEW_FEATURES is row 0 with id 1, SIGN_OUT is
        // row 5 with id 6.
        EXPECT_EQ(state->rows()[i]->item().id, i + 1);
        EXPECT_EQ(state->rows()[i]->text(), tr(keys[i]));
    }
}

TEST_F(UserMenuTest, WithoutNamesTheHeaderShowsOnlyThePlaceholderPicture) {
    setProfile("name", nullptr);
    setProfile("surname", nullptr);
    UserInfoView* button = showButton();
    UserPopupMenuItemState* state = openPopup(button);
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->header()->showsPlaceholder());
    // Without names neither the name label nor the avatar is created, so their accessors give null
    // instead of an empty widget.
    EXPECT_EQ(state->nameLabel(), nullptr);
    EXPECT_EQ(state->avatar(), nullptr);
    // What the header draws is the placeholder picture scaled to 240 wide.
    const QImage shown = state->header()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage expected(shown.size(), QImage::Format_RGB32);
    // White fills whatever part of the header the scaled picture does not cover; both images use
    // the same format so that their channels can be compared.
    expected.fill(Qt::white);
    {
        QPainter p(&expected);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QImage wait(QString::fromLatin1(UserPopupHeader::kWaitPicture));
        // Besides catching a missing resource, this keeps the scaling below from dividing by a
        // zero width.
        ASSERT_FALSE(wait.isNull());
        // The picture fills the width and its height follows in proportion: at 240 wide, a picture
        // of 480 by 300 would be drawn 150 high.
        p.drawImage(QRectF(0, 0, shown.width(), wait.height() * double(shown.width()) / wait.width()), wait);
    }
    // A channel may differ by up to 8, which leaves room for rounding in the smooth scaling.
    EXPECT_LE(testutil::maxChannelDifference(shown, expected), 8);
}

TEST_F(UserMenuTest, ArrowFollowsThePopupThroughTwoOpeningsAndClosings) {
    UserInfoView* button = showButton();
    EXPECT_EQ(arrowOf(button), IconFont::dropArrowClosed);
    // The second round shows that closing by a press outside resets the button well enough for the
    // popup to open again.
    for (int round = 0; round < 2; ++round) {
        openPopup(button);
        EXPECT_EQ(arrowOf(button), IconFont::dropArrowOpen) << "round " << round;
        // A press outside closes it.
        QTest::mouseClick(ModalRoute::openRoutes().last(), Qt::LeftButton, {}, QPoint(20, 700));
        ASSERT_TRUE(testutil::waitUntil([&] { return !popupOpen(); }));
        EXPECT_EQ(arrowOf(button), IconFont::dropArrowClosed) << "round " << round;
    }
    // The controller's flag has to agree with the arrow, or the next press would start from the
    // wrong state.
    EXPECT_FALSE(button->controller()->isMenuOpen);
}

TEST_F(UserMenuTest, TheEditGlyphOpensTheProfileOverTheStillOpenPopup) {
    UserInfoView* button = showButton();
    UserPopupMenuItemState* state = openPopup(button);
    ASSERT_TRUE(state && state->editButton());
    clickOn(state->editButton());
    ASSERT_TRUE(testutil::waitUntil([&] { return openDialog<UserInfoEditView>() != nullptr; }));
    // Unlike the rows, the edit glyph leaves the popup open under its dialog, so both the flag and
    // the arrow still say open. The dialog is the newest route and therefore the last in the list.
    EXPECT_TRUE(popupOpen());
    EXPECT_TRUE(button->controller()->isMenuOpen);
    EXPECT_EQ(arrowOf(button), IconFont::dropArrowOpen);
    EXPECT_FALSE(ModalRoute::openRoutes().last()->options().barrierDismissible);
}

// A row's position and the class name its dialog reports through the meta object; renaming a view
// class means changing the table too.
struct RowCase {
    int row;
    const char* dialog;
};

TEST_F(UserMenuTest, EachRowClosesThePopupAndOpensItsDialogOnceModal) {
    // Row 5, signing out, is left out because it opens no dialog here; SignOutTest covers that
    // action.
    const RowCase cases[] = {{0, "VersionDetailsView"}, {1, "AboutView"}, {2, "TermsView"}, {3, "FeedbackView"},
                             {4, "SetView"}};
    UserInfoView* button = showButton();
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.dialog);
        UserPopupMenuItemState* state = openPopup(button);
        ASSERT_TRUE(state);
        clickOn(state->rows()[c.row]);
        ASSERT_TRUE(testutil::waitUntil([&] { return !popupOpen(); }));
        QList<ModalRoute*> open = ModalRoute::openRoutes();
        // Exactly one route means that the popup's route has gone and that the row opened its
        // dialog once, not twice.
        ASSERT_EQ(open.size(), 1);
        EXPECT_STREQ(open.first()->page()->metaObject()->className(), c.dialog);
        EXPECT_FALSE(open.first()->options().barrierDismissible);
        // A press outside the dialog's box keeps it.
        QTest::mouseClick(open.first(), Qt::LeftButton, {}, QPoint(5, 5));
        testutil::drainEvents();
        EXPECT_EQ(ModalRoute::openRoutes().size(), 1);
        EXPECT_FALSE(open.first()->isPopped());
        open.first()->pop();
        // The next round must begin with no open route, otherwise its count of one would be wrong.
        ASSERT_TRUE(testutil::waitUntil([] { return ModalRoute::openRoutes().isEmpty(); }));
        EXPECT_EQ(arrowOf(button), IconFont::dropArrowClosed);
    }
}

TEST_F(UserMenuTest, AProfileSavedElsewhereShowsAfterTheMenuRefresh) {
    UserInfoView* button = showButton();
    // Changed on the server after the button has loaded its profile, so button and manager still
    // hold the old names at this point.
    setProfile("name", "Zed");
    setProfile("surname", "Ode");
    // Drops the profile held by the manager, so that the next call fetches the new one.
    UserInfoManager::instance().clearCurrentUserInfo();
    bool done = false;
    // Nothing here touches the button. The new name has to reach its controller as a result of
    // this fetch.
    UserInfoManager::instance().getUserInfo([&](UserInfo*) { done = true; }, UserInfoUpadteType::meum);
    ASSERT_TRUE(testutil::waitUntil([&] { return done; }));
    EXPECT_EQ(button->controller()->fullName, QStringLiteral("ZedOde"));
}

TEST_F(UserMenuTest, TheButtonRegistersItsControllerWhileItShows) {
    auto* button = showButton();
    EXPECT_EQ(ControllerRegistry::instance().find<UserInfoController>(), button->controller());
    EXPECT_TRUE(UserInfoManager::instance().hooks.refreshUserMenu);
    // The registry entry and the hook must both go with the button. One left behind would lead the
    // manager to the menu of a button that no longer exists.
    delete button;
    EXPECT_EQ(ControllerRegistry::instance().find<UserInfoController>(), nullptr);
    EXPECT_FALSE(UserInfoManager::instance().hooks.refreshUserMenu);
}

// ---- signing out

class SignOutTest : public UserMenuTest {
protected:
    // Calls the controller's action directly with an item like the popup's last row and waits for
    // its callback, so the checks that follow see the finished sign-out.
    void signOut(UserInfoController* c) {
        bool done = false;
        c->onAction(UserInfoMenuItem{6, tr("SIGN_OUT"), UserInfoMenuType::logout}, [&] { done = true; });
        ASSERT_TRUE(testutil::waitUntil([&] { return done; }));
    }
    // Signing out has to clear the stored token, user id, password and login time, the password in
    // the secret store and the profile in memory. The route chosen for the next start must then be
    // the sign-in page.
    void expectSignedOut() {
        for (const char* key : {"user_token", "user_userId", "login-password", "login-time"})
            EXPECT_FALSE(prefs().containsKey(QString::fromLatin1(key))) << key;
        EXPECT_FALSE(secrets->read(QStringLiteral("login-password")));
        EXPECT_FALSE(UserInfoManager::instance().userInfo);
        EXPECT_EQ(UpdateCheckController::nextRoute(&prefs(), QDateTime::currentMSecsSinceEpoch()), PageRoutes::login);
    }
};

TEST_F(SignOutTest, WithTheSignInPageBelowItGoesBackThereInTheSignInWindowShape) {
    // Builds a stack of two pages, sign-in below and main window above, so there is a page to go
    // back to.
    nav->offAllNamed(PageRoutes::login);
    nav->toNamed(PageRoutes::mainWindow);
    UserInfoView* button = showButton();
    signOut(button->controller());
    EXPECT_EQ(nav->routeNames(), QStringList{PageRoutes::login});
    EXPECT_EQ(window->size(), QSize(900, 590));
    EXPECT_EQ(sent(kLogoutPath), 1u);
    expectSignedOut();
}

TEST_F(SignOutTest, WithoutTheSignInPageItReplacesTheWholeStack) {
    // The main window is the sole page, so there is no sign-in page to return to and one has to be
    // put in its place. The resulting stack is the same as in the test above.
    nav->offAllNamed(PageRoutes::mainWindow);
    UserInfoView* button = showButton();
    signOut(button->controller());
    EXPECT_EQ(nav->routeNames(), QStringList{PageRoutes::login});
    EXPECT_EQ(sent(kLogoutPath), 1u);
    expectSignedOut();
}

TEST_F(SignOutTest, WithTheCloudGoneTheLocalSessionIsClearedAllTheSame) {
    UserInfoView* button = showButton();
    // Stopped only after showButton() has its profile, which needs the server. The logout request
    // cannot be answered now, yet the callback must still come and the local session must still be
    // cleared.
    server->stop();
    signOut(button->controller());
    EXPECT_EQ(nav->routeNames(), QStringList{PageRoutes::login});
    expectSignedOut();
}

}  // namespace
}  // namespace account
